#include "RigolWFMFile.h"

#include "platform/SysUtils.h"

int32_t AttValToIntValue(TRigolAttenuation AttValue) {
  switch (AttValue) {
    case ra_1:
      return 1;
    case ra_10:
      return 10;
    case ra_100:
      return 100;
    case ra_500:
      return 500;
    case ra_1000:
      return 1000;
  }
  throw Exception(QStringLiteral("Unknown attenuation used."));
}

double TRigolWFMFile::TimeScale() const {
  return static_cast<double>(static_cast<long double>(GetAsUINT64(wfm::kTimeScale)) * 1e-12L);
}

double TRigolWFMFile::TimeDelay() const {
  return static_cast<double>(static_cast<long double>(GetAsInt64(wfm::kTimeDelay)) * 1e-12L);
}

double TRigolWFMFile::TimeScaleOrig() const {
  return static_cast<double>(static_cast<long double>(GetAsUINT64(wfm::kTimeScaleOrig)) * 1e-12L);
}

double TRigolWFMFile::TimeDelayOrig() const {
  return static_cast<double>(static_cast<long double>(GetAsInt64(wfm::kTimeDelayOrig)) * 1e-12L);
}

void TRigolWFMFile::FillCodeVolts(TCodeVolts& t, uint32_t scaleField) {
  for (int code = 0; code < 256; ++code) t.volts[code] = SampleVolts(static_cast<uint8_t>(code), scaleField);
  t.field = scaleField;
}

double TRigolWFMFile::ChannelDataShortFile(TRigolChNum ChNum, uint32_t Position) const {
  return ChannelData<false>(ChNum, Position);
}
