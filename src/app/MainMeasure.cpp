// The time axis, the cursors, the pointer read-out and the measurements panel: window wiring only.
// The views are units of their own (view/PlotOverlay, view/MeasurePanel, view/Readout); every number
// comes from measure/.
#include <QAction>
#include <QBoxLayout>
#include <QDockWidget>
#include <QMenu>
#include <QSlider>
#include <QStatusBar>

#include "Main.h"
#include "measure/MeasureText.h"
#include "measure/Measurements.h"
#include "measure/Voltage.h"
#include "widgets/ColorBox.h"
#include "platform/IniFile.h"
#include "platform/SysUtils.h"
#include "view/MeasurePanel.h"
#include "view/PlotOverlay.h"
#include "picture/Readout.h"
#include "view/RefHolder.h"
#include "view/ScrollBox.h"

namespace {

const QString kViewSection = QStringLiteral("View");

}  // namespace

void TfmMain::InitMeasure() {
  auto makeItem = [this](const QString& caption, const QString& name, QKeySequence key, const QString& hint) {
    auto* a = new QAction(caption, this);
    a->setObjectName(name);
    a->setCheckable(true);
    a->setShortcut(key);
    a->setStatusTip(hint);
    return a;
  };
  itmTimeAxis = makeItem(QStringLiteral("Time Axis"), QStringLiteral("itmTimeAxis"),
                         QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_T),
                         QStringLiteral("A time ruler along the bottom of the plot"));
  itmCursors = makeItem(QStringLiteral("Cursors"), QStringLiteral("itmCursors"),
                        QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_C),
                        QStringLiteral("Two time cursors, A and B, with their read-out"));
  itmMeasurements = makeItem(QStringLiteral("Measurements"), QStringLiteral("itmMeasurements"),
                             QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_M),
                             QStringLiteral("The measurements of the selected file"));
  View1->addSeparator();
  View1->addAction(itmTimeAxis);
  View1->addAction(itmCursors);
  View1->addAction(itmMeasurements);
  connect(itmTimeAxis, &QAction::triggered, this, &TfmMain::itmTimeAxisClick);
  connect(itmCursors, &QAction::triggered, this, &TfmMain::itmCursorsClick);
  connect(itmMeasurements, &QAction::triggered, this, &TfmMain::itmMeasurementsClick);

  // Pages come and go, the selection and the zoom change: the views follow once the change is
  // complete (a new holder joins the list of open files only after its page was added).
  auto later = [this] {
    QMetaObject::invokeMethod(this, &TfmMain::UpdateMeasureViews, Qt::QueuedConnection);
  };
  connect(PageControl1, &QTabWidget::currentChanged, this, later);
  connect(PageControl1, &TPageControl::pagesChanged, this, later);
  connect(sl, &QSlider::valueChanged, this, later);
  // The markers' colours follow the plot's background.
  connect(ceBkGnd, &TColorBox::changed, this, later);
  for (QAction* a : {actRigolStandard, actRigolInverted, actProgramStandard, actLoaduserColors})
    connect(a, &QAction::triggered, this, later);

  if (FIniFile) {
    itmTimeAxis->setChecked(FIniFile->ReadBool(kViewSection, QStringLiteral("TimeAxis"), false));
    itmCursors->setChecked(FIniFile->ReadBool(kViewSection, QStringLiteral("Cursors"), false));
    itmMeasurements->setChecked(FIniFile->ReadBool(kViewSection, QStringLiteral("Measurements"), false));
  }
  ApplyMeasureSwitches();
}

void TfmMain::itmTimeAxisClick() {
  FMeasureSwitchChanged[0] = true;
  ApplyMeasureSwitches();
}

void TfmMain::itmCursorsClick() {
  FMeasureSwitchChanged[1] = true;
  ApplyMeasureSwitches();
}

void TfmMain::itmMeasurementsClick() {
  FMeasureSwitchChanged[2] = true;
  ApplyMeasureSwitches();
}

void TfmMain::SaveMeasureSwitches() {
  // At exit, after the sections of the colours and the log, so a changed switch only adds its own.
  const std::pair<QAction*, QString> items[] = {{itmTimeAxis, QStringLiteral("TimeAxis")},
                                                {itmCursors, QStringLiteral("Cursors")},
                                                {itmMeasurements, QStringLiteral("Measurements")}};
  for (size_t k = 0; k < 3; ++k)
    if (FMeasureSwitchChanged[k] && items[k].first)
      FIniFile->WriteBool(kViewSection, items[k].second, items[k].first->isChecked());
}

void TfmMain::ApplyMeasureSwitches() {
  if (itmMeasurements->isChecked() && !dckMeasurements) {
    dckMeasurements = new QDockWidget(QStringLiteral("Measurements"), this);
    dckMeasurements->setObjectName(QStringLiteral("dckMeasurements"));
    dckMeasurements->setFeatures(QDockWidget::NoDockWidgetFeatures);
    pnlMeasurements = new TMeasurePanel(dckMeasurements);
    dckMeasurements->setWidget(pnlMeasurements);
    // Beside the tabs, below the tool bar: a dock of the window would take its width from the tool
    // bar too, and cover the zoom.
    if (auto* pages = qobject_cast<QBoxLayout*>(Panel1->layout())) pages->addWidget(dckMeasurements);
  }
  if (dckMeasurements) dckMeasurements->setVisible(itmMeasurements->isChecked());
  FMeasureKey = {};
  UpdateMeasureViews();
}

void TfmMain::UpdateMeasureViews() {
  const bool any = itmTimeAxis->isChecked() || itmCursors->isChecked() || itmMeasurements->isChecked();
  for (const std::unique_ptr<TRefHolder>& ref : FOpenedFiles) {
    if (!ref->Scrollbox) continue;
    // No overlay exists until a view needs one: with all three off, the window is what it was.
    if (!any && !ref->Scrollbox->findChild<TPlotOverlay*>()) continue;
    TPlotOverlay* overlay = TPlotOverlay::Of(*ref);
    if (!overlay) continue;
    connect(overlay, &TPlotOverlay::viewChanged, this, &TfmMain::UpdateMeasurePanel, Qt::UniqueConnection);
    connect(overlay, &TPlotOverlay::cursorsMoved, this, &TfmMain::UpdateMeasurePanel, Qt::UniqueConnection);
    connect(overlay, &TPlotOverlay::pointerMoved, this, &TfmMain::PlotPointerMoved, Qt::UniqueConnection);
    connect(overlay, &TPlotOverlay::pointerLeft, this, &TfmMain::UpdatePointerReadout, Qt::UniqueConnection);
    connect(overlay, &TPlotOverlay::viewChanged, this, &TfmMain::UpdatePointerReadout, Qt::UniqueConnection);
    overlay->SetBackground(ceBkGnd->Selected());
    overlay->SetTraceLineWidth(TraceLineWidth());
    overlay->SetShowRuler(itmTimeAxis->isChecked());
    overlay->SetShowCursors(itmCursors->isChecked());
  }
  UpdateMeasurePanel();
  UpdatePointerReadout();
}

void TfmMain::UpdateMeasurePanel() {
  if (!pnlMeasurements || !itmMeasurements->isChecked()) return;
  TRefHolder* ref = PageControl1->count() > 0 && PageControl1->currentIndex() < int(FOpenedFiles.size())
                        ? ActiveRef()
                        : nullptr;
  if (!ref || !ref->RigolFile || !ref->Scrollbox) {
    FMeasureKey = {};
    pnlMeasurements->Clear();
    return;
  }
  TPlotOverlay* overlay = TPlotOverlay::Of(*ref);
  const bool between = itmCursors->isChecked() && ref->CursorA && ref->CursorB;
  TSampleRange range;
  if (between) {
    const double a = std::min(*ref->CursorA, *ref->CursorB), b = std::max(*ref->CursorA, *ref->CursorB);
    range = {static_cast<uint32_t>(a), static_cast<uint32_t>(b) + 1};
  } else if (overlay) {
    range = overlay->VisibleSamples();
  }
  const TMeasureKey key{ref, range.First, range.Last, between};
  if (key == FMeasureKey) return;
  FMeasureKey = key;
  const QString source = between ? QStringLiteral("Between cursors") : QStringLiteral("Visible part");
  try {
    const TSampleRange measured = SignalRange(*ref->RigolFile, range);
    QString times;
    if (!measured.Empty()) {
      const TSampleClock clock(*ref->RigolFile);
      times = EngValue(clock.TimeOf(measured.First), QStringLiteral("s")) + QStringLiteral(" … ") +
              EngValue(clock.TimeOf(measured.Last - 1), QStringLiteral("s"));
    }
    pnlMeasurements->ShowMeasurements(source, times, MeasureRecording(*ref->RigolFile, range));
  } catch (const Exception& e) {
    // A recording that cannot be measured says why in the panel instead of a box on every scroll.
    pnlMeasurements->Clear();
    pnlMeasurements->ShowMeasurements(source + QStringLiteral(": ") + e.Message(), QString(), {});
  }
}

void TfmMain::PlotPointerMoved(int32_t LogicalX) {
  if (!itmTimeAxis->isChecked() && !itmCursors->isChecked()) return;
  if (PageControl1->count() == 0 || PageControl1->currentIndex() >= int(FOpenedFiles.size())) return;
  TRefHolder* ref = ActiveRef();
  if (!ref || !ref->RigolFile || !ref->PaintBox || ref->PaintBox->Tag() == 0) return;
  try {
    FPointerReadout = PointerReadout(*ref->RigolFile, ref->PaintBox->Width(), LogicalX);
    StatusBar->showMessage(FPointerReadout);
  } catch (const Exception&) {
    // No read-out for a recording whose time base cannot be worked out.
  }
}

void TfmMain::UpdatePointerReadout() {
  const bool on = itmTimeAxis->isChecked() || itmCursors->isChecked();
  TRefHolder* ref = on && PageControl1->count() > 0 && PageControl1->currentIndex() < int(FOpenedFiles.size())
                        ? ActiveRef()
                        : nullptr;
  TPlotOverlay* overlay =
      ref && ref->Scrollbox ? ref->Scrollbox->findChild<TPlotOverlay*>(QString(), Qt::FindDirectChildrenOnly)
                            : nullptr;
  if (const std::optional<int32_t> x = overlay ? overlay->PointerLogicalX() : std::nullopt)
    return PlotPointerMoved(*x);
  // Nothing under the pointer (any more): a read-out still shown would name a place or a file that
  // is not there. A hint shown since then is left alone.
  if (!FPointerReadout.isEmpty() && StatusText() == FPointerReadout) StatusBar->clearMessage();
  FPointerReadout.clear();
}
