// A first session with Kurvix, as a new user would have it, driven through the real window: no
// settings file yet, the real recordings opened, the wheel over the plot, the scroll bar, tab
// switches by click, every colour preset, the user colours saved, every export in both picture
// formats, every tab closed, exit; then a second start that finds the colours again.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QMouseEvent>
#include <QScrollBar>
#include <QSlider>
#include <QTabBar>
#include <QWheelEvent>

#include "AppTestSupport.h"
#include "view/RefHolder.h"
#include "widgets/ColorBox.h"

namespace {

void WheelOver(QWidget* target, int angleY) {
  const QPointF pos(target->width() / 2.0, target->height() / 2.0);
  QWheelEvent ev(pos, target->mapToGlobal(pos), QPoint(), QPoint(0, angleY), Qt::NoButton, Qt::NoModifier,
                 Qt::NoScrollPhase, false);
  QApplication::sendEvent(target, &ev);
  QApplication::processEvents();
}

class TourTest : public ::testing::Test, public TWindowFixture {};

}  // namespace

TEST_F(TourTest, AFirstSessionAndASecondStart) {
  SKIP_WITHOUT_SHARED_DATA();
  // The recordings are copied: exports land beside them.
  const QStringList names = {QStringLiteral("DS1000E-A.wfm"), QStringLiteral("DS1102D-A.wfm"),
                             QStringLiteral("DS1102E-B.wfm"), QStringLiteral("DS1102E-D.wfm"),
                             QStringLiteral("DS1102E-G.wfm")};
  QStringList paths;
  for (const QString& n : names) {
    const QByteArray bytes = ReadAll(SharedData(n));
    ASSERT_FALSE(bytes.isEmpty()) << "missing real recording " << n.toStdString();
    paths << Dir.Write(n, bytes);
  }
  ASSERT_FALSE(QFile::exists(IniPath));

  TfmMain& w = Start();
  EXPECT_EQ(w.windowTitle().toStdString(), "Kurvix V2.01.00");
  Shown.OpenAnswer = paths;
  w.actFileOpenMultipleExecute();
  QApplication::processEvents();
  ASSERT_TRUE(Shown.Messages.isEmpty()) << Shown.Messages.join(QLatin1Char('|')).toStdString();
  ASSERT_EQ(w.PageControl1->count(), 5);
  ASSERT_EQ(w.OpenedFiles().size(), 5u);
  EXPECT_EQ(w.PageControl1->currentIndex(), 4);

  // The wheel over the plot: two notches towards the user (a negative angle), one away.
  TRefHolder& last = *w.OpenedFiles()[4];
  const int width100 = last.PaintBox->Width();
  WheelOver(last.PaintBox, -120);
  WheelOver(last.PaintBox, -120);
  EXPECT_EQ(w.sl->value(), 121);
  WheelOver(last.PaintBox, 120);
  EXPECT_EQ(w.sl->value(), 109);
  EXPECT_GT(last.PaintBox->Width(), width100);
  // Over the strip nothing zooms.
  WheelOver(last.pbVoltage, 120);
  EXPECT_EQ(w.sl->value(), 109);

  // Scroll to the end and back by the scroll bar.
  QScrollBar* bar = last.Scrollbox->HorzScrollBar();
  bar->setValue(bar->maximum());
  QApplication::processEvents();
  EXPECT_EQ(last.Scrollbox->HorzPosition(), last.Scrollbox->HorzMaxPosition());
  bar->setValue(0);
  QApplication::processEvents();
  EXPECT_EQ(last.Scrollbox->HorzPosition(), 0);

  // Tab switches by click keep each tab's zoom.
  ClickTab(w, 0);
  QApplication::processEvents();
  EXPECT_EQ(w.sl->value(), 100);
  EXPECT_EQ(w.ActiveFile(), w.OpenedFiles()[0]->Recording.get());
  ClickTab(w, 4);
  QApplication::processEvents();
  EXPECT_EQ(w.sl->value(), 109);
  EXPECT_EQ(w.ActiveFile(), last.Recording.get());

  // Every preset, then the user colours saved from the light one.
  w.Colors().actRigolStandardExecute();
  EXPECT_EQ(w.ceBkGnd->Selected(), 0x000000);
  EXPECT_EQ(w.CeGridLines->Selected(), 0x444444);
  w.Colors().actProgramStandardExecute();
  EXPECT_EQ(w.ceCh1Color->Selected(), 0x008080);
  w.Colors().actRigolInvertedExecute();
  EXPECT_EQ(w.ceBkGnd->Selected(), 0xFFFFFF);
  w.Colors().actSaveUserColorsExecute();
  QApplication::processEvents();

  // Every export: all CSVs, all pictures as PNG, then as JPEG.
  w.Exports().actExportAllCSVExecute();
  w.Exports().actExportAllJPGExecute();
  w.itmAsJPG->trigger();
  w.Exports().actExportAllJPGExecute();
  QApplication::processEvents();
  EXPECT_TRUE(Shown.Errors.isEmpty()) << Shown.Errors.join(QLatin1Char('|')).toStdString();
  for (const QString& p : paths) {
    const QString base = QFileInfo(p).path() + QLatin1Char('/') + QFileInfo(p).completeBaseName();
    SCOPED_TRACE(base.toStdString());
    EXPECT_GT(QFileInfo(base + QStringLiteral("_.csv")).size(), 0);
    EXPECT_EQ(QImageReader(base + QStringLiteral(".png")).format(), QByteArray("png"));
    EXPECT_EQ(QImageReader(base + QStringLiteral(".jpg")).format(), QByteArray("jpeg"));
  }

  // Close every tab; the commands that need one are disabled again.
  while (w.PageControl1->count() > 0) w.actFileCloseExecute();
  QApplication::processEvents();
  EXPECT_TRUE(w.OpenedFiles().empty());
  EXPECT_EQ(w.ActiveFile(), nullptr);
  EXPECT_FALSE(w.actFileClose->isEnabled());
  Exit();
  ASSERT_TRUE(QFile::exists(IniPath));

  // A second start: the light colours that were current come back, and so do the user colours.
  TfmMain& again = Start();
  EXPECT_EQ(again.ceBkGnd->Selected(), 0xFFFFFF);
  EXPECT_EQ(again.ceCh1Color->Selected(), 0xFF8B8B);
  again.Colors().actProgramStandardExecute();
  again.Colors().actLoaduserColorsExecute();
  EXPECT_EQ(again.ceCh1Color->Selected(), 0xFF8B8B);
  EXPECT_EQ(again.ceCh2Color->Selected(), 0x8A88F9);
  EXPECT_EQ(again.CeGridLines->Selected(), 0xBCBCBC);
  EXPECT_TRUE(Shown.Errors.isEmpty());
  Exit();
}
