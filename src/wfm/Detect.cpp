#include "Detect.h"

#include <algorithm>
#include <cstring>

#include "Ds1000zFile.h"
#include "MemMappedFile.h"
#include "RigolWFMFile.h"
#include "platform/SysUtils.h"

TDetection DetectRecording(const uint8_t* Head, uint32_t Size) {
  auto at = [&](uint32_t i) -> int { return i < Size ? Head[i] : -1; };
  if (TDs1000zFile::HasSignature(Head, Size)) return {TRecordingKind::Ds1000Z, {}};
  // The later two-byte-signature families name their model from byte 4 on ("DS2A1528", "DS4A2005").
  if (at(0) == 0xA5 && at(1) == 0xA5 && at(2) == 0x38 && at(3) == 0x00 && at(4) == 'D' && at(5) == 'S') {
    switch (at(6)) {
      case '2':
        return {TRecordingKind::Unreadable, QStringLiteral("DS2000")};
      case '4':
        return {TRecordingKind::Unreadable, QStringLiteral("DS4000")};
      case '6':
        return {TRecordingKind::Unreadable, QStringLiteral("DS6000")};
      default:
        break;
    }
  }
  if (at(0) == 0xA5 && at(1) == 0xA5 && at(2) == 0xA4 && at(3) == 0x01)
    return {TRecordingKind::Unreadable, QStringLiteral("DS1000B")};
  if (at(0) == 0xA1 && at(1) == 0xA5 && at(2) == 0x00 && at(3) == 0x00)
    return {TRecordingKind::Unreadable, QStringLiteral("DS1000C")};
  // DS1000E/D: the signature, or its layout's zero bytes after a damaged signature, or a file too
  // short to tell: its reader says what is wrong in the words it always has.
  if (Size < 4 || (at(0) == 0xA5 && at(1) == 0xA5) || (at(2) == 0 && at(3) == 0))
    return {TRecordingKind::Ds1000ED, {}};
  return {};
}

QString UnreadableMessage(const TDetection& Detection) {
  QString text = QStringLiteral("This file is not a recording Kurvix can read");
  if (!Detection.Family.isEmpty())
    text += QStringLiteral(": it looks like a ") + Detection.Family + QStringLiteral("-series recording");
  return text + QLatin1Char('.');
}

std::unique_ptr<TRecording> OpenRecording(const QString& FileName) {
  uint8_t head[kDetectionBytes] = {};
  uint32_t size = 0;
  {
    TMemoryMappedFile probe;
    probe.Open(FileName);
    size = std::min(probe.Size(), kDetectionBytes);
    probe.ScanBytes(0, size, [&](const uint8_t* bytes, uint32_t n) { std::memcpy(head, bytes, n); });
  }
  const TDetection detected = DetectRecording(head, size);
  switch (detected.Kind) {
    case TRecordingKind::Ds1000ED: {
      auto file = std::make_unique<TRigolWFMFile>();
      file->Open(FileName);
      return file;
    }
    case TRecordingKind::Ds1000Z: {
      auto file = std::make_unique<TDs1000zFile>();
      file->Open(FileName);
      return file;
    }
    case TRecordingKind::Unreadable:
      break;
  }
  throw Exception(UnreadableMessage(detected));
}
