#pragma once
// The hint an empty window shows in its page area, on one line: "Open a recording (Ctrl+O) or drop
// one here", with the open command's key. Files dropped anywhere on the window open (OpenedFiles.h).
// Shown while no recording's tab exists; it takes no mouse input, so a drop on it is the window's.
#include <QLabel>

class QAction;
class TPageControl;

class TEmptyPageHint : public QLabel {
 public:
  // Open names the key of the open command; none leaves the key out.
  TEmptyPageHint(TPageControl* Pages, const QAction* Open);

  static QString HintText(const QAction* Open);

 protected:
  bool eventFilter(QObject* Watched, QEvent* Event) override;

 private:
  void Follow();
  TPageControl* FPages;
};
