#pragma once
// Moving around the recordings: the zoom the slider applies to the selected tab's plot, the wheel
// (a tenth per notch; with Ctrl around the pointer; sideways, or with Shift, it scrolls), Zoom In
// and Out, Zoom to Fit and Actual Size, the scroll keys of the plot and the tabs, Next and Previous
// Tab, and the zoom percentage beside the slider. Everything that zooms ends in setting the slider,
// whose change applies the zoom; below the slider's range (down to the whole recording in the view,
// view/Navigate.h) the slider rests at its left end and the percentage shows the zoom itself.
#include <QObject>
#include <cstdint>
#include <memory>

#include "view/Navigate.h"

class QAction;
class QEvent;
class QLabel;
class QMenu;
class QSlider;
class QWidget;
class TOpenedFiles;
class TPageControl;
class TRefHolder;
class TScrollBox;
class QWheelEvent;

class TNavigation : public QObject {
 public:
  // Window is the one whose plots the wheel zooms; its actions go into View; the percentage stands
  // right of Zoom on its bar. The keys reach it from Pages before the tab bar's own handling.
  TNavigation(QWidget* Window, TOpenedFiles& Files, TPageControl* Pages, QSlider* Zoom, QMenu* View);
  ~TNavigation() override;

  QAction* actZoomIn = nullptr;
  QAction* actZoomOut = nullptr;
  QAction* actZoomToFit = nullptr;
  QAction* actActualSize = nullptr;
  QAction* actNextTab = nullptr;
  QAction* actPreviousTab = nullptr;
  QLabel* lblZoom = nullptr;

  // The slider's position as the active tab's zoom: the plot's width, the scroll range and the
  // tab's zoom position. False when no file is active or the tab has no plot: nothing changed.
  bool ApplyZoom();
  // The wheel over the program's windows: over a plot of this window it zooms a tenth per notch
  // and is consumed, over a voltage strip it is consumed, elsewhere it goes on. True when consumed.
  bool WheelMessage(QObject* Target, QEvent* Event);
  // Sets the slider to Position and, when that changes the active tab's plot width, scrolls so that
  // the place shown at column PointerX of the tab's view stays there.
  void ZoomAround(int32_t Position, int32_t PointerX);
  // Notches of the wheel's zoom (positive: turned away from the user, zooming out), each around
  // PointerX; a negative PointerX is the view's centre.
  void WheelZoomAround(int Notches, int32_t PointerX);
  // The same for any zoom: the active tab takes it, the slider moves to where it rests.
  void ZoomAround(const TZoomState& Zoom, int32_t PointerX);
  // The active tab's zoom: its own while it is below the slider or at fit, else the slider's.
  TZoomState Zoom() const;
  // The whole recording exactly in the view (FitZoom), scrolled to its start; back to zoom 100
  // around the view's centre.
  void ZoomToFit();
  void ActualSize();
  // Scrolls the plot under Target (a plot of this window or its scroll bar) by a sideways turn of
  // the wheel or a touchpad, or a turn with Shift. False, and nothing done, for any other turn.
  bool WheelScroll(TScrollBox& Scroll, const QWheelEvent& Wheel);
  // The navigation keys of the plot and the tabs: arrows, pages, ends, plus and minus. True when
  // Key was one of them and a tab is open.
  bool NavigateKey(int Key, Qt::KeyboardModifiers Modifiers);

 private:
  void ZoomIn() { WheelZoomAround(-1, -1); }
  void ZoomOut() { WheelZoomAround(1, -1); }
  void NextTab();
  void PreviousTab();
  // Zoom as the active tab's, without keeping a place: the slider to its resting position, which
  // applies it, or applied here when the slider is there already.
  void SetZoom(const TZoomState& Zoom);
  // The percentage beside the slider: its position, or the zoom the selected plot shows while it is
  // below the slider or at fit.
  void ShowZoom();
  // A plot at fit or below the slider keeps that zoom when its view changes width.
  void FollowViewWidth(TScrollBox* Scroll);
  TRefHolder* ActiveHolder() const;

  QWidget* FWindow;
  TOpenedFiles& FFiles;
  TPageControl* FPages;
  QSlider* FZoom;
  std::unique_ptr<QObject> FKeys;
  std::unique_ptr<QObject> FWheelHook;
  std::unique_ptr<QObject> FResizeHook;
  // While the navigation sets the slider itself: the zoom its change applies.
  bool FApplying = false;
  TZoomState FPending;
  // Wheel units not yet making a whole notch (high-resolution wheels send parts of one).
  int FWheelRemainder = 0;
  // Parts of a pixel of sideways scrolling not yet made.
  double FScrollRemainder = 0;
};
