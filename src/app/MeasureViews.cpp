/*
 * Keeps three checkable view switches in step with the ruler and cursors drawn over the plots, a
 * docked measurements panel and a pointer read-out in the status bar. Loading the settings or
 * changing a switch leads to Apply, which shows or hides the dock and then runs UpdateViews over
 * the open files. That pass connects the overlays' signals, so later scrolling, cursor moves and
 * pointer moves refresh the panel or the read-out without another full pass. FMeasureKey remembers
 * what the panel was last asked to show, so repeated signals do not measure the same range again.
 */
#include "MeasureViews.h"

#include <QAction>
#include <QBoxLayout>
#include <QDockWidget>
#include <QMenu>
#include <QMetaObject>
#include <QStatusBar>

#include "Actions.h"
#include "OpenedFiles.h"
#include "measure/MeasureText.h"
#include "measure/Measurements.h"
#include "measure/Voltage.h"
#include "picture/Readout.h"
#include "platform/Errors.h"
#include "platform/IniFile.h"
#include "view/MeasurePanel.h"
#include "view/PlotOverlay.h"
#include "view/RefHolder.h"
#include "view/ScrollBox.h"

namespace {

const QString kSection = QStringLiteral("View");
// The order is shared with FChanged and the item list in Save: index 0 is the time axis, 1 the
// cursors, 2 the measurements.
const QString kKeys[] = {QStringLiteral("TimeAxis"), QStringLiteral("Cursors"),
                         QStringLiteral("Measurements")};

}  // namespace

// Style is kept as a callback and asked on each UpdateViews pass, so the overlays get the colours
// and line width of that moment.
TMeasureViews::TMeasureViews(QWidget* Window, TOpenedFiles& Files, TPageControl* Pages, QMenu* View,
                             QStatusBar* Status, std::function<TPlotStyle()> Style)
    : FWindow(Window), FFiles(Files), FPages(Pages), FStatus(Status), FStyle(std::move(Style)) {
  MakeActions<TMeasureViews>(Window, *this, *this,
                             {{&TMeasureViews::itmTimeAxis,
                               {.Name = "itmTimeAxis",
                                .Caption = "Time Axis",
                                .Hint = "A time ruler along the bottom of the plot",
                                .Keys = {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_T)},
                                .Checkable = true},
                               &TMeasureViews::itmTimeAxisClick},
                              {&TMeasureViews::itmCursors,
                               {.Name = "itmCursors",
                                .Caption = "Cursors",
                                .Hint = "Two time cursors, A and B, with their read-out",
                                .Keys = {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_C)},
                                .Checkable = true},
                               &TMeasureViews::itmCursorsClick},
                              {&TMeasureViews::itmMeasurements,
                               {.Name = "itmMeasurements",
                                .Caption = "Measurements",
                                .Hint = "The measurements of the selected file",
                                .Keys = {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_M)},
                                .Checkable = true},
                               &TMeasureViews::itmMeasurementsClick}});
  View->addSeparator();
  View->addAction(itmTimeAxis);
  View->addAction(itmCursors);
  View->addAction(itmMeasurements);
}

// QAction::setChecked does not emit triggered, so Apply is called by hand, once, after all three
// states are in place.
void TMeasureViews::Load(const TMemIniFile& Ini) {
  itmTimeAxis->setChecked(Ini.ReadBool(kSection, kKeys[0], false));
  itmCursors->setChecked(Ini.ReadBool(kSection, kKeys[1], false));
  itmMeasurements->setChecked(Ini.ReadBool(kSection, kKeys[2], false));
  Apply();
}

// Writes just the switches marked in FChanged; a state that was merely loaded, or defaulted to
// false, adds nothing to the settings.
void TMeasureViews::Save(TMemIniFile& Ini) const {
  const QAction* items[] = {itmTimeAxis, itmCursors, itmMeasurements};
  for (size_t k = 0; k < 3; ++k)
    if (FChanged[k]) Ini.WriteBool(kSection, kKeys[k], items[k]->isChecked());
}

// Which must be 0 to 2, as in kKeys. The mark stays when a switch is turned back, so its final
// state is still saved.
void TMeasureViews::Switched(size_t Which) {
  FChanged[Which] = true;
  Apply();
}

// The dock is built the first time the measurements are switched on; after that it is only hidden
// and shown.
void TMeasureViews::Apply() {
  if (itmMeasurements->isChecked() && !dckMeasurements) {
    dckMeasurements = new QDockWidget(QStringLiteral("Measurements"), FWindow);
    dckMeasurements->setObjectName(QStringLiteral("dckMeasurements"));
    dckMeasurements->setFeatures(QDockWidget::NoDockWidgetFeatures);
    pnlMeasurements = new TMeasurePanel(dckMeasurements);
    dckMeasurements->setWidget(pnlMeasurements);
    // Beside the tabs, below the tool bar: a dock of the window would take its width from the tool
    // bar too, and cover the zoom.
    if (auto* pages = qobject_cast<QBoxLayout*>(FPages->parentWidget()->layout()))
      pages->addWidget(dckMeasurements);
  }
  if (dckMeasurements) dckMeasurements->setVisible(itmMeasurements->isChecked());
  // An empty key makes UpdatePanel measure again even if the range is unchanged, which a newly
  // made panel needs to get any content.
  FMeasureKey = {};
  UpdateViews();
}

// Runs UpdateViews from the event loop, after the caller's current change has finished.
void TMeasureViews::UpdateLater() {
  QMetaObject::invokeMethod(this, &TMeasureViews::UpdateViews, Qt::QueuedConnection);
}

// A page can exist before its holder has joined the list: with three pages, two holders and index
// 2 this gives null instead of reaching past the end.
TRefHolder* TMeasureViews::SelectedRef() const {
  return FPages->count() > 0 && FPages->currentIndex() < int(FFiles.size()) ? FFiles.ActiveRef() : nullptr;
}

void TMeasureViews::UpdateViews() {
  const bool any = itmTimeAxis->isChecked() || itmCursors->isChecked() || itmMeasurements->isChecked();
  for (const std::unique_ptr<TRefHolder>& ref : FFiles) {
    if (!ref->Scrollbox) continue;
    // No overlay exists until a view needs one: with all three off, the window is what it was.
    if (!any && !ref->Scrollbox->findChild<TPlotOverlay*>()) continue;
    TPlotOverlay* overlay = TPlotOverlay::Of(*ref);
    if (!overlay) continue;
    // This pass runs again and again over the same overlays; without UniqueConnection each run
    // would add another call per signal. It works with member functions, not with lambdas.
    connect(overlay, &TPlotOverlay::viewChanged, this, &TMeasureViews::UpdatePanel, Qt::UniqueConnection);
    connect(overlay, &TPlotOverlay::cursorsMoved, this, &TMeasureViews::UpdatePanel, Qt::UniqueConnection);
    connect(overlay, &TPlotOverlay::pointerMoved, this, &TMeasureViews::PlotPointerMoved,
            Qt::UniqueConnection);
    connect(overlay, &TPlotOverlay::pointerLeft, this, &TMeasureViews::UpdatePointerReadout,
            Qt::UniqueConnection);
    connect(overlay, &TPlotOverlay::viewChanged, this, &TMeasureViews::UpdatePointerReadout,
            Qt::UniqueConnection);
    const TPlotStyle style = FStyle();
    overlay->SetBackground(style.Colors.BkGnd);
    overlay->SetTraceLineWidth(style.LineWidth);
    overlay->SetShowRuler(itmTimeAxis->isChecked());
    overlay->SetShowCursors(itmCursors->isChecked());
  }
  UpdatePanel();
  UpdatePointerReadout();
}

void TMeasureViews::UpdatePanel() {
  if (!pnlMeasurements || !itmMeasurements->isChecked()) return;
  TRefHolder* ref = SelectedRef();
  if (!ref || !ref->Recording || !ref->Scrollbox) {
    // Forgetting the key along with the content lets the same file and range be measured again
    // when they return.
    FMeasureKey = {};
    pnlMeasurements->Clear();
    return;
  }
  TPlotOverlay* overlay = TPlotOverlay::Of(*ref);
  const bool between = itmCursors->isChecked() && ref->CursorA && ref->CursorB;
  TSampleRange range;
  if (between) {
    const double a = std::min(*ref->CursorA, *ref->CursorB), b = std::max(*ref->CursorA, *ref->CursorB);
    // Last is one past the end: cursors at 25.2 and 10.7 give 10 to 26, samples 10 through 25. Two
    // cursors on one sample still leave a range of one.
    range = {static_cast<uint32_t>(a), static_cast<uint32_t>(b) + 1};
  } else if (overlay) {
    range = overlay->VisibleSamples();
  }
  // The between flag belongs to the key because the same sample numbers can come from the cursors
  // or the visible part, and the caption differs.
  const TMeasureKey key{ref, range.First, range.Last, between};
  if (key == FMeasureKey) return;
  // Stored before measuring, so a recording that throws is not tried again on every signal for the
  // same range.
  FMeasureKey = key;
  const QString source = between ? QStringLiteral("Between cursors") : QStringLiteral("Visible part");
  try {
    const TSampleRange measured = SignalRange(*ref->Recording, range);
    QString times;
    // Last - 1 is the final sample only when the range holds at least one.
    if (!measured.Empty()) {
      const TSampleClock clock(*ref->Recording);
      times = EngValue(clock.TimeOf(measured.First), QStringLiteral("s")) + QStringLiteral(" … ") +
              EngValue(clock.TimeOf(measured.Last - 1), QStringLiteral("s"));
    }
    pnlMeasurements->ShowMeasurements(source, times, MeasureRecording(*ref->Recording, range));
  } catch (const Exception& e) {
    // A recording that cannot be measured says why in the panel instead of a box on every scroll.
    pnlMeasurements->Clear();
    pnlMeasurements->ShowMeasurements(source + QStringLiteral(": ") + e.Message(), QString(), {});
  }
}

void TMeasureViews::PlotPointerMoved(int32_t LogicalX) {
  if (!itmTimeAxis->isChecked() && !itmCursors->isChecked()) return;
  TRefHolder* ref = SelectedRef();
  if (!ref || !ref->Recording || !ref->PaintBox || ref->PaintBox->UnzoomedWidth() == 0) return;
  try {
    // The text is kept so that UpdatePointerReadout can later tell this message from others in the
    // status bar.
    FPointerReadout = PointerReadout(*ref->Recording, ref->PaintBox->Width(), LogicalX, ref->Summary());
    FStatus->showMessage(FPointerReadout);
  } catch (const Exception&) {
    // No read-out for a recording whose time base cannot be worked out.
  }
}

// Also runs when the view changes: a pointer at rest may then be over another sample, so the
// read-out is worked out anew from its position.
void TMeasureViews::UpdatePointerReadout() {
  const bool on = itmTimeAxis->isChecked() || itmCursors->isChecked();
  TRefHolder* ref = on ? SelectedRef() : nullptr;
  TPlotOverlay* overlay =
      ref && ref->Scrollbox ? ref->Scrollbox->findChild<TPlotOverlay*>(QString(), Qt::FindDirectChildrenOnly)
                            : nullptr;
  if (const std::optional<int32_t> x = overlay ? overlay->PointerLogicalX() : std::nullopt)
    return PlotPointerMoved(*x);
  // Nothing under the pointer (any more): a read-out still shown would name a place or a file that
  // is not there. A hint shown since then is left alone.
  if (!FPointerReadout.isEmpty() && FStatus->currentMessage() == FPointerReadout) FStatus->clearMessage();
  FPointerReadout.clear();
}
