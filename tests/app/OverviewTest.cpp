// View › Overview in the real main window: off at first start and nothing written for it, the
// setting kept once changed, a bar on every page while on, and the bar moving the view.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QMouseEvent>
#include <QSlider>
#include <cmath>

#include "AppTestSupport.h"
#include "app/Navigation.h"
#include "app/Overview.h"
#include "platform/IniFile.h"
#include "testkit/WfmWriter.h"
#include "view/OverviewBar.h"
#include "view/RefHolder.h"

namespace {

// N samples of both channels at 1 MSa/s and 1 ms/div: a sine on channel 1, noise on channel 2.
QByteArray Recording(uint32_t n) {
  TWfmFields f;
  f.noDatapoints = n;
  f.ch2.written = 1;
  return BuildWfm(f, GenerateWave(TWaveKind::Sine, n, 7, 60), GenerateWave(TWaveKind::Noise, n, 1, 30));
}

class OverviewTest : public ::testing::Test, public TWindowFixture {
 protected:
  TRefHolder& Open(const QString& name, uint32_t n) {
    W->OpenRigolFile(Dir.Write(name, Recording(n)), true);
    Settle();
    return *W->OpenedFiles().back();
  }
  static void Settle() {
    for (int k = 0; k < 3; ++k) QApplication::processEvents();
  }
  static void Mouse(QWidget* target, QEvent::Type type, double x, Qt::MouseButton button,
                    Qt::MouseButtons held) {
    const QPointF at(x, 10);
    QMouseEvent ev(type, at, target->mapToGlobal(at), button, held, Qt::NoModifier);
    QApplication::sendEvent(target, &ev);
  }
};

TEST_F(OverviewTest, OffAtFirstStartAndTheFirstExitWritesWhatItAlwaysDid) {
  TfmMain& w = Start();
  EXPECT_FALSE(w.Overview().itmOverview->isChecked());
  EXPECT_EQ(w.Overview().itmOverview->shortcut().toString(QKeySequence::PortableText),
            QStringLiteral("Ctrl+Shift+O"));
  EXPECT_TRUE(w.View1->actions().contains(w.Overview().itmOverview));
  Exit();
  EXPECT_EQ(IniBytes(), kFirstExit);
  // Off, a page has no bar at all.
  Start();
  TRefHolder& h = Open(QStringLiteral("a.wfm"), 30000);
  EXPECT_EQ(TOverviewBar::Of(h), nullptr);
  EXPECT_EQ(h.tab->findChildren<TOverviewBar*>().size(), 0);
}

TEST_F(OverviewTest, TheSettingIsWrittenOnceChangedAndReadAtTheNextStart) {
  Start();
  W->Overview().itmOverview->trigger();
  Exit();
  EXPECT_EQ(IniBytes(), kFirstExit + Crlf("[Overview]\nShow=1\n\n"));
  TfmMain& again = Start();
  EXPECT_TRUE(again.Overview().itmOverview->isChecked());
  TRefHolder& h = Open(QStringLiteral("a.wfm"), 30000);
  EXPECT_NE(TOverviewBar::Of(h), nullptr) << "a page opened while on gets its bar";
  again.Overview().itmOverview->trigger();
  Exit();
  TMemIniFile ini(IniPath);
  EXPECT_FALSE(ini.ReadBool(QStringLiteral("Overview"), QStringLiteral("Show"), true));
}

TEST_F(OverviewTest, EveryPageHasABarAboveItsPlotWhileOnAndNoneWhileOff) {
  TfmMain& w = Start();
  TRefHolder& a = Open(QStringLiteral("a.wfm"), 30000);
  TRefHolder& b = Open(QStringLiteral("b.wfm"), 120000);
  const int plotHeight = b.Scrollbox->height();
  w.Overview().itmOverview->trigger();
  Settle();
  for (TRefHolder* h : {&a, &b}) {
    TOverviewBar* bar = TOverviewBar::Of(*h);
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(h->tab->findChildren<TOverviewBar*>().size(), 1);
  }
  TOverviewBar* bar = TOverviewBar::Of(b);
  // Above the plot, its envelope exactly over the plot's columns.
  EXPECT_EQ(bar->height(), TOverviewBar::kHeight);
  EXPECT_EQ(b.Scrollbox->height(), plotHeight - TOverviewBar::kHeight);
  EXPECT_LE(bar->geometry().bottom(), b.Scrollbox->geometry().top());
  EXPECT_EQ(bar->EnvelopeLeft(), b.Scrollbox->x());
  EXPECT_EQ(bar->EnvelopeWidth(), b.Scrollbox->ClientWidth());
  // The strip keeps its rows beside the plot's: both lie below the bar.
  EXPECT_EQ(b.pnlLeft->y(), b.Scrollbox->y());
  w.Overview().itmOverview->trigger();
  Settle();
  EXPECT_EQ(TOverviewBar::Of(a), nullptr);
  EXPECT_EQ(TOverviewBar::Of(b), nullptr);
  EXPECT_EQ(b.Scrollbox->height(), plotHeight);
}

TEST_F(OverviewTest, TheBarShowsTheEnvelopeAndMarksThePartShown) {
  TfmMain& w = Start();
  w.Overview().itmOverview->trigger();
  TRefHolder& h = Open(QStringLiteral("a.wfm"), 1048576);
  TOverviewBar* bar = TOverviewBar::Of(h);
  ASSERT_NE(bar, nullptr);
  const int32_t envelope = bar->EnvelopeWidth(), plot = h.PaintBox->Width();
  const int32_t view = h.Scrollbox->ClientWidth();
  h.Scrollbox->SetHorzPosition(plot / 2);
  TOverviewBar::TMark m = bar->Mark();
  EXPECT_EQ(m.First, int32_t(std::floor(double(h.Scrollbox->HorzPosition()) * envelope / plot)));
  EXPECT_EQ(m.Last, int32_t(std::ceil(double(h.Scrollbox->HorzPosition() + view) * envelope / plot)));
  // At fit the mark is the whole bar.
  w.Navigation().actZoomToFit->trigger();
  m = bar->Mark();
  EXPECT_EQ(m.First, 0);
  EXPECT_EQ(m.Last, envelope);
  // The picture: the background of the plot, and both channels' colours in the envelope.
  const QImage img = bar->grab().toImage();
  const QRect area(bar->EnvelopeLeft(), 0, envelope, bar->height());
  EXPECT_GT(CountIn(img, area, kProgramSet.BkGnd), 0);
  EXPECT_GT(CountIn(img, area, kProgramSet.Ch1), envelope / 2);
  EXPECT_GT(CountIn(img, area, kProgramSet.Ch2), envelope / 2);
}

TEST_F(OverviewTest, AClickCentresTheViewThereAndADragMovesIt) {
  TfmMain& w = Start();
  w.Overview().itmOverview->trigger();
  TRefHolder& h = Open(QStringLiteral("a.wfm"), 1048576);
  TOverviewBar* bar = TOverviewBar::Of(h);
  ASSERT_NE(bar, nullptr);
  w.sl->setValue(100);
  const int32_t envelope = bar->EnvelopeWidth(), left = bar->EnvelopeLeft();
  const long double plot = h.PaintBox->Width(), view = h.Scrollbox->ClientWidth();
  auto centredAt = [&](long double x) {
    return static_cast<int32_t>(std::llround(x * plot / envelope - view / 2));
  };
  h.Scrollbox->SetHorzPosition(0);
  // A click away from the mark: the place under it comes to the view's centre.
  Mouse(bar, QEvent::MouseButtonPress, left + 700, Qt::LeftButton, Qt::LeftButton);
  Mouse(bar, QEvent::MouseButtonRelease, left + 700, Qt::LeftButton, Qt::NoButton);
  EXPECT_EQ(h.Scrollbox->HorzPosition(), centredAt(700));
  EXPECT_EQ(w.sl->value(), 100) << "moving never zooms";
  // Grabbing the mark away from its centre and dragging: the view follows the pointer, the mark
  // keeps its place under it.
  const TOverviewBar::TMark m = bar->Mark();
  const double centre = (m.First + m.Last) / 2.0, grab = centre + 3;
  Mouse(bar, QEvent::MouseButtonPress, left + grab, Qt::LeftButton, Qt::LeftButton);
  EXPECT_EQ(h.Scrollbox->HorzPosition(), centredAt(700)) << "a grab alone moves nothing";
  Mouse(bar, QEvent::MouseMove, left + grab - 250, Qt::NoButton, Qt::LeftButton);
  EXPECT_EQ(h.Scrollbox->HorzPosition(), centredAt(centre - 250));
  Mouse(bar, QEvent::MouseMove, left + grab + 100, Qt::NoButton, Qt::LeftButton);
  EXPECT_EQ(h.Scrollbox->HorzPosition(), centredAt(centre + 100));
  Mouse(bar, QEvent::MouseButtonRelease, left + grab + 100, Qt::LeftButton, Qt::NoButton);
  // Past the end the view stops at the plot's end; after the release the pointer moves nothing.
  Mouse(bar, QEvent::MouseButtonPress, left + envelope - 1, Qt::LeftButton, Qt::LeftButton);
  EXPECT_EQ(h.Scrollbox->HorzPosition(), h.Scrollbox->HorzMaxPosition());
  Mouse(bar, QEvent::MouseButtonRelease, left + envelope - 1, Qt::LeftButton, Qt::NoButton);
  Mouse(bar, QEvent::MouseMove, left + 10, Qt::NoButton, Qt::NoButton);
  EXPECT_EQ(h.Scrollbox->HorzPosition(), h.Scrollbox->HorzMaxPosition());
  // Over the strip's panel a press does nothing.
  Mouse(bar, QEvent::MouseButtonPress, left / 2, Qt::LeftButton, Qt::LeftButton);
  EXPECT_EQ(h.Scrollbox->HorzPosition(), h.Scrollbox->HorzMaxPosition());
}

}  // namespace
