#pragma once
// Moving around the recordings: the zoom the slider applies to the selected tab's plot, the wheel
// (a tenth per notch; with Ctrl around the pointer), Zoom In and Out, Zoom to Fit and Actual Size,
// the scroll keys of the plot and the tabs, Next and Previous Tab, and the zoom percentage beside
// the slider. Everything that zooms ends in setting the slider, whose change applies the zoom.
#include <QObject>
#include <cstdint>
#include <memory>

class QAction;
class QEvent;
class QLabel;
class QMenu;
class QSlider;
class QWidget;
class TOpenedFiles;
class TPageControl;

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
  // The whole recording in the view (at least zoom 10), scrolled to its start; back to zoom 100
  // around the view's centre.
  void ZoomToFit();
  void ActualSize();
  // The navigation keys of the plot and the tabs: arrows, pages, ends, plus and minus. True when
  // Key was one of them and a tab is open.
  bool NavigateKey(int Key, Qt::KeyboardModifiers Modifiers);

 private:
  void ZoomIn() { WheelZoomAround(-1, -1); }
  void ZoomOut() { WheelZoomAround(1, -1); }
  void NextTab();
  void PreviousTab();

  QWidget* FWindow;
  TOpenedFiles& FFiles;
  TPageControl* FPages;
  QSlider* FZoom;
  std::unique_ptr<QObject> FKeys;
  std::unique_ptr<QObject> FWheelHook;
  // Wheel units not yet making a whole notch (high-resolution wheels send parts of one).
  int FWheelRemainder = 0;
};
