#include "Detect.h"

#include <algorithm>
#include <cstring>

#include "Ds1000zFile.h"
#include "MemMappedFile.h"
#include "RigolWFMFile.h"
#include "platform/Errors.h"

namespace {

int At(const uint8_t* Head, uint32_t Size, uint32_t i) {
  return i < Size ? Head[i] : -1;
}

// The later two-byte-signature families name their model from byte 4 on ("DS2A1528", "DS4A2005").
bool NamesModel(const uint8_t* Head, uint32_t Size, char Series) {
  auto at = [&](uint32_t i) { return At(Head, Size, i); };
  return at(0) == 0xA5 && at(1) == 0xA5 && at(2) == 0x38 && at(3) == 0x00 && at(4) == 'D' && at(5) == 'S' &&
         at(6) == Series;
}

// Every reader opens the same way: its own Open raises what is wrong in the words it always has.
template <class TReader>
std::unique_ptr<TRecording> OpenWith(const QString& FileName) {
  auto file = std::make_unique<TReader>();
  file->Open(FileName);
  return file;
}

}  // namespace

const std::vector<TFamilySignature>& FamilySignatures() {
  static const std::vector<TFamilySignature> table = {
      {"DS1000Z", &TDs1000zFile::HasSignature, &OpenWith<TDs1000zFile>},
      {"DS2000", [](const uint8_t* h, uint32_t n) { return NamesModel(h, n, '2'); }, nullptr},
      {"DS4000", [](const uint8_t* h, uint32_t n) { return NamesModel(h, n, '4'); }, nullptr},
      {"DS6000", [](const uint8_t* h, uint32_t n) { return NamesModel(h, n, '6'); }, nullptr},
      {"DS1000B",
       [](const uint8_t* h, uint32_t n) {
         return At(h, n, 0) == 0xA5 && At(h, n, 1) == 0xA5 && At(h, n, 2) == 0xA4 && At(h, n, 3) == 0x01;
       },
       nullptr},
      {"DS1000C",
       [](const uint8_t* h, uint32_t n) {
         return At(h, n, 0) == 0xA1 && At(h, n, 1) == 0xA5 && At(h, n, 2) == 0x00 && At(h, n, 3) == 0x00;
       },
       nullptr},
      // The signature, or its layout's zero bytes after a damaged signature, or a file too short to
      // tell: its reader says what is wrong in the words it always has. Tried last, as it takes the most.
      {"DS1000E/D",
       [](const uint8_t* h, uint32_t n) {
         return n < 4 || (h[0] == 0xA5 && h[1] == 0xA5) || (h[2] == 0 && h[3] == 0);
       },
       &OpenWith<TRigolWFMFile>},
  };
  return table;
}

QStringList ReadableFamilies() {
  QStringList families;
  for (const TFamilySignature& f : FamilySignatures())
    if (f.Readable()) families << QString::fromLatin1(f.Family);
  return families;
}

TDetection DetectRecording(const uint8_t* Head, uint32_t Size, const std::vector<TFamilySignature>& Table) {
  for (const TFamilySignature& f : Table) {
    if (!f.Matches(Head, Size)) continue;
    // A family with a reader is that reader's to name, in its own words.
    if (f.Readable()) return {&f, {}};
    return {&f, QString::fromLatin1(f.Family)};
  }
  return {};
}

QString UnreadableMessage(const TDetection& Detection) {
  QString text = QStringLiteral("This file is not a recording Kurvix can read");
  if (!Detection.Family.isEmpty())
    text += QStringLiteral(": it looks like a ") + Detection.Family + QStringLiteral("-series recording");
  return text + QLatin1Char('.');
}

namespace {

std::vector<TFamilySignature>& AddedFamilies() {
  static std::vector<TFamilySignature> rows;
  return rows;
}

TDetection DetectFile(const QString& FileName, const std::vector<TFamilySignature>& Table) {
  uint8_t head[kDetectionBytes] = {};
  uint32_t size = 0;
  TMemoryMappedFile probe;
  probe.Open(FileName);
  size = std::min(probe.Size(), kDetectionBytes);
  probe.ScanBytes(0, size, [&](const uint8_t* bytes, uint32_t n) { std::memcpy(head, bytes, n); });
  return DetectRecording(head, size, Table);
}

}  // namespace

void SetAddedFamilies(std::vector<TFamilySignature> Rows) {
  AddedFamilies() = std::move(Rows);
}

std::unique_ptr<TRecording> OpenRecording(const QString& FileName,
                                          const std::vector<TFamilySignature>& Table) {
  const TDetection detected = DetectFile(FileName, Table);
  if (detected.Readable()) return detected.Signature->Open(FileName);
  throw Exception(UnreadableMessage(detected));
}

std::unique_ptr<TRecording> OpenRecording(const QString& FileName) {
  if (!AddedFamilies().empty()) {
    const TDetection added = DetectFile(FileName, AddedFamilies());
    if (added.Readable()) return added.Signature->Open(FileName);
  }
  return OpenRecording(FileName, FamilySignatures());
}
