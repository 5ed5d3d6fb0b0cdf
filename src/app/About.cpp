/*
 * Builds a modal credits box of fixed size in code, placing its widgets by pixel coordinates
 * rather than a layout. The constructor fills the read-only text from CreditsText, which combines
 * the program version with the family names that detection reports. Position is left to showEvent,
 * so it is worked out again at each show.
 */
#include "About.h"

#include <QFrame>
#include <QGuiApplication>
#include <QPushButton>
#include <QScreen>
#include <QTextEdit>

#include "platform/Version.h"
#include "wfm/Detect.h"

// Null until assigned from outside; the constructor does not set it.
TfmAboutBox* fmAboutBox = nullptr;

TfmAboutBox::TfmAboutBox(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint) {
  setObjectName(QStringLiteral("fmAboutBox"));
  setWindowTitle(QStringLiteral("AboutBox"));
  setFixedSize(350, 214);
  setModal(true);

  // Created before Memo1 because later siblings stack on top: the text lies inside this frame's
  // rectangle and would otherwise be covered by it.
  Bevel1 = new QFrame(this);
  Bevel1->setObjectName(QStringLiteral("Bevel1"));
  Bevel1->setFrameStyle(QFrame::Box | QFrame::Sunken);
  Bevel1->setGeometry(8, 8, 334, 161);

  Memo1 = new QTextEdit(this);
  Memo1->setObjectName(QStringLiteral("Memo1"));
  Memo1->setGeometry(14, 16, 317, 145);
  Memo1->setReadOnly(true);
  Memo1->setFrameStyle(QFrame::NoFrame);
  Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  Memo1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // The text sits on the dialog's own colour, as printed on the box rather than typed into it.
  QPalette pal = Memo1->palette();
  pal.setColor(QPalette::Base, pal.color(QPalette::Window));
  Memo1->setPalette(pal);
  Memo1->setPlainText(CreditsText());
  // Alignment belongs to each paragraph, and every newline starts one, so the whole document is
  // selected. This must follow setPlainText, which replaces the contents.
  QTextCursor all(Memo1->document());
  all.select(QTextCursor::Document);
  QTextBlockFormat centred;
  centred.setAlignment(Qt::AlignHCenter);
  all.mergeBlockFormat(centred);
  Memo1->moveCursor(QTextCursor::Start);

  OKBtn = new QPushButton(QStringLiteral("OK"), this);
  OKBtn->setObjectName(QStringLiteral("OKBtn"));
  OKBtn->setGeometry(119, 180, 75, 25);
  OKBtn->setDefault(true);
  OKBtn->setAutoDefault(true);
  connect(OKBtn, &QPushButton::clicked, this, &QDialog::accept);
}

QString TfmAboutBox::CreditsText() {
  // The families come from the detection's own table, so a new reader is named here as it is added.
  QStringList families = ReadableFamilies();
  // Taking the last name out first leaves the rest for the comma join: A, B, C gives "A, B and C",
  // a single name stands alone, and an empty list gives an empty string.
  const QString last = families.isEmpty() ? QString() : families.takeLast();
  const QString named =
      families.isEmpty() ? last : families.join(QStringLiteral(", ")) + QStringLiteral(" and ") + last;
  return QStringLiteral(
             "Kurvix V%1\n"
             "A viewer for the waveform files (.WFM) of\n"
             "Rigol %2 oscilloscopes\n"
             "\n"
             "Opens several recordings side by side, draws\n"
             "every recorded channel over the scope's grid,\n"
             "zooms the time axis and exports the samples\n"
             "as CSV and the pictures as PNG or JPEG.\n"
             "\n"
             "Built with C++20 and Qt 6.\n"
             "Rigol is a trademark of RIGOL TECHNOLOGIES, INC.;\n"
             "Kurvix is not made or endorsed by Rigol.\n")
      .arg(QString::fromLatin1(kKurvixVersion), named);
}

void TfmAboutBox::showEvent(QShowEvent* e) {
  // Centred on the screen, wherever the main window is.
  QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
  if (screen) {
    // Available geometry leaves out taskbars and uses desktop-wide coordinates, so the centre also
    // holds on a secondary screen.
    const QRect area = screen->availableGeometry();
    move(area.center() - QPoint(frameGeometry().width() / 2, frameGeometry().height() / 2));
  }
  QDialog::showEvent(e);
}
