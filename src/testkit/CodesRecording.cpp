/*
 * Lays out, writes and maps files of bare 8-bit codes, and registers openers for three headed test
 * formats. Writer and recording take their offsets from the same layout function, so a file must
 * be read with the setup it was written with. A headed file carries that setup as raw bytes and
 * can therefore be opened from its path alone.
 */
#include "CodesRecording.h"

#include <QFile>
#include <algorithm>
#include <cstring>
#include <stdexcept>

#include "Codes16Recording.h"
#include "DeltaRecording.h"
#include "platform/Format.h"
#include "platform/Logger.h"
#include "wfm/Detect.h"

namespace {
constexpr double kCodesPerDivision = 23.5;
constexpr double kCentreCode = 116.4;
}  // namespace

// Unrecorded channels take no room and keep a value-initialised entry. With channels 1 and 3
// recorded, 100 samples and no header, one lane gives offsets 0 and 100 with stride 1; two lanes
// give offsets 0 and 1 with stride 2.
std::array<TCodeLayout, kMaxChannels> TCodesRecording::Layouts(const TCodesSetup& s) {
  std::array<TCodeLayout, kMaxChannels> at{};
  uint32_t next = 0;
  const uint32_t start = s.Headed ? kCodesHeaderBytes : 0;
  for (size_t i = 0; i < at.size(); ++i) {
    if (!s.Recorded[i]) continue;
    at[i] = s.Lanes > 1 ? TCodeLayout{start + next, s.Lanes} : TCodeLayout{start + next * s.Samples, 1};
    ++next;
  }
  return at;
}

QByteArray CodesFileBytes(const TCodesSetup& s, const std::function<uint8_t(int Channel, uint32_t J)>& Code) {
  const std::array<TCodeLayout, kMaxChannels> at = TCodesRecording::Layouts(s);
  uint64_t size = 0;
  // The size is one past the farthest last code: offset 1, stride 2 and 100 samples give 1 + 99 *
  // 2 + 1 = 200. Zero samples are left out because Samples - 1 would wrap.
  for (size_t i = 0; i < at.size(); ++i)
    if (s.Recorded[i] && s.Samples > 0)
      size = std::max<uint64_t>(size, at[i].Offset + uint64_t(s.Samples - 1) * at[i].Stride + 1);
  // Even without samples a headed file has its full header, which the copies below need room for.
  if (s.Headed) size = std::max<uint64_t>(size, kCodesHeaderBytes);
  QByteArray bytes(qsizetype(size), '\0');
  if (s.Headed) {
    std::memcpy(bytes.data(), "KVXCODES", 8);
    std::memcpy(bytes.data() + 8, &s, sizeof(s));
  }
  char* const out = bytes.data();
  // Codes are asked for one whole channel after another, also when the lanes interleave them; a
  // Code that keeps state must expect that order.
  for (size_t i = 0; i < at.size(); ++i)
    if (s.Recorded[i])
      for (uint32_t j = 0; j < s.Samples; ++j)
        out[at[i].Offset + size_t(j) * at[i].Stride] = char(Code(int(i) + 1, j));
  return bytes;
}

void WriteCodesFile(const QString& Path, const TCodesSetup& s,
                    const std::function<uint8_t(int Channel, uint32_t J)>& Code) {
  const QByteArray bytes = CodesFileBytes(s, Code);
  QFile out(Path);
  if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != qint64(bytes.size()))
    throw std::runtime_error("cannot write the codes file");
}

TCodesRecording::TCodesRecording(const QString& Path, const TCodesSetup& Setup)
    : FSetup(Setup), FLayouts(Layouts(Setup)) {
  Open(Path);
}

TCodeLine TCodesRecording::CodeLine(TChannel Ch) const {
  return {kCentreCode, kCodesPerDivision, 1, Scale(Ch)};
}

double TCodesRecording::SampleData(TChannel Ch, uint32_t j) const {
  const TCodeLayout at = CodeLayout(Ch);
  const uint8_t code = GetAsByte(CheckedAdd<uint32_t>(at.Offset, CheckedMul<uint32_t>(j, at.Stride)));
  return LineData(CodeLine(Ch), code);
}

void AddCodesFamily() {
  // Each test asks for eight bytes before comparing, so a shorter head is refused without reading
  // past it.
  SetAddedFamilies(
      {{"codes",
        [](const uint8_t* Head, uint32_t Size) { return Size >= 8 && std::memcmp(Head, "KVXCODES", 8) == 0; },
        [](const QString& FileName) -> std::unique_ptr<TRecording> {
          TCodesSetup setup;
          {
            // The inner scope closes this handle before the recording opens the same path.
            QFile in(FileName);
            if (!in.open(QIODevice::ReadOnly)) throw std::runtime_error("cannot read the codes file");
            const QByteArray head = in.read(kCodesHeaderBytes);
            if (head.size() < qsizetype(8 + sizeof(setup))) throw std::runtime_error("short codes file");
            std::memcpy(&setup, head.constData() + 8, sizeof(setup));
          }
          return std::make_unique<TCodesRecording>(FileName, setup);
        }},
       {"codes16",
        [](const uint8_t* Head, uint32_t Size) { return Size >= 8 && std::memcmp(Head, "KVXCOD16", 8) == 0; },
        &TCodes16Recording::OpenHeaded},
       {"delta",
        [](const uint8_t* Head, uint32_t Size) { return Size >= 8 && std::memcmp(Head, "KVXDELTA", 8) == 0; },
        &TDeltaRecording::OpenByName}});
}

void TCodesRecording::WriteLoadReport() const {
  for (int i = 1; i <= FSetup.Channels; ++i)
    LogMsg(Format(QStringLiteral("Ch %d is "), {i}) +
           (Recorded(i) ? QStringLiteral("written (Inverted=0)") : QStringLiteral("not written")));
}
