#include "canvas/QtColor.h"
#include "view/RefHolder.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFileInfo>
#include <QKeySequence>
#include <QThread>
#include <algorithm>
#include <random>
#include <vector>

#include "measure/CodeSummary.h"
#include "platform/Format.h"
#include "platform/Logger.h"
#include "support/TestFiles.h"
#include "testkit/Ds1000zWriter.h"
#include "testkit/WfmWriter.h"
#include "wfm/RigolWFMFile.h"

namespace {

// The extremes of channel ch as the per-sample rule defines them: every sample from `skip` on,
// through the reader, with strict comparisons from the initial values.
struct TExtremes {
  double min = 4294967295.0, max = -4294967295.0;
};

// The tests' recordings are all DS1000E/D files.
const TRigolWFMFile& Rigol(const TRefHolder& Ref) {
  return dynamic_cast<const TRigolWFMFile&>(*Ref.Recording);
}

TExtremes NaiveExtremes(const TRigolWFMFile& recording, TRigolChNum ch, int64_t skip = 15) {
  TExtremes e;
  const double Scale = recording.GetChScaleOrig(ch) != recording.GetChScale(ch)
                           ? static_cast<double>(static_cast<long double>(recording.GetChScaleOrig(ch)) /
                                                 static_cast<long double>(recording.GetChScale(ch)))
                           : 1.0;
  for (int64_t j = skip; j < int64_t(recording.NoDatapoints()); ++j) {
    double DataPt = static_cast<double>(static_cast<long double>(recording.GetChPos(ch)) +
                                        (static_cast<long double>(recording.GetChannelData(ch, uint32_t(j))) -
                                         static_cast<long double>(recording.GetChPosOrig(ch))) *
                                            static_cast<long double>(Scale));
    if (recording.GetIsChInverted(ch)) DataPt = -DataPt;
    if (DataPt > e.max) e.max = DataPt;
    if (DataPt < e.min) e.min = DataPt;
  }
  return e;
}

// The displayed value of one code on channel 1 of a file (ch1's settings as given).
double Displayed(const TWfmChannelFields& ch, uint8_t code) {
  const long double scale = static_cast<long double>(ch.scaleMicroVolts) * 1e-6L;
  const double s = static_cast<double>(scale);
  const long double scaleOrig =
      static_cast<long double>(ch.scaleOrigMicroVolts < 0 ? ch.scaleMicroVolts : ch.scaleOrigMicroVolts) *
      1e-6L;
  const double so = static_cast<double>(scaleOrig);
  const double Scale = so != s ? static_cast<double>(static_cast<long double>(so) / s) : 1.0;
  const double pos = static_cast<double>(static_cast<long double>(ch.pos) / 25.0L * s);
  const int posOrigField = ch.posOrig == INT32_MIN ? ch.pos : ch.posOrig;
  const double posOrig = static_cast<double>(static_cast<long double>(posOrigField) / 25.0L * s);
  const double data = static_cast<double>(static_cast<long double>(125 - code) / 250.0L * 10.0L * s);
  double v =
      static_cast<double>(static_cast<long double>(pos) +
                          (static_cast<long double>(data) - static_cast<long double>(posOrig)) * Scale);
  return ch.inverted ? -v : v;
}

class RefHolderTest : public testing::Test {
 protected:
  void SetUp() override {
    FTabs.resize(900, 400);
    FTabs.show();
    QApplication::processEvents();
    FOldSink = SetLogSink([this](const QString& s) { FLog.push_back(s); });
  }
  void TearDown() override { SetLogSink(FOldSink); }

  QString Write(const TWfmFields& f, const std::vector<uint8_t>& ch1, const std::vector<uint8_t>& ch2 = {}) {
    return FDir.Write(QStringLiteral("f%1.wfm").arg(++FCount), BuildWfm(f, ch1, ch2));
  }
  std::unique_ptr<TRefHolder> Open(const QString& path, TFFPaintEvent strip = nullptr) {
    FLog.clear();
    return TRefHolder::create(&FTabs, path, std::move(strip));
  }
  // Checks that opening fails with `message` and leaves the tab widget as it was.
  void ExpectRefused(const QString& path, const QString& message) {
    const int pages = FTabs.count();
    const int current = FTabs.currentIndex();
    try {
      Open(path);
      ADD_FAILURE() << "no error";
    } catch (const Exception& e) {
      EXPECT_EQ(e.Message(), message);
    }
    EXPECT_EQ(FTabs.count(), pages);
    EXPECT_EQ(FTabs.currentIndex(), current);
  }

  QTabWidget FTabs;
  TTestDir FDir;
  int FCount = 0;
  std::vector<QString> FLog;
  TLogSink FOldSink;
};

// The text a tab shows for its caption: "&&" is one "&", a single "&" marks the next letter as the
// tab's mnemonic and is not shown.
QString ShownCaption(const QString& caption) {
  QString shown;
  for (qsizetype i = 0; i < caption.size(); ++i) {
    if (caption[i] == QLatin1Char('&') && i + 1 < caption.size()) ++i;
    shown += caption[i];
  }
  return shown;
}

// A file name is shown in its tab as it is: an "&" in it is no mnemonic.
TEST_F(RefHolderTest, AmpersandsInTheFileNameAreShownAsTheyAre) {
  TWfmFields f;
  f.noDatapoints = 20;
  const QString names[] = {QStringLiteral("R&D.wfm"), QStringLiteral("a && b.wfm"),
                           QStringLiteral("end&.wfm"), QStringLiteral("plain.wfm")};
  for (const QString& name : names) {
    SCOPED_TRACE(name.toStdString());
    auto ref = Open(FDir.Write(name, BuildWfm(f, std::vector<uint8_t>(20, 125))));
    const QString caption = FTabs.tabText(FTabs.indexOf(ref->tab));
    EXPECT_EQ(ShownCaption(caption), name);
    EXPECT_TRUE(QKeySequence::mnemonic(caption).isEmpty());
  }
}

TEST_F(RefHolderTest, BuildsThePage) {
  TWfmFields f;
  f.noDatapoints = 100;
  const QString path = Write(f, std::vector<uint8_t>(100, 125));
  auto ref = Open(path);
  ASSERT_EQ(FTabs.count(), 1);
  EXPECT_EQ(FTabs.widget(0), ref->tab.data());
  EXPECT_EQ(FTabs.tabText(0), QFileInfo(path).fileName());
  EXPECT_TRUE(FTabs.tabText(0).endsWith(QStringLiteral(".wfm")));
  EXPECT_FALSE(FTabs.tabText(0).contains(QLatin1Char('/')));
  EXPECT_EQ(ref->FileName, path);
  EXPECT_EQ(ref->Recording->RecordingFileName(), path);
  EXPECT_EQ(ref->SliderPos, 100);

  // Left panel: 60 px, white, full height; the strip covers it but its bottom 18 px.
  EXPECT_EQ(ref->pnlLeft->parentWidget(), ref->tab.data());
  EXPECT_EQ(ref->pnlLeft->geometry(), QRect(0, 0, 60, ref->tab->height()));
  EXPECT_EQ(ref->pnlLeft->palette().color(QPalette::Window), ColorToQColor(clWhite));
  EXPECT_EQ(ref->pbVoltage->parentWidget(), ref->pnlLeft.data());
  EXPECT_EQ(ref->pbVoltage->geometry(), QRect(0, 0, 60, ref->pnlLeft->height() - 18));
  EXPECT_EQ(ref->pbVoltage->Color(), clSilver);
  EXPECT_EQ(ref->pbVoltage->statusTip(), "pbVoltage");

  // The scroll box fills the rest; the plot is one pixel wider and takes the scroll box's black.
  EXPECT_EQ(ref->Scrollbox->parentWidget(), ref->tab.data());
  EXPECT_EQ(ref->Scrollbox->geometry(), QRect(60, 0, ref->tab->width() - 60, ref->tab->height()));
  EXPECT_GT(ref->Scrollbox->Width(), 100);
  EXPECT_EQ(ref->Scrollbox->Color(), clBlack);
  EXPECT_EQ(ref->PaintBox->parentWidget(), ref->Scrollbox.data());
  EXPECT_EQ(ref->PaintBox->Width(), ref->Scrollbox->Width() + 1);
  EXPECT_TRUE(ref->PaintBox->ParentColor());
  EXPECT_EQ(ref->PaintBox->Color(), clBlack);
  EXPECT_FALSE(ref->PaintBox->OnPaint());
  EXPECT_EQ(ref->PaintBox->UnzoomedWidth(), 0);
}

TEST_F(RefHolderTest, TheStripPaintsThroughTheGivenHandler) {
  TWfmFields f;
  f.noDatapoints = 20;
  TFlickerFreePaintBox* sender = nullptr;
  auto ref = Open(Write(f, {}), [&sender](TFlickerFreePaintBox* s, TCanvas&) { sender = s; });
  QImage img(60, 10, QImage::Format_RGB32);
  ASSERT_TRUE(ref->pbVoltage->PaintTo(img, QPoint(0, 0)));
  EXPECT_EQ(sender, ref->pbVoltage.data());
  EXPECT_EQ(img.pixel(5, 5), ColorToQColor(clSilver).rgb());
}

TEST_F(RefHolderTest, PagesAreAppendedWithoutChangingTheSelection) {
  TWfmFields f;
  f.noDatapoints = 20;
  std::vector<std::unique_ptr<TRefHolder>> refs;
  for (int i = 0; i < 3; ++i) refs.push_back(Open(Write(f, {})));
  ASSERT_EQ(FTabs.count(), 3);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(FTabs.widget(i), refs[i]->tab.data());
  // Only the very first page of an empty tab widget becomes current (as the tab widget does).
  EXPECT_EQ(FTabs.currentIndex(), 0);
  FTabs.setCurrentIndex(1);
  refs.push_back(Open(Write(f, {})));
  EXPECT_EQ(FTabs.currentIndex(), 1);
  EXPECT_EQ(FTabs.widget(3), refs[3]->tab.data());
}

TEST_F(RefHolderTest, PagesMadeLaterGetTheSameWidths) {
  TWfmFields f;
  f.noDatapoints = 20;
  auto first = Open(Write(f, {}));
  auto second = Open(Write(f, {}));
  EXPECT_EQ(second->Scrollbox->Width(), first->Scrollbox->Width());
  EXPECT_EQ(second->PaintBox->Width(), first->Scrollbox->Width() + 1);
  EXPECT_EQ(second->pbVoltage->height(), first->pbVoltage->height());
}

TEST_F(RefHolderTest, TheHolderLeavesThePageAloneAndOutlivesIt) {
  TWfmFields f;
  f.noDatapoints = 20;
  auto ref = Open(Write(f, {}));
  QPointer<QWidget> page = ref->tab;
  ref.reset();
  ASSERT_TRUE(page);
  EXPECT_EQ(FTabs.count(), 1);

  ref = Open(Write(f, {}));
  delete ref->tab.data();
  EXPECT_EQ(FTabs.count(), 1);
  EXPECT_FALSE(ref->tab);
  EXPECT_FALSE(ref->Scrollbox);
  EXPECT_FALSE(ref->PaintBox);
  EXPECT_FALSE(ref->pbVoltage);
  EXPECT_FALSE(ref->pnlLeft);
  ref.reset();  // must not touch the deleted page
  delete page.data();
  EXPECT_EQ(FTabs.count(), 0);
}

TEST_F(RefHolderTest, AnInvalidFileIsRefusedWithNothingMadeAndNothingLogged) {
  TWfmFields f;
  f.signature = 0xA5A4;
  f.noDatapoints = 100;
  ExpectRefused(Write(f, {}), QStringLiteral("Error Invalid File"));
  EXPECT_TRUE(FLog.empty());
  // Also with pages already present.
  TWfmFields good;
  good.noDatapoints = 20;
  auto ref = Open(Write(good, {}));
  ExpectRefused(Write(f, {}), QStringLiteral("Error Invalid File"));
  EXPECT_TRUE(FLog.empty());
}

TEST_F(RefHolderTest, AFailedScanTakesThePageAwayAgain) {
  TWfmFields shortFile;
  shortFile.noDatapoints = 1000;
  // Only 500 of the 1000 samples are in the file.
  const QString cut = FDir.Write("cut.wfm", BuildWfm(shortFile, std::vector<uint8_t>(500, 100)));
  TWfmFields zeroScale;
  zeroScale.noDatapoints = 100;
  zeroScale.ch2 = TWfmChannelFields{.written = 1, .scaleMicroVolts = 0, .scaleOrigMicroVolts = 1000};
  const QString zero = Write(zeroScale, {}, {});
  TWfmFields huge;
  huge.noDatapoints = 2147483649u;
  const QString tooMany = FDir.Write("huge.wfm", BuildWfm(huge, std::vector<uint8_t>(64, 100)));

  for (int existing : {0, 2}) {
    SCOPED_TRACE(testing::Message() << existing << " pages open");
    std::vector<std::unique_ptr<TRefHolder>> refs;
    TWfmFields good;
    good.noDatapoints = 20;
    for (int i = 0; i < existing; ++i) refs.push_back(Open(Write(good, {})));
    if (existing) FTabs.setCurrentIndex(1);
    {
      const int pages = FTabs.count();
      try {
        Open(cut);
        ADD_FAILURE() << "no error";
      } catch (const EReadError& e) {
        EXPECT_TRUE(e.Message().contains(QStringLiteral("cut.wfm"))) << e.what();
      }
      EXPECT_EQ(FTabs.count(), pages);
    }
    ExpectRefused(zero, QStringLiteral("Floating point division by zero"));
    ExpectRefused(tooMany, QStringLiteral("Range check error"));
    for (int i = 0; i < existing; ++i) EXPECT_EQ(FTabs.widget(i), refs[i]->tab.data());
    for (auto& r : refs) delete r->tab.data();
  }
}

TEST_F(RefHolderTest, AFileThatIsNotThereIsRefusedBeforeAnyPage) {
  try {
    Open(FDir.Path("missing.wfm"));
    ADD_FAILURE() << "no error";
  } catch (const EFOpenError&) {
  }
  EXPECT_EQ(FTabs.count(), 0);
  EXPECT_TRUE(FLog.empty());
}

// One case of the extremes table: channel 1's settings, its samples, and what the scan must find.
struct TScanCase {
  const char* name;
  TWfmChannelFields ch1;
  std::vector<uint8_t> samples;
  uint8_t minCode, maxCode;  // the codes whose displayed values are the extremes (for a check
                             // independent of the reader)
};

std::vector<uint8_t> Concat(std::vector<uint8_t> a, const std::vector<uint8_t>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

TEST_F(RefHolderTest, ExtremesTable) {
  const std::vector<uint8_t> spike(15, 0);  // code 0 is the highest level
  const std::vector<uint8_t> spikeLow(15, 255);
  const TScanCase cases[] = {
      {"the first 15 samples never count", {}, Concat(spike, {100, 150, 120}), 150, 100},
      {"nor low ones", {}, Concat(spikeLow, {100, 150, 120}), 150, 100},
      {"exactly 16 samples: only the last", {}, Concat(spike, {77}), 77, 77},
      {"equal values", {}, Concat(spike, std::vector<uint8_t>(40, 90)), 90, 90},
      {"inverted", {.inverted = 1}, Concat(spike, {100, 150, 120}), 100, 150},
      {"inverted flag byte 0x81", {.inverted = 0x81}, Concat(spike, {100, 150, 120}), 100, 150},
      {"scale orig differs",
       {.scaleMicroVolts = 2000000, .pos = 10, .scaleOrigMicroVolts = 500000, .posOrig = -30},
       Concat(spike, {3, 250, 125}),
       250,
       3},
      {"position shift",
       {.scaleMicroVolts = 50000, .pos = -116, .posOrig = 40},
       Concat(spike, {0, 255}),
       255,
       0},
      {"all codes",
       {.scaleMicroVolts = 1234567},
       Concat(spike,
              [] {
                std::vector<uint8_t> v(256);
                for (int i = 0; i < 256; ++i) v[i] = uint8_t((i * 97) & 0xFF);
                return v;
              }()),
       255,
       0},
      {"zero scale on both", {.scaleMicroVolts = 0, .pos = 0}, Concat(spike, {3, 200}), 3, 3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TWfmFields f;
    f.noDatapoints = uint32_t(c.samples.size());
    f.ch1 = c.ch1;
    auto ref = Open(Write(f, c.samples));
    const TExtremes want = NaiveExtremes(Rigol(*ref), 1);
    EXPECT_EQ(ref->aMin[1], want.min);
    EXPECT_EQ(ref->aMax[1], want.max);
    EXPECT_EQ(ref->aMin[1], Displayed(c.ch1, c.minCode));
    EXPECT_EQ(ref->aMax[1], Displayed(c.ch1, c.maxCode));
    EXPECT_LE(ref->aMin[1], ref->aMax[1]);
    EXPECT_TRUE(ref->aScanned[1]);
    EXPECT_EQ(ref->aMin[2], 0.0);
    EXPECT_EQ(ref->aMax[2], 0.0);
    EXPECT_FALSE(ref->aScanned[2]);
    ASSERT_EQ(FLog.size(), 2u);
    EXPECT_EQ(FLog[0], Format("Ch%d: Min/Max: %g/%g", {1, want.min, want.max}));
    EXPECT_EQ(FLog[1], "Ch2: Min/Max: 0/0");
    delete ref->tab.data();
  }
}

TEST_F(RefHolderTest, TheLogLinesOfASimpleFile) {
  TWfmFields f;
  f.noDatapoints = 18;
  f.ch2.written = 1;
  f.ch2.scaleMicroVolts = 500000;
  f.ch2.inverted = 1;
  auto ref = Open(Write(f, Concat(std::vector<uint8_t>(15, 0), {100, 150, 125}),
                        Concat(std::vector<uint8_t>(15, 0), {75, 125, 125})));
  ASSERT_EQ(FLog.size(), 2u);
  EXPECT_EQ(FLog[0], "Ch1: Min/Max: -1/1");
  EXPECT_EQ(FLog[1], "Ch2: Min/Max: -1/0");
}

TEST_F(RefHolderTest, WithoutScannedSamplesTheInitialValuesStay) {
  for (uint32_t n : {0u, 1u, 15u}) {
    SCOPED_TRACE(n);
    TWfmFields f;
    f.noDatapoints = n;
    auto ref = Open(Write(f, std::vector<uint8_t>(n, 0)));
    EXPECT_EQ(ref->aMin[1], 4294967295.0);
    EXPECT_EQ(ref->aMax[1], -4294967295.0);
    EXPECT_FALSE(ref->aScanned[1]);
    ASSERT_EQ(FLog.size(), 2u);
    EXPECT_EQ(FLog[0], "Ch1: Min/Max: 4294967295/-4294967295");
    EXPECT_EQ(FLog[1], "Ch2: Min/Max: 0/0");
    delete ref->tab.data();
  }
}

TEST_F(RefHolderTest, OnlyChannelTwoRecorded) {
  TWfmFields f;
  f.noDatapoints = 40;
  f.ch1.written = 0;
  f.ch2.written = 1;
  auto ref = Open(Write(f, {}, Concat(std::vector<uint8_t>(15, 0), {60, 190})));
  EXPECT_EQ(FLog[0], "Ch1: Min/Max: 0/0");
  const TExtremes want = NaiveExtremes(Rigol(*ref), 2);
  EXPECT_EQ(ref->aMin[2], want.min);
  EXPECT_EQ(ref->aMax[2], want.max);
  EXPECT_EQ(ref->aMax[2], Displayed(f.ch2, 60));
}

// Random recordings with random settings, both channels, against the per-sample rule.
TEST_F(RefHolderTest, RandomRecordingsMatchThePerSampleRule) {
  std::mt19937 rng(20240611);
  auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
  for (int round = 0; round < 40; ++round) {
    SCOPED_TRACE(round);
    TWfmFields f;
    f.noDatapoints = uint32_t(pick(0, 3000));
    for (TWfmChannelFields* ch : {&f.ch1, &f.ch2}) {
      ch->written = uint8_t(pick(0, 3) == 0 ? 0 : pick(1, 2));
      ch->inverted = uint8_t(pick(0, 1) ? pick(1, 255) : 0);
      ch->scaleMicroVolts = uint32_t(pick(1, 10000000));
      ch->pos = int16_t(pick(-32768, 32767));
      ch->scaleOrigMicroVolts = pick(0, 1) ? -1 : pick(1, 10000000);
      ch->posOrig = pick(0, 1) ? INT32_MIN : pick(-32768, 32767);
    }
    // Enough sample bytes for any layout the flags give; the narrow range of codes makes the
    // extremes depend on where each channel's samples lie.
    std::vector<uint8_t> bytes(2 * f.noDatapoints);
    const int lo = pick(0, 200), hi = lo + pick(0, 55);
    for (auto& b : bytes) b = uint8_t(pick(lo, hi));
    auto ref = Open(FDir.Write(QStringLiteral("r%1.wfm").arg(round), BuildWfm(f, bytes)));
    for (int i = 1; i <= 2; ++i) {
      SCOPED_TRACE(i);
      if (!Rigol(*ref).GetIsChWritten(i)) {
        EXPECT_EQ(ref->aMin[i], 0.0);
        EXPECT_EQ(ref->aMax[i], 0.0);
        continue;
      }
      const TExtremes want = NaiveExtremes(Rigol(*ref), i);
      EXPECT_EQ(ref->aMin[i], want.min);
      EXPECT_EQ(ref->aMax[i], want.max);
    }
    delete ref->tab.data();
  }
}

TEST_F(RefHolderTest, FindMinMaxTakesAnySkip) {
  TWfmFields f;
  f.noDatapoints = 50;
  std::vector<uint8_t> s(50, 125);
  s[3] = 10;
  s[40] = 240;
  auto ref = Open(Write(f, s));
  EXPECT_EQ(ref->aMax[1], Displayed(f.ch1, 125));
  for (int32_t skip : {0, 3, 4, 40, 41, 49, 50, 1000}) {
    SCOPED_TRACE(skip);
    FLog.clear();
    ref->FindMinMax(skip);
    const TExtremes want = NaiveExtremes(Rigol(*ref), 1, skip);
    EXPECT_EQ(ref->aMin[1], want.min);
    EXPECT_EQ(ref->aMax[1], want.max);
    EXPECT_EQ(ref->aScanned[1], skip < 50);
    EXPECT_EQ(FLog.size(), 2u);
  }
}

TEST_F(RefHolderTest, RealRecordings) {
  SKIP_WITHOUT_SHARED_DATA();
  const char* names[] = {"DS1000E-A.wfm", "DS1102D-A.wfm", "DS1102E-B.wfm", "DS1102E-D.wfm", "DS1102E-G.wfm"};
  for (const char* name : names) {
    SCOPED_TRACE(name);
    auto ref = Open(SharedData(name));
    EXPECT_EQ(FTabs.tabText(FTabs.indexOf(ref->tab)), name);
    ASSERT_EQ(FLog.size(), 2u);
    for (int i = 1; i <= 2; ++i) {
      const bool written = bool(Rigol(*ref).GetIsChWritten(i));
      const TExtremes want = written ? NaiveExtremes(Rigol(*ref), i) : TExtremes{0, 0};
      EXPECT_EQ(ref->aMin[i], want.min);
      EXPECT_EQ(ref->aMax[i], want.max);
      EXPECT_EQ(FLog[i - 1], Format("Ch%d: Min/Max: %g/%g", {i, want.min, want.max}));
    }
  }
}

// A family whose first samples are signal (DS1000Z) has them in the extremes: a peak at sample 0 of
// channel 3 and a dip at sample 14 of channel 4 are the strip's values.
TEST_F(RefHolderTest, ExtremesOfALaterFamilyStartAtItsFirstSample) {
  TDs1000zFields z;
  for (int i = 0; i < 4; ++i) z.ch[i].enabled = true;
  std::array<std::vector<uint8_t>, 4> codes;
  for (auto& c : codes) c.assign(100, 116);
  codes[2][0] = 200;
  codes[3][14] = 20;
  auto ref = Open(FDir.Write(QStringLiteral("z.wfm"), BuildDs1000z(z, codes, 100)));
  const TCodeTable ch3 = ref->Recording->CodeData(3), ch4 = ref->Recording->CodeData(4);
  EXPECT_TRUE(ref->aScanned[3]);
  EXPECT_EQ(ref->aMax[3], ch3[200]);
  EXPECT_EQ(ref->aMin[3], ch3[116]);
  EXPECT_EQ(ref->aMin[4], ch4[20]);
  EXPECT_EQ(ref->aMax[4], ch4[116]);
}

// ---------------------------------------------------------------------------------------------
// The summary of a long recording's codes, built on a worker thread from the opening on

// Channels 1 and 2 of a DS1000Z recording of `depth` samples each.
QByteArray TwoChannels(uint32_t depth) {
  TDs1000zFields z;
  z.ch[0].enabled = z.ch[1].enabled = true;
  return BuildDs1000z(
      z, {GenerateWave(TWaveKind::Sine, depth, 30, 90, 1), GenerateWave(TWaveKind::Noise, depth, 1, 50, 2)},
      depth);
}

// Runs the event loop until the summary is in place or a few seconds have passed.
bool WaitForSummary(const TRefHolder& ref) {
  for (int k = 0; k < 1000 && !ref.Summary(); ++k) {
    QApplication::processEvents(QEventLoop::AllEvents, 10);
    QThread::msleep(5);
  }
  return ref.Summary() != nullptr;
}

// A recording of a million samples or more is summarised on another thread: nothing is there until
// the window's thread has taken the finished summary, which is then the summary of every recorded
// channel's codes, told by rising progress ending at 1 and one ready.
TEST_F(RefHolderTest, ALongRecordingIsSummarisedOffTheWindowsThread) {
  auto ref = Open(FDir.Write(QStringLiteral("long.wfm"), TwoChannels(600000)));
  EXPECT_FALSE(ref->SummaryTask());
  ref->StartSummary();
  TSummaryTask* task = ref->SummaryTask();
  ASSERT_TRUE(task);
  std::vector<double> progress;
  int ready = 0;
  QObject::connect(task, &TSummaryTask::progress, [&](double f) { progress.push_back(f); });
  QObject::connect(task, &TSummaryTask::ready, [&] { ++ready; });
  EXPECT_FALSE(ref->Summary());  // handed over on the window's thread only
  ASSERT_TRUE(WaitForSummary(*ref));
  EXPECT_EQ(ready, 1);
  ASSERT_FALSE(progress.empty());
  EXPECT_TRUE(std::is_sorted(progress.begin(), progress.end()));
  EXPECT_EQ(progress.back(), 1.0);
  EXPECT_EQ(task->Progress(), 1.0);
  const std::unique_ptr<const TCodeSummary> plain = BuildCodeSummary(*ref->Recording);
  for (int ch = 1; ch <= 4; ++ch) {
    const TChannelSummary* got = ref->Summary()->Channel(*ref->Recording, ch);
    ASSERT_EQ(got != nullptr, ch <= 2) << ch;
    if (!got) continue;
    const TChannelSummary* want = plain->Channel(*ref->Recording, ch);
    ASSERT_EQ(got->Levels().size(), want->Levels().size());
    for (size_t l = 0; l < got->Levels().size(); ++l) {
      EXPECT_EQ(got->Levels()[l].Lo, want->Levels()[l].Lo);
      EXPECT_EQ(got->Levels()[l].Hi, want->Levels()[l].Hi);
    }
  }
  // A second start keeps the build there is.
  ref->StartSummary();
  EXPECT_EQ(ref->SummaryTask(), task);
}

// A short recording is read on every frame: no build is started.
TEST_F(RefHolderTest, AShortRecordingHasNoSummary) {
  auto ref = Open(FDir.Write(QStringLiteral("short.wfm"), TwoChannels(499999)));
  ref->StartSummary();
  EXPECT_FALSE(ref->SummaryTask());
  EXPECT_FALSE(ref->Summary());
}

// A holder closed while its summary is built stops the build and waits for the worker, which then
// tells nothing; the reader it read goes only after.
TEST_F(RefHolderTest, AHolderClosedDuringTheBuildStopsIt) {
  const QString path = FDir.Write(QStringLiteral("closed.wfm"), TwoChannels(3000000));
  for (int round = 0; round < 3; ++round) {
    auto ref = Open(path);
    ref->StartSummary();
    int told = 0;
    QObject::connect(ref->SummaryTask(), &TSummaryTask::ready, [&] { ++told; });
    QObject::connect(ref->SummaryTask(), &TSummaryTask::progress, [&] { ++told; });
    if (round > 0) QThread::msleep(round * 3);
    delete ref->tab.data();
    ref.reset();
    QApplication::processEvents();
    EXPECT_EQ(told, 0) << round;
  }
}

}  // namespace
