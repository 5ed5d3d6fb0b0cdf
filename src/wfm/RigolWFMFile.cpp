/*
 * Turns header fields of a mapped recording into seconds, volts and probe factors, and logs a
 * summary of them. The time getters read their field again on each call. What is kept is the table
 * of volts per code, which FillCodeVolts rebuilds when a channel's raw scale field differs from
 * the one its table was made from. WriteLoadReport goes through the public getters and catches
 * nothing, so an exception from one of them ends the report there.
 */
#include "RigolWFMFile.h"

#include "platform/Errors.h"
#include "platform/Format.h"
#include "platform/Logger.h"

// The match is exact: 0x4120 is the top half of the single 10.0 (0x41200000) and gives 10, while
// 0x40A0, from 5.0, has no case and reaches the throw.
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
  // The picosecond count is scaled in long double before it is narrowed: 500000000 gives 0.0005 s.
  return static_cast<double>(static_cast<long double>(GetAsUINT64(wfm::kTimeScale)) * 1e-12L);
}

double TRigolWFMFile::TimeDelay() const {
  // This field is read as signed, so a delay can be negative: -2000000 gives -0.000002 s.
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
  // A field of 1000000 is 1 V per division, so code 100 becomes (125 - 100) / 250 * 10 = 1 V.
  t.volts = CodeTableOf([&](uint32_t code) { return LineData(line, code); });
  // The key is set last, so an exception while the table is built leaves the old key with the old
  // table.
  t.field = scaleField;
}

double TRigolWFMFile::ChannelDataShortFile(TRigolChNum ChNum, uint32_t Position) const {
  return ChannelData<false>(ChNum, Position);
}

void TRigolWFMFile::WriteLoadReport() const {
  const TRigolWFMFile& Recording = *this;
  LogMsg(QStringLiteral("The file is ") + (Recording.IsValid() ? QString() : QStringLiteral("not ")) +
         QStringLiteral("valid."));

  for (int i = 1; i <= 2; ++i) {
    const TRigolChNum ch(i);
    const QString prefix = Format(QStringLiteral("Ch %d is "), {i});
    if (Recording.GetIsChWritten(ch))
      LogMsg(prefix + QStringLiteral("written (Inverted=%d)"), {Recording.GetIsChInverted(ch).Ord() & 0x7F});
    else
      LogMsg(prefix + QStringLiteral("not written"));
  }

  LogMsg(QStringLiteral("NoDatapoints = %d"), {Recording.NoDatapoints()});
  LogMsg(QStringLiteral("Timescale %g"), {Recording.TimeScale()});
  LogMsg(QStringLiteral("Timedelay %g"), {Recording.TimeDelay()});
  LogMsg(QStringLiteral("SamplingFreq %g"), {Recording.SamplingFrequency()});
  // A stored byte other than 1 or 2 raises the range error while the argument is built, before
  // this line is logged.
  LogMsg(QStringLiteral("Active channel %d"), {int(Recording.ActiveChannel())});

  for (int i = 1; i <= 2; ++i) {
    const TRigolChNum ch(i);
    LogMsg(QStringLiteral("Ch %d info"), {i});
    // The arguments are read in order; the attenuation may raise "Unknown attenuation used.".
    if (Recording.GetIsChWritten(ch))
      LogMsg(QStringLiteral("ChScale=%g, ChScaleOrig=%g ChPos = %g, chPosOrig = %g ChAttenuation = %d, "
                            "Inverted=%d"),
             {Recording.GetChScale(ch), Recording.GetChScaleOrig(ch), Recording.GetChPos(ch),
              Recording.GetChPosOrig(ch), Recording.GetChAttenuation(ch),
              int(Recording.GetIsChInverted(ch).Ord())});
  }

  // Twelve divisions of the displayed time base: 0.0005 s each gives 0.006.
  LogMsg(QStringLiteral("Original Size: %g"), {static_cast<long double>(Recording.TimeScale()) * 12.0L});
  // Samples over sampling rate, in seconds: 10000 at 1e6 gives 0.01.
  LogMsg(QStringLiteral("Adjusted Size: %g"),
         {FDiv(static_cast<long double>(Recording.NoDatapoints()),
               static_cast<long double>(Recording.SamplingFrequency()))});
  LogMsg(QStringLiteral("TriggerMode %d"), {int(Recording.TriggerMode())});
  LogMsg(QStringLiteral("TriggerSource %d"), {int(Recording.TriggerSource())});
  LogMsg(QStringLiteral("-------------------------------------"));
  LogMsg(QStringLiteral("File `%s` successfully loaded."), {Recording.FileName()});
}
