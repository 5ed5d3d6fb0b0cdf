#include "RigolWFMFile.h"

#include "platform/Format.h"
#include "platform/Logger.h"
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
  const TCodeLine line = wfm::CodeLineAt(ScaleOf(scaleField));
  t.volts = CodeTableOf([&](uint32_t code) { return LineData(line, code); });
  t.field = scaleField;
}

double TRigolWFMFile::ChannelDataShortFile(TRigolChNum ChNum, uint32_t Position) const {
  return ChannelData<false>(ChNum, Position);
}

void TRigolWFMFile::WriteLoadReport() const {
  const TRigolWFMFile& RigolFile = *this;
  LogMsg(QStringLiteral("The file is ") + (RigolFile.IsValid() ? QString() : QStringLiteral("not ")) +
         QStringLiteral("valid."));

  for (int i = 1; i <= 2; ++i) {
    const TRigolChNum ch(i);
    const QString prefix = Format(QStringLiteral("Ch %d is "), {i});
    if (RigolFile.GetIsChWritten(ch))
      LogMsg(prefix + QStringLiteral("written (Inverted=%d)"), {RigolFile.GetIsChInverted(ch).Ord() & 0x7F});
    else
      LogMsg(prefix + QStringLiteral("not written"));
  }

  LogMsg(QStringLiteral("NoDatapoints = %d"), {RigolFile.NoDatapoints()});
  LogMsg(QStringLiteral("Timescale %g"), {RigolFile.TimeScale()});
  LogMsg(QStringLiteral("Timedelay %g"), {RigolFile.TimeDelay()});
  LogMsg(QStringLiteral("SamplingFreq %g"), {RigolFile.SamplingFrequency()});
  LogMsg(QStringLiteral("Active channel %d"), {int(RigolFile.ActiveChannel())});

  for (int i = 1; i <= 2; ++i) {
    const TRigolChNum ch(i);
    LogMsg(QStringLiteral("Ch %d info"), {i});
    // The arguments are read in order; the attenuation may raise "Unknown attenuation used.".
    if (RigolFile.GetIsChWritten(ch))
      LogMsg(QStringLiteral("ChScale=%g, ChScaleOrig=%g ChPos = %g, chPosOrig = %g ChAttenuation = %d, "
                            "Inverted=%d"),
             {RigolFile.GetChScale(ch), RigolFile.GetChScaleOrig(ch), RigolFile.GetChPos(ch),
              RigolFile.GetChPosOrig(ch), RigolFile.GetChAttenuation(ch),
              int(RigolFile.GetIsChInverted(ch).Ord())});
  }

  LogMsg(QStringLiteral("Original Size: %g"), {static_cast<long double>(RigolFile.TimeScale()) * 12.0L});
  LogMsg(QStringLiteral("Adjusted Size: %g"),
         {FDiv(static_cast<long double>(RigolFile.NoDatapoints()),
               static_cast<long double>(RigolFile.SamplingFrequency()))});
  LogMsg(QStringLiteral("TriggerMode %d"), {int(RigolFile.TriggerMode())});
  LogMsg(QStringLiteral("TriggerSource %d"), {int(RigolFile.TriggerSource())});
  LogMsg(QStringLiteral("-------------------------------------"));
  LogMsg(QStringLiteral("File `%s` successfully loaded."), {RigolFile.FileName()});
}
