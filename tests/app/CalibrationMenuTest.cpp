// View › DS1000Z Calibration in the real main window: it lists the calibrations the settings file
// keeps; the one chosen gives its volts to the open DS1000Z recordings (extremes the strip labels,
// measurements) and to those opened later, and leaves a DS1000E recording as it was; the choice is
// written only once changed and taken again at the next start.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QListWidget>
#include <QMenu>

#include "AppTestSupport.h"
#include "app/CalibrationMenu.h"
#include "app/MeasureViews.h"
#include "app/Overview.h"
#include "testkit/Ds1000zWriter.h"
#include "testkit/WfmWriter.h"
#include "view/MeasurePanel.h"
#include "view/OverviewBar.h"
#include "view/RefHolder.h"

namespace {

// Channel 1 of a DS1000Z recording at 1 V per division, no offset, a square between codes 30 and
// 190: by the family rule steps -95 and 79 (-3.8 V, 3.16 V); by "bench" (gain 1.5, zero -200)
// steps -155 and 85 (-6.2 V, 3.4 V).
QByteArray Ds1000zSquare() {
  TDs1000zFields z;
  z.ch[0] = {.enabled = true, .probe = 6, .scaleVolts = 1.0f, .posVolts = 0.0f};
  const uint32_t n = 6000;
  std::array<std::vector<uint8_t>, 4> codes;
  codes[0].resize(n);
  for (uint32_t j = 0; j < n; ++j) codes[0][j] = uint8_t((j / 50) % 2 ? 30 : 190);
  return BuildDs1000z(z, codes, n);
}

QByteArray Ds1000eSquare() {
  TWfmFields f;
  f.noDatapoints = 6000;
  return BuildWfm(f, GenerateWave(TWaveKind::Square, 6000, 20, 80), {});
}

const QByteArray kKept = Crlf(
    "[DS1000ZCalibration]\n"
    "bench.ch1=1.5;-200\n"
    "bench.ch2=1.1;-127.5\n"
    "lab.ch1=1.1;-127.55\n"
    "stray=1\n"
    "\n");

QStringList Captions(const QMenu* m) {
  QStringList out;
  for (const QAction* a : m->actions()) out << (a->isSeparator() ? QStringLiteral("-") : a->text());
  return out;
}

class CalibrationMenuTest : public ::testing::Test, public TWindowFixture {
 protected:
  TCalibrationMenu& Menu() const { return *W->findChild<TCalibrationMenu*>(); }
  TRefHolder& Open(const QString& path) {
    W->OpenRigolFile(path, true);
    Settle();
    return *W->OpenedFiles().back();
  }
  static void Settle() {
    for (int i = 0; i < 3; ++i) QApplication::processEvents();
  }
  void Choose(const QString& Name) {
    QAction* item = Menu().ItemOf(Name);
    ASSERT_NE(item, nullptr) << Name.toStdString();
    item->trigger();
    Settle();
  }
  // The panel's Min and Max of the selected tab's first channel.
  QStringList PanelMinMax() const {
    const TMeasurePanel* p = W->MeasureViews().pnlMeasurements;
    QStringList out;
    for (int r = 0; r < 12 && p; ++r)
      if (p->RowCaption(r) == QStringLiteral("Min") || p->RowCaption(r) == QStringLiteral("Max"))
        out << p->CellText(r, 0);
    return out;
  }
};

TEST_F(CalibrationMenuTest, ListsTheKeptCalibrationsWithNoneChecked) {
  WriteIni(kKept);
  Start();
  const TCalibrationMenu& m = Menu();
  EXPECT_EQ(W->View1->actions().last(), m.mnuCalibration->menuAction());
  EXPECT_EQ(m.mnuCalibration->title(), QStringLiteral("DS1000Z Calibration"));
  EXPECT_EQ(Captions(m.mnuCalibration), (QStringList{"None (family rule)", "-", "bench", "lab"}));
  EXPECT_TRUE(m.itmNone->isChecked());
  EXPECT_EQ(m.Selected(), QString());
  Exit();
  // Nothing chosen: no choice written.
  EXPECT_FALSE(IniBytes().contains("Selected")) << IniBytes().constData();
}

TEST_F(CalibrationMenuTest, WithoutCalibrationsOnlyNoneAndTheFirstExitTextUnchanged) {
  Start();
  EXPECT_EQ(Captions(Menu().mnuCalibration), QStringList{"None (family rule)"});
  Menu().itmNone->trigger();  // the choice in use again: no change
  Exit();
  EXPECT_EQ(IniBytes().toStdString(), kFirstExit.toStdString());
}

TEST_F(CalibrationMenuTest, ChoiceGivesDs1000zRecordingsItsVoltsIsKeptAndTakenAgain) {
  WriteIni(kKept);
  Start();
  W->MeasureViews().itmMeasurements->trigger();
  W->Overview().itmOverview->trigger();
  Settle();
  const QString zPath = Dir.Write(QStringLiteral("z.wfm"), Ds1000zSquare());
  TRefHolder& e = Open(Dir.Write(QStringLiteral("e.wfm"), Ds1000eSquare()));
  const double eMin = e.aMin[1], eMax = e.aMax[1];
  const QStringList ePanel = PanelMinMax();
  ASSERT_EQ(ePanel.size(), 2);
  TRefHolder& z = Open(zPath);
  EXPECT_DOUBLE_EQ(z.aMin[1], -3.8);
  EXPECT_DOUBLE_EQ(z.aMax[1], 3.16);
  auto bar = [](const TRefHolder& ref) { return TOverviewBar::Of(ref)->grab().toImage(); };
  const QImage eBar = bar(e), familyBar = bar(z);
  const QStringList familyPanel = PanelMinMax();
  EXPECT_EQ(familyPanel, (QStringList{QString::fromUtf8("−3.8 V"), QStringLiteral("3.16 V")}));

  Choose(QStringLiteral("bench"));
  EXPECT_TRUE(Menu().ItemOf(QStringLiteral("bench"))->isChecked());
  // The open DS1000Z recording: its extremes (the strip's labels) and the panel in the unit's volts.
  EXPECT_DOUBLE_EQ(z.aMin[1], -6.2);
  EXPECT_DOUBLE_EQ(z.aMax[1], 3.4);
  const QStringList benchPanel = PanelMinMax();
  EXPECT_EQ(benchPanel, (QStringList{QString::fromUtf8("−6.2 V"), QStringLiteral("3.4 V")}));
  // The overview's envelope follows the trace.
  EXPECT_NE(bar(z), familyBar);
  // The DS1000E recording keeps its volts.
  EXPECT_EQ(e.aMin[1], eMin);
  EXPECT_EQ(e.aMax[1], eMax);
  ClickTab(*W, 0);
  Settle();
  EXPECT_EQ(PanelMinMax(), ePanel);
  EXPECT_EQ(bar(e), eBar);
  // A DS1000Z recording opened later takes it too.
  EXPECT_DOUBLE_EQ(Open(zPath).aMax[1], 3.4);
  Exit();
  EXPECT_TRUE(IniBytes().contains("Selected=bench\r\n")) << IniBytes().constData();
  EXPECT_TRUE(IniBytes().contains("bench.ch1=1.5;-200\r\n"));

  // The next start uses the choice again; None takes the family rule back, and is kept.
  Start();
  EXPECT_TRUE(Menu().ItemOf(QStringLiteral("bench"))->isChecked());
  TRefHolder& again = Open(zPath);
  EXPECT_DOUBLE_EQ(again.aMax[1], 3.4);
  Choose(QString());
  EXPECT_DOUBLE_EQ(again.aMax[1], 3.16);
  EXPECT_DOUBLE_EQ(again.aMin[1], -3.8);
  Exit();
  EXPECT_TRUE(IniBytes().contains("Selected=\r\n")) << IniBytes().constData();
  Start();
  EXPECT_TRUE(Menu().itmNone->isChecked());
  EXPECT_DOUBLE_EQ(Open(zPath).aMax[1], 3.16);
}

TEST_F(CalibrationMenuTest, AKeptChoiceThatCannotBeUsedGivesTheFamilyRuleAndStaysAsItWas) {
  struct TCase {
    const char* Name;
    QByteArray Ini;
  };
  const TCase cases[] = {
      {"a value that is no gain and zero", Crlf("[DS1000ZCalibration]\nbench.ch1=9;NaN\nSelected=bench\n\n")},
      {"a name kept no more", Crlf("[DS1000ZCalibration]\nlab.ch1=1.1;-127.55\nSelected=bench\n\n")},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    WriteIni(c.Ini);
    Start();
    EXPECT_TRUE(Menu().itmNone->isChecked());
    // The log says why.
    EXPECT_FALSE(
        W->lbLog->findItems(QStringLiteral("DS1000Z calibration not used: "), Qt::MatchStartsWith).isEmpty());
    EXPECT_DOUBLE_EQ(Open(Dir.Write(QStringLiteral("z.wfm"), Ds1000zSquare())).aMax[1], 3.16);
    Exit();
    EXPECT_TRUE(IniBytes().contains("Selected=bench\r\n")) << IniBytes().constData();
  }
}

}  // namespace
