#pragma once
// The About box: created hidden at start-up, shown modally on demand, closed with OK.
#include <QDialog>

class QFrame;
class QPushButton;
class QTextEdit;

class TfmAboutBox : public QDialog {
  Q_OBJECT

 public:
  explicit TfmAboutBox(QWidget* parent = nullptr);

  QFrame* Bevel1 = nullptr;
  QTextEdit* Memo1 = nullptr;
  QPushButton* OKBtn = nullptr;

  // The credits: the version and the families a reader of the detection takes.
  static QString CreditsText();

 protected:
  void showEvent(QShowEvent* e) override;
};

// The program's About box; set by the start-up, lives until the program ends.
extern TfmAboutBox* fmAboutBox;
