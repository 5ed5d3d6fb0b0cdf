#include "LoadReport.h"

#include "platform/Checked.h"
#include "platform/Logger.h"
#include "wfm/RigolWFMFile.h"

void WriteLoadReport(const TRigolWFMFile& RigolFile) {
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
