/*
 * Drives the main window through its real widgets for the tests: sets and reads the tool bar's
 * colours, clicks tabs, starts the window and probes captured pixels.
 */
#include "AppTestSupport.h"

#include <QCheckBox>
#include <QMouseEvent>
#include <QTabBar>

#include "widgets/ColorBox.h"

TColorSet ShownColors(const TfmMain& w) {
  return {w.ceCh1Color->Selected(), w.ceCh2Color->Selected(), w.ceBkGnd->Selected(),
          w.CeGridLines->Selected(), w.chkGrid->isChecked()};
}

void SetShownColors(TfmMain& w, const TColorSet& c) {
  w.ceCh1Color->SetSelected(c.Ch1);
  w.ceCh2Color->SetSelected(c.Ch2);
  w.ceBkGnd->SetSelected(c.BkGnd);
  w.CeGridLines->SetSelected(c.Grid);
  // Unlike SetSelected, which raises no changed(), this emits toggled() when the state differs.
  w.chkGrid->setChecked(c.GridOn);
}

void ClickTab(TfmMain& w, int Idx) {
  QTabBar* bar = w.PageControl1->tabBar();
  const QPoint at = bar->tabRect(Idx).center();
  QMouseEvent press(QEvent::MouseButtonPress, at, bar->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                    Qt::NoModifier);
  QMouseEvent release(QEvent::MouseButtonRelease, at, bar->mapToGlobal(at), Qt::LeftButton, Qt::NoButton,
                      Qt::NoModifier);
  QApplication::sendEvent(bar, &press);
  QApplication::sendEvent(bar, &release);
}

TfmMain& TWindowFixture::Start() {
  // If W still holds a window, the new one is built before the old is destroyed; Exit() first
  // keeps them from overlapping.
  W = std::make_unique<TfmMain>(IniPath);
  W->show();
  QApplication::processEvents();
  return *W;
}

TColor PixelColor(const QImage& img, int x, int y) {
  const QRgb p = img.pixel(x, y);
  return RGB(qRed(p), qGreen(p), qBlue(p));
}

int CountIn(const QImage& img, QRect r, TColor c) {
  int n = 0;
  // QRect's bottom() and right() lie inside it, hence <=: QRect(0, 0, 2, 2) counts over four
  // pixels, an empty one over none.
  for (int y = r.top(); y <= r.bottom(); ++y)
    for (int x = r.left(); x <= r.right(); ++x) n += PixelColor(img, x, y) == c;
  return n;
}
