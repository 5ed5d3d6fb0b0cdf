// The measurements panel beside four channels in a window of the usual size: every value keeps its
// unit on its line, and the panel is as wide as its table needs.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QHeaderView>
#include <QSlider>
#include <QStyle>
#include <QTableWidget>

#include "AppTestSupport.h"
#include "app/MeasureViews.h"
#include "testkit/Ds1000zWriter.h"
#include "view/MeasurePanel.h"

namespace {

// Four channels whose values run from millivolts to tens of volts, negative and positive.
QByteArray FourChannels() {
  TDs1000zFields z;
  const float scales[4] = {0.2f, 2.0f, 0.05f, 10.0f};
  for (int i = 0; i < 4; ++i)
    z.ch[i] = {.enabled = true, .probe = 6, .scaleVolts = scales[i], .posVolts = -scales[i]};
  const uint32_t n = 6000;
  std::array<std::vector<uint8_t>, 4> codes;
  for (int c = 0; c < 4; ++c) {
    codes[c].resize(n);
    for (uint32_t j = 0; j < n; ++j) codes[c][j] = uint8_t((j / (40 + 10 * c)) % 2 ? 30 + c : 190 - c);
  }
  return BuildDs1000z(z, codes, n);
}

class MeasurePanelWidthTest : public ::testing::Test, public TWindowFixture {};

TEST_F(MeasurePanelWidthTest, EachValueStaysOnOneLineAndThePanelShowsEveryColumn) {
  const QString path = Dir.Write(QStringLiteral("four.wfm"), FourChannels());
  TfmMain& w = Start();
  w.MeasureViews().itmMeasurements->trigger();
  w.OpenRigolFiles({path});
  for (int i = 0; i < 4; ++i) QApplication::processEvents();
  TMeasurePanel* panel = w.MeasureViews().pnlMeasurements;
  ASSERT_NE(panel, nullptr);
  QTableWidget* table = panel->Table();
  ASSERT_EQ(table->columnCount(), 4);
  ASSERT_GT(table->rowCount(), 5);
  const QFontMetrics fm(table->font());
  // The room a cell leaves its text: the style's margin on either side.
  const int margin = 2 * (table->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, table) + 1);
  bool anyUnit = false;
  for (int c = 0; c < 4; ++c) {
    for (int r = 0; r < table->rowCount(); ++r) {
      const QString text = panel->CellText(r, c);
      SCOPED_TRACE(text.toStdString());
      anyUnit |= text.contains(QLatin1Char(' '));
      EXPECT_LE(fm.horizontalAdvance(text) + margin, table->columnWidth(c));
      EXPECT_LT(table->rowHeight(r), 2 * fm.lineSpacing()) << "row " << r;
    }
  }
  EXPECT_TRUE(anyUnit);
  // No column is cut off by the panel's edge.
  EXPECT_LE(table->horizontalHeader()->length(), table->viewport()->width());

  // Other values as the view changes, but the panel keeps its width, and the plot its own.
  QStringList before;
  for (int r = 0; r < table->rowCount(); ++r) before << panel->CellText(r, 0);
  const int width = panel->width();
  for (const int zoom : {3000, 700, 150}) {
    SCOPED_TRACE(zoom);
    w.sl->setValue(zoom);
    for (int i = 0; i < 4; ++i) QApplication::processEvents();
    EXPECT_EQ(panel->width(), width);
  }
  QStringList after;
  for (int r = 0; r < table->rowCount(); ++r) after << panel->CellText(r, 0);
  EXPECT_NE(after, before);
}

}  // namespace
