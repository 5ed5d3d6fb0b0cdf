// kurvix-wfmgen: writes a valid .WFM recording for demos and benchmarks.
//   kurvix-wfmgen OUT.wfm [--samples N] [--channels 1|2|0] [--wave sine|square|noise]
//                 [--cycles C] [--timescale-ps T] [--rate HZ] [--scale-uv UV] [--probe CODE]
#include <QByteArray>
#include <QFile>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "wfm/WfmWriter.h"

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr,
                 "usage: %s OUT.wfm [--samples N] [--channels 0|1|2] [--wave sine|square|noise] [--cycles C]\n"
                 "       [--timescale-ps T] [--rate HZ] [--scale-uv UV] [--pos2 P] [--probe CODE]\n",
                 argv[0]);
    return 2;
  }
  TWfmFields f;
  f.noDatapoints = 16384;
  int channels = 2;
  TWaveKind kind = TWaveKind::Sine;
  double cycles = 8;
  for (int i = 2; i + 1 < argc; i += 2) {
    const std::string k = argv[i];
    const char* v = argv[i + 1];
    if (k == "--samples") f.noDatapoints = uint32_t(std::strtoul(v, nullptr, 10));
    else if (k == "--channels") channels = std::atoi(v);
    else if (k == "--wave") kind = !std::strcmp(v, "square") ? TWaveKind::Square
                                   : !std::strcmp(v, "noise") ? TWaveKind::Noise : TWaveKind::Sine;
    else if (k == "--cycles") cycles = std::atof(v);
    else if (k == "--timescale-ps") f.timeScalePicoseconds = std::strtoull(v, nullptr, 10);
    else if (k == "--rate") f.samplingFrequency = float(std::atof(v));
    else if (k == "--scale-uv") f.ch1.scaleMicroVolts = f.ch2.scaleMicroVolts = uint32_t(std::strtoul(v, nullptr, 10));
    else if (k == "--pos2") f.ch2.pos = int16_t(std::atoi(v));
    else if (k == "--probe") f.ch1.attenuation = f.ch2.attenuation = uint16_t(std::strtoul(v, nullptr, 0));
    else {
      std::fprintf(stderr, "unknown option %s\n", k.c_str());
      return 2;
    }
  }
  f.ch1.written = channels >= 1;
  f.ch2.written = channels >= 2;
  const auto w1 = GenerateWave(kind, f.noDatapoints, cycles, 80, 1);
  const auto w2 = GenerateWave(kind == TWaveKind::Sine ? TWaveKind::Square : TWaveKind::Sine, f.noDatapoints,
                               cycles / 2, 50, 2);
  const QByteArray bytes = BuildWfm(f, w1, w2);
  QFile out(QString::fromLocal8Bit(argv[1]));
  if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate) || out.write(bytes) != bytes.size()) {
    std::fprintf(stderr, "cannot write %s\n", argv[1]);
    return 1;
  }
  return 0;
}
