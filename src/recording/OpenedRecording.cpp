#include "OpenedRecording.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>

#include "SampleLevel.h"
#include "measure/ChannelCodes.h"
#include "measure/CodeExtremes.h"
#include "measure/CodeSummary.h"
#include "measure/Voltage.h"
#include "platform/Checked.h"
#include "platform/Errors.h"
#include "platform/Logger.h"
#include "wfm/Detect.h"

void LogExtremes(const TExtremes& Extremes, int ChannelCount) {
  for (int i = 1; i <= ChannelCount; ++i)
    LogMsg(QStringLiteral("Ch%d: Min/Max: %g/%g"), {i, Extremes[i].Min, Extremes[i].Max});
}

TVoltExtremes VoltExtremes(const TRecording& Recording, TChannel Ch, const TChannelExtremes& Extremes) {
  const TChannelVoltage voltage(Recording, Ch);
  const auto& volts = voltage.CodeVoltages();
  // 8-bit codes from the table (a family's per-code exception included), wider ones from the line.
  const bool wide = Recording.Source().Format(Ch).Bits > 8;
  auto of = [&](uint16_t code) { return wide ? voltage.OfCode(code) : volts[code & 0xFF]; };
  // As --measure gives them: a level within a thousandth of a code step of zero is the rounding of
  // the volts rule (1e-17 V), not signal.
  const double step = std::fabs(of(1) - of(0));
  auto plain = [step](double v) { return std::fabs(v) < step / 1000 ? 0.0 : v; };
  const double a = plain(of(Extremes.CodeLo)), b = plain(of(Extremes.CodeHi));
  return {std::min(a, b), std::max(a, b)};
}

void LogExtremes(const TRecording& Recording, const TExtremes& Extremes) {
  if (Recording.Family() == QStringLiteral("DS1000E/D"))
    return LogExtremes(Extremes, Recording.ChannelCount());
  for (const TChannel i : AnalogChannels(Recording)) {
    if (!Extremes[i].Scanned) continue;
    const TVoltExtremes v = VoltExtremes(Recording, i, Extremes[i]);
    // The digits --measure writes (14), so that the two say the same number.
    LogMsg(QStringLiteral("Ch%d: Min/Max (V): %.14g/%.14g"), {int(i), v.Min, v.Max});
  }
}

std::unique_ptr<TRecording> OpenValidRecording(const QString& sFileName) {
  std::unique_ptr<TRecording> file = OpenRecording(sFileName);
  if (!file->Valid()) throw Exception(QStringLiteral("Error Invalid File"));
  return file;
}

TExtremes ScanExtremes(const TRecording& Recording, int32_t Skip) {
  TExtremes extremes;
  // Channels interleaved in lanes are reduced together, in one pass over their block, when the
  // first of them comes; the spans of the others wait here for their turn.
  TChArray<std::optional<TCodeSpan>> laneSpans;
  for (int i = 1; i <= Recording.ChannelCount(); ++i) {
    const TChannel ch(i);
    if (!Recording.Recorded(ch)) continue;
    TChannelExtremes& e = extremes[ch];
    e.Max = -4294967295.0;
    e.Min = 4294967295.0;
    e.Scanned = false;

    const double chScaleOrig = Recording.ScaleOrig(ch);
    const double chScale = Recording.Scale(ch);
    const double Scale = chScaleOrig != chScale ? ToDouble(FDiv(chScaleOrig, chScale)) : 1.0;

    // The sample index is a 32-bit signed integer running Skip .. NoDatapoints - 1.
    const int32_t last = RangeCheck<int32_t>(int64_t(Recording.SampleCount()) - 1);
    if (last < Skip) continue;
    const uint32_t first = RangeCheck<uint32_t>(Skip);

    const double chPos = Recording.Pos(ch);
    const double chPosOrig = Recording.PosOrig(ch);
    const bool inverted = bool(Recording.Inverted(ch));
    // A sample's displayed value depends only on its code, and it is monotonic in the code (every
    // step is: the code's division, the product with a non-negative scale, the shift, the product
    // with the non-negative Scale, each rounding, and the final negation). So the extremes of the
    // values are the values of the smallest and the largest code; they are formed exactly as the
    // reader and the plot form them.
    const TSampleRange range{first, uint32_t(last) + 1};
    if (Recording.Source().Format(ch).Bits > 8) {
      // 16-bit codes: the data of a code from the channel's line, each channel read on its own.
      const TCodeLine line = Recording.CodeLine(ch);
      const TCodeSpan16 codes = ChannelCodeSpan16(Recording, ch, range);
      for (const uint16_t code : {codes.Lo, codes.Hi}) {
        const double DataPt = SampleLevel(LineData(line, code), chPos, chPosOrig, Scale, inverted);
        if (DataPt > e.Max) e.Max = DataPt;
        if (DataPt < e.Min) e.Min = DataPt;
      }
      e.CodeLo = codes.Lo;
      e.CodeHi = codes.Hi;
      e.Scanned = true;
      continue;
    }
    const TCodeTable data = Recording.CodeData(ch);
    auto displayed = [&](uint8_t code) { return SampleLevel(data[code], chPos, chPosOrig, Scale, inverted); };

    if (!laneSpans[ch]) {
      std::array<TChannel, kMaxChannels> group = EachChannel(ch);
      size_t members = 1;
      const TCodeLayout layout = Recording.CodeLayout(ch);
      if (layout.Stride > 1)
        for (int k = i + 1; k <= Recording.ChannelCount(); ++k) {
          if (!Recording.Recorded(k)) continue;
          const TCodeLayout other = Recording.CodeLayout(k);
          const uint32_t apart =
              std::max(layout.Offset, other.Offset) - std::min(layout.Offset, other.Offset);
          if (other.Stride == layout.Stride && apart < layout.Stride &&
              Recording.Source().Format(k).Bits == 8)
            group[members++] = k;
        }
      std::array<TCodeSpan, kMaxChannels> spans;
      ChannelCodeSpans(Recording, group.data(), members, range, spans.data());
      for (size_t k = 0; k < members; ++k) laneSpans[group[k]] = spans[k];
    }
    const TCodeSpan codes = *laneSpans[ch];
    for (const uint8_t code : {codes.Lo, codes.Hi}) {
      const double DataPt = displayed(code);
      if (DataPt > e.Max) e.Max = DataPt;
      if (DataPt < e.Min) e.Min = DataPt;
    }
    e.CodeLo = codes.Lo;
    e.CodeHi = codes.Hi;
    e.Scanned = true;
  }
  return extremes;
}
