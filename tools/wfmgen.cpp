// kurvix-wfmgen: writes a valid .WFM recording for demos and benchmarks.
//   kurvix-wfmgen OUT.wfm [--samples N] [--channels 0|1|2] [--wave sine|square|noise] [--cycles C]
//                 [--timescale-ps T] [--rate HZ] [--scale-uv UV] [--pos2 P] [--probe CODE]
//   kurvix-wfmgen OUT.wfm --family z [--samples N] [--channels SET] [--cycles C] [--timescale-ps T]
//                 [--rate HZ]
// --family z writes a DS1000Z recording: SET names the recorded channels ("1234", "13"); channel 1
// carries a sine, 2 a square, 3 noise and 4 a slower sine.
// A value that is not a number of the option's range is refused rather than read as 0.
#include <QByteArray>
#include <QFile>
#include <array>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "testkit/Ds1000zWriter.h"
#include "testkit/WfmWriter.h"

namespace {

// Returns 2, the exit code for a bad command line, so that main can return the result directly; 1
// is kept for a file that could not be written.
int Usage(const char* prog) {
  std::fprintf(stderr,
               "usage: %s OUT.wfm [--samples N] [--channels 0|1|2] [--wave sine|square|noise] [--cycles C]\n"
               "       [--timescale-ps T] [--rate HZ] [--scale-uv UV] [--pos2 P] [--probe CODE]\n"
               "       %s OUT.wfm --family z [--samples N] [--channels SET] [--cycles C] [--timescale-ps T]\n"
               "       [--rate HZ]\n",
               prog, prog);
  return 2;
}

// Whole-string integer in [lo, hi]; base 0 accepts 0x... for the probe code.
bool ParseInt(const char* s, long long lo, unsigned long long hi, unsigned long long& out, int base = 10) {
  // strtoull may read an empty string as 0 without an error and leave end on the terminator, so
  // the checks below would accept it.
  if (!*s) return false;
  errno = 0;
  char* end = nullptr;
  // strtoull would accept a minus sign and wrap, turning -1 into the largest 64-bit value, so
  // negatives go through strtoll. They cannot exceed hi, and only lo is tested.
  if (*s == '-') {
    const long long v = std::strtoll(s, &end, base);
    if (errno || *end || v < lo) return false;
    // Kept modulo 2^64: -25 is stored as 2^64 - 25, and --pos2 casts it back to a signed type.
    out = static_cast<unsigned long long>(v);
    return true;
  }
  const unsigned long long v = std::strtoull(s, &end, base);
  // errno reports a value too large for 64 bits, and *end a tail that is not part of the number,
  // as in "12k" or, in base 10, "0x10".
  if (errno || *end || v > hi) return false;
  out = v;
  return true;
}

bool ParseDouble(const char* s, double& out) {
  if (!*s) return false;
  errno = 0;
  char* end = nullptr;
  const double v = std::strtod(s, &end);
  // strtod reads "nan" and "inf" without an error, so finiteness needs a check of its own.
  if (errno || *end || !std::isfinite(v)) return false;
  out = v;
  return true;
}

bool WriteFile(const char* Name, const QByteArray& bytes) {
  QFile out(QFile::decodeName(Name));
  // Data may still sit in QFile's buffer after write, so a full disk can show only at flush. An
  // existing file is replaced.
  if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate) || out.write(bytes) != bytes.size() ||
      !out.flush()) {
    std::fprintf(stderr, "cannot write %s: %s\n", Name, qPrintable(out.errorString()));
    return false;
  }
  return true;
}

// The generic fields carry the depth, the rate and the time base; the set names the channels.
int WriteDs1000z(const char* Name, const std::string& Set, const TWfmFields& Generic, double Cycles) {
  TDs1000zFields z;
  z.timeScalePicoseconds = Generic.timeScalePicoseconds;
  z.sampleRateGs = static_cast<float>(static_cast<double>(Generic.samplingFrequency) / 1e9);
  for (const char c : Set) {
    if (c < '1' || c > '4') {
      std::fprintf(stderr, "bad value for --channels: %s (channel numbers 1 to 4)\n", Set.c_str());
      return 2;
    }
    z.ch[c - '1'].enabled = true;
  }
  const uint32_t depth = Generic.noDatapoints;
  // Ds1000zLanes takes z, so the set must be applied first. The sum is 64-bit because 32 bits
  // could wrap and slip under the limit; with a lane count of 1, 2147479922 samples still fit.
  const uint64_t bytes = 3213 + uint64_t(Ds1000zLanes(z)) * depth + 512;
  if (bytes > 0x7FFFFFFFull) {
    std::fprintf(stderr, "%u samples on %s do not fit a file below 2 GiB\n", depth, Set.c_str());
    return 2;
  }
  const float scales[4] = {1.0f, 2.0f, 0.5f, 5.0f};
  const float positions[4] = {1.5f, -2.0f, 0.25f, -5.0f};
  for (int i = 0; i < 4; ++i) {
    z.ch[i].scaleVolts = scales[i];
    z.ch[i].posVolts = positions[i];
    z.ch[i].probe = i == 3 ? 9 : 6;
  }
  // A channel outside the set keeps an empty vector, though its scale, position and probe are
  // filled in above.
  std::array<std::vector<uint8_t>, 4> codes;
  if (z.ch[0].enabled) codes[0] = GenerateWave(TWaveKind::Sine, depth, Cycles, 80, 1);
  if (z.ch[1].enabled) codes[1] = GenerateWave(TWaveKind::Square, depth, Cycles, 60, 2);
  if (z.ch[2].enabled) codes[2] = GenerateWave(TWaveKind::Noise, depth, Cycles, 40, 3);
  if (z.ch[3].enabled) codes[3] = GenerateWave(TWaveKind::Sine, depth, Cycles / 4, 50, 4);
  return WriteFile(Name, BuildDs1000z(z, codes, depth)) ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2 || argv[1][0] == '-') return Usage(argv[0]);
  TWfmFields f;
  f.noDatapoints = 16384;
  int channels = 2;
  bool familyZ = false;
  std::string channelSet = "12";
  TWaveKind kind = TWaveKind::Sine;
  double cycles = 8;
  // Options go in pairs of name and value, and a repeated option takes its last value.
  for (int i = 2; i < argc; i += 2) {
    const std::string k = argv[i];
    if (i + 1 >= argc) {
      std::fprintf(stderr, "option %s needs a value\n", k.c_str());
      return 2;
    }
    const char* v = argv[i + 1];
    unsigned long long n = 0;
    double d = 0;
    bool ok = true;
    if (k == "--samples") {
      ok = ParseInt(v, 0, 0xFFFFFFFFull, n);
      f.noDatapoints = uint32_t(n);
    } else if (k == "--family") {
      familyZ = !std::strcmp(v, "z");
      ok = familyZ || !std::strcmp(v, "e");
    } else if (k == "--channels") {
      channelSet = v;
      // --family may still follow, so the value is kept both as text and as a number and is judged
      // after the loop: 3 passes here, then names channel 3 in family z and is refused otherwise.
      ok = ParseInt(v, 0, 4321, n);
      channels = int(n);
    } else if (k == "--wave") {
      if (!std::strcmp(v, "sine"))
        kind = TWaveKind::Sine;
      else if (!std::strcmp(v, "square"))
        kind = TWaveKind::Square;
      else if (!std::strcmp(v, "noise"))
        kind = TWaveKind::Noise;
      else
        ok = false;
    } else if (k == "--cycles") {
      ok = ParseDouble(v, cycles);
    } else if (k == "--timescale-ps") {
      ok = ParseInt(v, 0, std::numeric_limits<uint64_t>::max(), n);
      f.timeScalePicoseconds = n;
    } else if (k == "--rate") {
      ok = ParseDouble(v, d) && std::fabs(d) <= std::numeric_limits<float>::max();
      f.samplingFrequency = float(d);
    } else if (k == "--scale-uv") {
      ok = ParseInt(v, 0, 0xFFFFFFFFull, n);
      f.ch1.scaleMicroVolts = f.ch2.scaleMicroVolts = uint32_t(n);
    } else if (k == "--pos2") {
      ok = ParseInt(v, -32768, 32767, n);
      f.ch2.pos = int16_t(static_cast<long long>(n));
    } else if (k == "--probe") {
      // Base 0 takes 0x4120 and its decimal form 16672 alike.
      ok = ParseInt(v, 0, 0xFFFF, n, 0);
      f.ch1.attenuation = f.ch2.attenuation = uint16_t(n);
    } else {
      std::fprintf(stderr, "unknown option %s\n", k.c_str());
      return Usage(argv[0]);
    }
    // A field may already be set from n by now, but a refused value ends the run before anything
    // is written.
    if (!ok) {
      std::fprintf(stderr, "bad value for %s: %s\n", k.c_str(), v);
      return 2;
    }
  }
  // Family z uses the depth, time scale, rate and cycles; --wave, --scale-uv, --pos2 and --probe
  // have no effect on it.
  if (familyZ) return WriteDs1000z(argv[1], channelSet, f, cycles);
  if (channels > 2) {
    std::fprintf(stderr, "bad value for --channels: %s\n", channelSet.c_str());
    return 2;
  }
  f.ch1.written = channels >= 1;
  f.ch2.written = channels >= 2;
  // The reader addresses the file with 32-bit offsets.
  if (272 + uint64_t(f.noDatapoints) * uint64_t(channels) > 0xFFFFFFFFull) {
    std::fprintf(stderr, "%u samples on %d channels do not fit a file below 4 GiB\n", f.noDatapoints,
                 channels);
    return 2;
  }
  const auto w1 = GenerateWave(kind, f.noDatapoints, cycles, 80, 1);
  // The second wave is a square beside a sine, and a sine beside a square or noise. It runs at
  // half the cycles: 4 for the default 8.
  const auto w2 = GenerateWave(kind == TWaveKind::Sine ? TWaveKind::Square : TWaveKind::Sine, f.noDatapoints,
                               cycles / 2, 50, 2);
  return WriteFile(argv[1], BuildWfm(f, w1, w2)) ? 0 : 1;
}
