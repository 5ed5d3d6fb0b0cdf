// The status line while a long recording's summary is built: a bar with the file's name and the
// percentage from the first step to the end, nothing for a short recording.
#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QProgressBar>

#include "AppTestSupport.h"
#include "app/SummaryStatus.h"
#include "testkit/WfmWriter.h"
#include "view/RefHolder.h"

namespace {

QByteArray Recording(uint32_t n) {
  TWfmFields f;
  f.noDatapoints = n;
  f.ch2.written = 1;
  return BuildWfm(f, GenerateWave(TWaveKind::Sine, n, 5, 60), GenerateWave(TWaveKind::Noise, n, 1, 30));
}

class SummaryStatusTest : public ::testing::Test, public TWindowFixture {
 protected:
  // Runs the events until Done holds or ten seconds have passed.
  template <typename F>
  static bool Wait(F Done) {
    QElapsedTimer t;
    t.start();
    while (!Done() && t.elapsed() < 10000) QApplication::processEvents(QEventLoop::AllEvents, 20);
    return Done();
  }
};

TEST_F(SummaryStatusTest, ALongRecordingsSummaryShowsItsProgressUntilItIsReady) {
  TfmMain& w = Start();
  QProgressBar* bar = w.SummaryStatus().pbSummary;
  QLabel* label = w.SummaryStatus().lblSummary;
  EXPECT_TRUE(bar->isHidden());
  // What the status line showed at each step the build told.
  std::vector<int> shown;
  QStringList texts;
  QObject::connect(&w.OpenedFiles(), &TOpenedFiles::summaryProgress, [&](const TRecording*, double f) {
    if (!bar->isHidden()) shown.push_back(bar->value());
    texts << label->text();
    EXPECT_EQ(bar->value(), static_cast<int>(f * 100));
  });
  w.OpenRigolFile(Dir.Write(QStringLiteral("long.wfm"), Recording(2000000)), true);
  TRefHolder& h = *w.OpenedFiles().back();
  ASSERT_NE(h.SummaryTask(), nullptr);
  ASSERT_TRUE(Wait([&] { return h.Summary() && bar->isHidden(); })) << "still shown at " << bar->value();
  ASSERT_FALSE(shown.empty());
  EXPECT_TRUE(std::is_sorted(shown.begin(), shown.end()));
  EXPECT_TRUE(texts.back().startsWith(QStringLiteral("Summarising long.wfm: ")))
      << texts.back().toStdString();
  EXPECT_TRUE(label->isHidden());

  // A short recording has no summary to build: nothing shows.
  w.OpenRigolFile(Dir.Write(QStringLiteral("short.wfm"), Recording(20000)), true);
  QApplication::processEvents();
  EXPECT_EQ(w.OpenedFiles().back()->SummaryTask(), nullptr);
  EXPECT_TRUE(bar->isHidden());
}

}  // namespace
