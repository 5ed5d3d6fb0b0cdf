// The colours of channels 3 and 4 in the window: apart from channels 1 and 2 and the background on
// every preset, picked from the View menu, and in the settings file only once picked.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QImage>
#include <QListWidget>
#include <QMenu>

#include "AppTestSupport.h"
#include "app/ChannelColors.h"
#include "testkit/CodesRecording.h"
#include "testkit/Ds1000zWriter.h"
#include "view/FFPBox.h"
#include "view/RefHolder.h"

namespace {

TEST(ChannelColorsTest, DefaultsStandApartOnEveryPreset) {
  TWindowFixture f;
  TfmMain& w = f.Start();
  const struct {
    const char* Name;
    QAction* Action;
  } presets[] = {{"Rigol Standard", w.actRigolStandard},
                 {"Rigol Inverted", w.actRigolInverted},
                 {"Program Standard", w.actProgramStandard}};
  for (const auto& p : presets) {
    SCOPED_TRACE(p.Name);
    p.Action->trigger();
    const TColorScheme c = w.Colors().ShownColors();
    for (const TColor other : {c.Analog[0], c.Analog[1], c.BkGnd, c.GridLines}) {
      EXPECT_NE(c.Analog[2], other);
      EXPECT_NE(c.Analog[3], other);
    }
    EXPECT_NE(c.Analog[2], c.Analog[3]);
  }
}

// A four-channel recording whose channel 3 runs flat near the screen's centre line and channel 4
// flat two divisions above: the pixels there take the picked colours.
TEST(ChannelColorsTest, PickedColoursDrawAndAreKeptOnlyOncePicked) {
  TWindowFixture f;
  TDs1000zFields z;
  for (int i = 0; i < 4; ++i) z.ch[i] = {.enabled = true, .probe = 6, .scaleVolts = 1.0f, .posVolts = 0.0f};
  const uint32_t n = 2000;
  const std::array<std::vector<uint8_t>, 4> codes = {
      std::vector<uint8_t>(n, 30), std::vector<uint8_t>(n, 200), std::vector<uint8_t>(n, 116),
      std::vector<uint8_t>(n, 163)};
  const QString path = f.Dir.Write(QStringLiteral("four.wfm"), BuildDs1000z(z, codes, n));

  TfmMain& w = f.Start();
  TChannelColors& colors = w.Colors().ChannelColors();
  EXPECT_TRUE(w.View1->actions().contains(colors.itmCh3Color));
  EXPECT_TRUE(w.View1->actions().contains(colors.itmCh4Color));
  w.OpenRigolFiles({path});
  TRefHolder& ref = *w.OpenedFiles().back();
  auto rowOfColour = [&](TColor c) {
    QApplication::processEvents();
    const QImage img = ref.PaintBox->grab().toImage();
    // The middle of the plot, which ends short of the view.
    for (int y = 0; y < img.height(); ++y)
      if (PixelColor(img, ref.PaintBox->Width() / 2, y) == c) return y;
    return -1;
  };
  const TColorScheme before = w.Colors().ShownColors();
  const int rowCh3 = rowOfColour(before.Analog[2]), rowCh4 = rowOfColour(before.Analog[3]);
  EXPECT_GT(rowCh3, 0);
  EXPECT_GT(rowCh4, 0);
  EXPECT_LT(rowCh4, rowCh3);  // channel 4 above channel 3

  colors.PickColor = [](TColor) { return std::optional<TColor>(0x123456); };
  colors.itmCh3Color->trigger();
  colors.PickColor = [](TColor) { return std::optional<TColor>(); };  // cancelled: nothing changes
  colors.itmCh4Color->trigger();
  EXPECT_EQ(w.Colors().ShownColors().Analog[2], 0x123456);
  EXPECT_EQ(w.Colors().ShownColors().Analog[3], before.Analog[3]);
  EXPECT_EQ(rowOfColour(0x123456), rowCh3);
  f.Exit();
  const QByteArray recent = "[Recent]\r\nFile1=" + path.toUtf8() + "\r\n\r\n";
  const QByteArray picked = Crlf(
      "[Colors]\nceCh1Color=32896\nceCh2Color=8421376\nceBkGnd=0\nCeGridLines=12632256\nchkGrid=1\n"
      "ceCh3Color=1193046\n\n[General]\nViewMessageLog=1\n\n");
  EXPECT_EQ(f.IniBytes().toStdString(), (picked + recent).toStdString());

  // Back at the next start; the defaults forget it, and the file with it.
  TfmMain& again = f.Start();
  EXPECT_EQ(again.Colors().ShownColors().Analog[2], 0x123456);
  again.Colors().ChannelColors().itmDefaultCh34Colors->trigger();
  EXPECT_EQ(again.Colors().ShownColors().Analog[2], before.Analog[2]);
  f.Exit();
  EXPECT_EQ(f.IniBytes().toStdString(), (kFirstExit + recent).toStdString());
}

// A recording of eight analog channels opens in the window: each channel drawn in its own colour,
// each one's extremes in the log, and at exit the settings hold the keys they always held.
TEST(ChannelColorsTest, EightChannelsOpenInTheWindowEachInItsColour) {
  AddCodesFamily();
  TWindowFixture f;
  TCodesSetup s;
  s.Headed = true;
  s.Channels = 8;
  s.Samples = 3000;
  s.Lanes = 8;
  s.Recorded.fill(true);
  const QString path = f.Dir.Path(QStringLiteral("eight.bin"));
  // Flat, a division apart: channel 1 lowest, channel 8 highest.
  WriteCodesFile(path, s, [](int ch, uint32_t) { return uint8_t(30 + 24 * (ch - 1)); });
  TfmMain& w = f.Start();
  w.OpenRigolFiles({path});
  ASSERT_EQ(w.OpenedFiles().size(), size_t(1));
  TRefHolder& ref = *w.OpenedFiles().back();
  QApplication::processEvents();
  const QImage img = ref.PaintBox->grab().toImage();
  const TColorScheme colors = w.Colors().ShownColors();
  int previous = img.height();
  for (int ch = 1; ch <= 8; ++ch) {
    SCOPED_TRACE(ch);
    int row = -1;
    for (int y = 0; y < img.height() && row < 0; ++y)
      if (PixelColor(img, ref.PaintBox->Width() / 2, y) == colors.Trace(ch)) row = y;
    EXPECT_GT(row, 0);
    EXPECT_LT(row, previous);  // above the channel before
    previous = row;
    EXPECT_FALSE(
        w.lbLog->findItems(QStringLiteral("Ch%1: Min/Max (V): ").arg(ch), Qt::MatchStartsWith).isEmpty());
  }
  f.Exit();
  const QByteArray recent = "[Recent]\r\nFile1=" + path.toUtf8() + "\r\n\r\n";
  EXPECT_EQ(f.IniBytes().toStdString(), (kFirstExit + recent).toStdString());
}

}  // namespace
