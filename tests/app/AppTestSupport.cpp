#include "AppTestSupport.h"

#include <QCheckBox>

#include "platform/ColorBox.h"

TColorSet ShownColors(const TfmMain& w) {
  return {w.ceCh1Color->Selected(), w.ceCh2Color->Selected(), w.ceBkGnd->Selected(),
          w.CeGridLines->Selected(), w.chkGrid->isChecked()};
}

void SetShownColors(TfmMain& w, const TColorSet& c) {
  w.ceCh1Color->SetSelected(c.Ch1);
  w.ceCh2Color->SetSelected(c.Ch2);
  w.ceBkGnd->SetSelected(c.BkGnd);
  w.CeGridLines->SetSelected(c.Grid);
  w.chkGrid->setChecked(c.GridOn);
}

TfmMain& TWindowFixture::Start() {
  W = std::make_unique<TfmMain>(IniPath);
  W->show();
  QApplication::processEvents();
  return *W;
}
