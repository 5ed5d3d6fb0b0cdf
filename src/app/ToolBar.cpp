#include "ToolBar.h"

#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QSlider>
#include <QStyleOptionSlider>
#include <QStylePainter>
#include <QToolButton>
#include <algorithm>

#include "ToolBarLayout.h"
#include "platform/IniFile.h"
#include "widgets/ColorBox.h"

namespace {

// The zoom track bar. Ticks every 10 over 10..4000 would lie half a pixel apart and merge into a
// bar; this one draws every tick that has room, and thins the rest to whole multiples.
class TTrackBar : public QSlider {
 public:
  using QSlider::QSlider;

 protected:
  void paintEvent(QPaintEvent*) override {
    QStylePainter p(this);
    QStyleOptionSlider opt;
    initStyleOption(&opt);
    opt.subControls = QStyle::SC_SliderGroove | QStyle::SC_SliderHandle;
    const QRect groove = style()->subControlRect(QStyle::CC_Slider, &opt, QStyle::SC_SliderGroove, this);
    const QRect handle = style()->subControlRect(QStyle::CC_Slider, &opt, QStyle::SC_SliderHandle, this);
    const int range = maximum() - minimum();
    const int span = groove.width() - handle.width();
    if (tickPosition() != NoTicks && tickInterval() > 0 && range > 0 && span > 0) {
      // Ticks at least 4 px apart: the interval times 1, 2, 5, 10, 20, 50...
      long long step = tickInterval();
      for (int i = 1; step * span < 4LL * range; ++i) {
        static constexpr int kNice[] = {1, 2, 5};
        long long mult = kNice[i % 3];
        for (int d = 0; d < i / 3; ++d) mult *= 10;
        step = tickInterval() * mult;
      }
      p.setPen(palette().color(QPalette::WindowText));
      const int y0 = handle.bottom() + 2, y1 = std::min(height() - 1, y0 + 3);
      auto tick = [&](int v) {
        const int x = groove.left() + handle.width() / 2 +
                      QStyle::sliderPositionFromValue(minimum(), maximum(), v, span);
        p.drawLine(x, y0, x, y1);
      };
      const long long first = (minimum() + step - 1) / step * step;
      tick(minimum());
      for (long long v = first; v < maximum(); v += step)
        if (v != minimum()) tick(static_cast<int>(v));
      tick(maximum());
    }
    p.drawComplexControl(QStyle::CC_Slider, opt);
  }
};

// The least widths of the controls that give up room on a narrow bar: a colour box still shows its
// colour and the start of its name, the slider still has room to move; and the room kept free right
// of the last control.
constexpr int kMinColorBoxWidth = 60;
constexpr int kMinZoomSliderWidth = 110;
constexpr int kToolBarMargin = 4;

const QString kKeys[] = {QStringLiteral("ceCh1Color"), QStringLiteral("ceCh2Color"),
                         QStringLiteral("ceBkGnd"), QStringLiteral("CeGridLines"), QStringLiteral("chkGrid")};

}  // namespace

TToolBar::TToolBar(QWidget* Parent, QAction* Open, QAction* Save) : QWidget(Parent) {
  setObjectName(QStringLiteral("pnlTop"));
  setFixedHeight(41);

  auto button = [this](const char* name, QAction* action, int x) {
    auto* b = new QToolButton(this);
    b->setObjectName(QString::fromLatin1(name));
    b->setDefaultAction(action);
    b->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    b->setIconSize(QSize(16, 16));
    b->setGeometry(x, 8, 25, 25);
    return b;
  };
  btnOpen = button("btnOpen", Open, 10);
  btnSave = button("btnSave", Save, 40);

  // Labels start where the form puts them and are centred on the height of the colour boxes, so
  // their text lines up with the boxes' whatever font stands in.
  auto label = [this](const char* name, const QString& caption, int x) {
    auto* l = new QLabel(caption, this);
    l->setObjectName(QString::fromLatin1(name));
    l->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    l->setGeometry(x, 10, l->sizeHint().width(), 22);
    return l;
  };
  auto colorBox = [this](const char* name, TColor color, int x, int width) {
    auto* c = new TColorBox(this);
    c->setObjectName(QString::fromLatin1(name));
    c->SetDefaultColorColor(color);
    c->SetSelected(color);
    c->setGeometry(x, 10, width, 22);
    return c;
  };
  Label1 = label("Label1", QStringLiteral("Ch1"), 79);
  ceCh1Color = colorBox("ceCh1Color", kProgramColors[0], 108, 100);
  Label2 = label("Label2", QStringLiteral("Ch2"), 224);
  ceCh2Color = colorBox("ceCh2Color", kProgramColors[1], 258, 100);
  Label3 = label("Label3", QStringLiteral("BkGnd"), 368);
  ceBkGnd = colorBox("ceBkGnd", kProgramColors[2], 412, 110);
  chkGrid = new QCheckBox(QStringLiteral("GridLines"), this);
  chkGrid->setObjectName(QStringLiteral("chkGrid"));
  // The form gives the check box 65 px, enough for its caption in the font it was drawn with. Where
  // the font standing in is wider, the box takes what its caption needs and the controls to its
  // right move over by as much, so no caption is cut.
  const int gridCaption = std::max(65, chkGrid->sizeHint().width());
  const int shift = std::max(0, 528 + gridCaption + 6 - 599);
  chkGrid->setGeometry(528, 12, gridCaption, 17);
  chkGrid->setChecked(true);
  CeGridLines = colorBox("CeGridLines", kProgramColors[3], 599 + shift, 93);
  Label4 = label("Label4", QStringLiteral("Zoom"), 709 + shift);

  sl = new TTrackBar(Qt::Horizontal, this);
  sl->setObjectName(QStringLiteral("sl"));
  sl->setGeometry(742 + shift, 4, 202, 32);
  sl->setRange(10, 4000);
  sl->setPageStep(10);
  sl->setSingleStep(1);
  sl->setTickPosition(QSlider::TicksBelow);
  sl->setTickInterval(10);
  sl->setValue(100);
}

TColorScheme TToolBar::Colors() const {
  return {ceCh1Color->Selected(), ceCh2Color->Selected(), ceBkGnd->Selected(), CeGridLines->Selected(),
          chkGrid->isChecked()};
}

void TToolBar::ShowColors(const TColorScheme& Scheme) {
  ceCh1Color->SetSelected(Scheme.Analog[0]);
  ceCh2Color->SetSelected(Scheme.Analog[1]);
  ceBkGnd->SetSelected(Scheme.BkGnd);
  CeGridLines->SetSelected(Scheme.GridLines);
  chkGrid->setChecked(Scheme.Grid);
}

void TToolBar::LoadColors(const TMemIniFile& Ini, const QString& Section, const TColorQuad& Defaults) {
  ShowColors(ReadColorScheme(Ini, Section, Defaults));
}

void TToolBar::SaveColors(TMemIniFile& Ini, const QString& Section) const {
  const TColorScheme c = Colors();
  Ini.WriteInteger(Section, kKeys[0], c.Analog[0]);
  Ini.WriteInteger(Section, kKeys[1], c.Analog[1]);
  Ini.WriteInteger(Section, kKeys[2], c.BkGnd);
  Ini.WriteInteger(Section, kKeys[3], c.GridLines);
  Ini.WriteBool(Section, kKeys[4], c.Grid);
}

void TToolBar::KeepInView() {
  new TToolBarLayout(this,
                     {{ceCh1Color, kMinColorBoxWidth},
                      {ceCh2Color, kMinColorBoxWidth},
                      {ceBkGnd, kMinColorBoxWidth},
                      {CeGridLines, kMinColorBoxWidth},
                      {sl, kMinZoomSliderWidth}},
                     kToolBarMargin);
}
