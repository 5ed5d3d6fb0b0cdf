// The values CSV: "time_s,ch1_v,ch2_v" and a row per sample, for programs: the separators and the
// number texts never follow the locale.
#include <array>
#include <cstring>
#include <vector>

#include "SampleBlocks.h"
#include "platform/Format.h"

namespace {

// A sample's text depends only on its code, so each channel's texts (one per code of its width)
// are made once.
struct TCodeTexts {
  std::vector<std::array<char, kPlainMaxChars>> Text;
  std::vector<uint8_t> Len;
};

// The longest row: the time and a number per channel, their commas and the line's end.
constexpr qsizetype kMaxRow = (1 + kMaxChannels) * (kPlainMaxChars + 1) + 1;

}  // namespace

void WriteValuesCsv(const TRecording& Recording, TSampleRange range, const TByteSink& sink,
                    const TExportProgress& progress) {
  const std::vector<TChannel> channels = ExportedChannels(Recording);
  const std::vector<std::vector<double>> volts = ExportedVolts(Recording, channels);
  std::vector<TCodeTexts> texts(channels.size());
  for (size_t k = 0; k < channels.size(); ++k) {
    texts[k].Text.resize(volts[k].size());
    texts[k].Len.resize(volts[k].size());
    for (size_t code = 0; code < volts[k].size(); ++code) {
      char* text = texts[k].Text[code].data();
      texts[k].Len[code] = static_cast<uint8_t>(FloatToCharsPlain(volts[k][code], text) - text);
    }
  }

  QByteArray header = "time_s";
  for (const TChannel ch : channels) header += ",ch" + QByteArray::number(int(ch)) + "_v";
  header += '\n';
  sink(header.constData(), header.size());

  const TSampleClock clock(Recording);
  // The rows of [from, to) of a block into `to`, which has room for them; returns their end.
  const auto rows = [&](uint32_t first, const auto* const* codes, uint32_t from, uint32_t until, char* p) {
    for (uint32_t i = from; i < until; ++i) {
      p = FloatToCharsPlain(clock.TimeOf(first + i), p);
      for (size_t k = 0; k < channels.size(); ++k) {
        const uint32_t code = codes[k][i];
        *p++ = ',';
        // A fixed-size copy: only Len bytes count, the rest is overwritten by what follows.
        std::memcpy(p, texts[k].Text[code].data(), kPlainMaxChars);
        p += texts[k].Len[code];
      }
      *p++ = '\n';
    }
    return p;
  };
  TTwoThreadRows halves(kMaxRow, std::min(kExportBlock, range.Count()));
  ForEachBlock(
      Recording, channels, range, progress, [&](uint32_t first, uint32_t count, const auto* const* codes) {
        halves.Write(
            count, [&](uint32_t from, uint32_t until, char* p) { return rows(first, codes, from, until, p); },
            sink);
      });
}
