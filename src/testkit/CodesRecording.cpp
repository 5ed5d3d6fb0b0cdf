#include "CodesRecording.h"

#include <QFile>
#include <algorithm>
#include <stdexcept>

namespace {
constexpr double kCodesPerDivision = 23.5;
constexpr double kCentreCode = 116.4;
}  // namespace

std::array<TCodeLayout, kMaxChannels> TCodesRecording::Layouts(const TCodesSetup& s) {
  std::array<TCodeLayout, kMaxChannels> at{};
  uint32_t next = 0;
  for (size_t i = 0; i < at.size(); ++i) {
    if (!s.Recorded[i]) continue;
    at[i] = s.Lanes > 1 ? TCodeLayout{next, s.Lanes} : TCodeLayout{next * s.Samples, 1};
    ++next;
  }
  return at;
}

void WriteCodesFile(const QString& Path, const TCodesSetup& s,
                    const std::function<uint8_t(int Channel, uint32_t J)>& Code) {
  const std::array<TCodeLayout, kMaxChannels> at = TCodesRecording::Layouts(s);
  uint64_t size = 0;
  for (size_t i = 0; i < at.size(); ++i)
    if (s.Recorded[i] && s.Samples > 0)
      size = std::max<uint64_t>(size, at[i].Offset + uint64_t(s.Samples - 1) * at[i].Stride + 1);
  std::vector<uint8_t> bytes(size_t(size), 0);
  for (size_t i = 0; i < at.size(); ++i)
    if (s.Recorded[i])
      for (uint32_t j = 0; j < s.Samples; ++j)
        bytes[at[i].Offset + size_t(j) * at[i].Stride] = Code(int(i) + 1, j);
  QFile out(Path);
  if (!out.open(QIODevice::WriteOnly) ||
      out.write(reinterpret_cast<const char*>(bytes.data()), qint64(bytes.size())) != qint64(bytes.size()))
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
