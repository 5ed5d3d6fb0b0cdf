// kurvix-wfmgen: writes a valid .WFM recording for demos and benchmarks.
//   kurvix-wfmgen OUT.wfm [--samples N] [--channels 0|1|2] [--wave sine|square|noise] [--cycles C]
//                 [--timescale-ps T] [--rate HZ] [--scale-uv UV] [--pos2 P] [--probe CODE]
// A value that is not a number of the option's range is refused rather than read as 0.
#include <QByteArray>
#include <QFile>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>

#include "testkit/WfmWriter.h"

namespace {

int Usage(const char* prog) {
  std::fprintf(stderr,
               "usage: %s OUT.wfm [--samples N] [--channels 0|1|2] [--wave sine|square|noise] [--cycles C]\n"
               "       [--timescale-ps T] [--rate HZ] [--scale-uv UV] [--pos2 P] [--probe CODE]\n",
               prog);
  return 2;
}

// Whole-string integer in [lo, hi]; base 0 accepts 0x... for the probe code.
bool ParseInt(const char* s, long long lo, unsigned long long hi, unsigned long long& out, int base = 10) {
  if (!*s) return false;
  errno = 0;
  char* end = nullptr;
  if (*s == '-') {
    const long long v = std::strtoll(s, &end, base);
    if (errno || *end || v < lo) return false;
    out = static_cast<unsigned long long>(v);
    return true;
  }
  const unsigned long long v = std::strtoull(s, &end, base);
  if (errno || *end || v > hi) return false;
  out = v;
  return true;
}

bool ParseDouble(const char* s, double& out) {
  if (!*s) return false;
  errno = 0;
  char* end = nullptr;
  const double v = std::strtod(s, &end);
  if (errno || *end || !std::isfinite(v)) return false;
  out = v;
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2 || argv[1][0] == '-') return Usage(argv[0]);
  TWfmFields f;
  f.noDatapoints = 16384;
  int channels = 2;
  TWaveKind kind = TWaveKind::Sine;
  double cycles = 8;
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
    } else if (k == "--channels") {
      ok = ParseInt(v, 0, 2, n);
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
      ok = ParseInt(v, 0, 0xFFFF, n, 0);
      f.ch1.attenuation = f.ch2.attenuation = uint16_t(n);
    } else {
      std::fprintf(stderr, "unknown option %s\n", k.c_str());
      return Usage(argv[0]);
    }
    if (!ok) {
      std::fprintf(stderr, "bad value for %s: %s\n", k.c_str(), v);
      return 2;
    }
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
  const auto w2 = GenerateWave(kind == TWaveKind::Sine ? TWaveKind::Square : TWaveKind::Sine, f.noDatapoints,
                               cycles / 2, 50, 2);
  const QByteArray bytes = BuildWfm(f, w1, w2);
  QFile out(QFile::decodeName(argv[1]));
  if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate) || out.write(bytes) != bytes.size() ||
      !out.flush()) {
    std::fprintf(stderr, "cannot write %s: %s\n", argv[1], qPrintable(out.errorString()));
    return 1;
  }
  return 0;
}
