#pragma once
// The window's body under the tool bar: the page area (the tabs, and right of them whatever panel a
// view adds; while no tab exists, the hint how to open a recording) above, the message log below, the
// splitter's bar between them, and the status bar. Made once by the window, which keeps the parts under the
// names its form gives them.
#include <QWidget>

class QMainWindow;
class QSplitterHandle;
class QStatusBar;
class QVBoxLayout;
class TMessageLog;
class TPageControl;

struct TWindowBody {
  QWidget* Panel1 = nullptr;
  TPageControl* PageControl1 = nullptr;
  TMessageLog* MessageLog = nullptr;
  QSplitterHandle* splBottom = nullptr;
  QStatusBar* StatusBar = nullptr;
};

// Adds the page area and the log to Column (stretching) and sets Window's status bar.
TWindowBody CreateWindowBody(QMainWindow& Window, QVBoxLayout& Column);
