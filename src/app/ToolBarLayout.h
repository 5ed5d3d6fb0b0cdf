#pragma once
// The tool bar's places. Its controls stand where the form puts them as long as the bar is wide
// enough for all of them; a narrower bar (a small window, a small screen) takes the missing room
// from the controls that can give some, the colour boxes and the zoom slider, each in proportion to
// what it can give down to its least width, and moves the controls to their right over by as much.
// Captions, the grid switch and the zoom percentage keep their widths, so nothing is cut and the
// zoom stays in view. The bar never gets narrower than that least layout: its minimum width, and
// with it the window's, is set to it.
#include <QObject>
#include <QPointer>
#include <QRect>
#include <vector>

class QWidget;

// One control: its place in the form and the least width it can be given.
struct TToolPlace {
  QRect Form;
  int MinWidth = 0;  // equal to Form.width() for a control that keeps its width
};

// The places of the controls (in the order of their form places from left to right) on a bar
// Available pixels wide that keeps Margin pixels free right of the last one.
std::vector<QRect> LayOutToolBar(const std::vector<TToolPlace>& Controls, int Available, int Margin);
// The least bar width whose layout has every control at its least width.
int ToolBarMinimumWidth(const std::vector<TToolPlace>& Controls, int Margin);

// Keeps the places of a bar's child controls: the form places are those the children have when it
// is made; a child named in Shrinkable may be narrowed down to the width given with it. It belongs
// to the bar.
class TToolBarLayout : public QObject {
 public:
  TToolBarLayout(QWidget* Bar, const std::vector<std::pair<QWidget*, int>>& Shrinkable, int Margin);
  // Places the children for the bar's width now.
  void Apply();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QPointer<QWidget> FBar;
  std::vector<QPointer<QWidget>> FWidgets;
  std::vector<TToolPlace> FPlaces;
  int FMargin;
};
