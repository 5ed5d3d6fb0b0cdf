#pragma once
// File › Export…: one dialog for every export — the CSV the File menu writes, the values CSV, PNG,
// JPEG, sigrok, WAV and NumPy — of this recording or of all open ones, over the whole record, the
// visible part or the span between the cursors, into a folder (remembered in the settings section
// "ExportDialog" once the user has changed it). It warns before replacing files, and runs the
// export off the window's thread with a progress bar and Cancel (ExportRunner). The File menu's own
// export items stay as they are.
#include <QDialog>
#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

#include "ExportRunner.h"
#include "picture/WavePlot.h"

class QAction;
class QComboBox;
class QLineEdit;
class QMenu;
class TMemIniFile;
class TOpenedFiles;
class TPageControl;
struct TRefHolder;

enum class TExportKind { Csv, Values, Png, Jpeg, Sigrok, Wav, Npy };
enum class TExportScope { Whole, Visible, Cursors };

struct TExportChoice {
  TExportKind Kind = TExportKind::Values;
  bool AllOpen = false;
  TExportScope Scope = TExportScope::Whole;
  QString Folder;  // empty: beside each recording
};

// Whether a kind takes a range: the data exports do; the File menu's CSV and the pictures are
// always of the whole recording, as the menu writes them.
bool KindTakesRange(TExportKind Kind);

class TExportDialog : public QDialog {
 public:
  // Cursors: whether "Between the cursors" can be chosen (the selected tab shows them).
  TExportDialog(QWidget* Parent, const TExportChoice& Initial, bool Cursors);
  TExportChoice Choice() const;

  QComboBox* cbKind = nullptr;
  QComboBox* cbWhat = nullptr;
  QComboBox* cbRange = nullptr;
  QLineEdit* edFolder = nullptr;

 private:
  void KindChanged();
  int FDataRange = 0;  // the range chosen while a kind that takes one was selected
};

class TExportFiles : public QObject {
 public:
  // The item "Export…" goes into File after After; it is enabled while a tab of Pages is selected.
  TExportFiles(QWidget* Window, QMenu* File, QAction* After, TOpenedFiles& Files, TPageControl* Pages,
               std::function<TPlotStyle()> Style, std::function<bool()> CsvTimeColumn);

  QAction* actExportDialog = nullptr;

  // Asks for a choice (the dialog; tests answer themselves), then exports it.
  std::function<std::optional<TExportChoice>(const TExportChoice& Initial, bool Cursors)> AskChoice;
  // Asked with the files that exist already; false leaves everything as it is.
  std::function<bool(const QStringList& Existing)> ConfirmReplace;

  // The files a choice writes, and the export itself (the warning included); errors other than a
  // cancel go on to the caller. Returns the outcome (nothing written when the user declined).
  QStringList OutputsOf(const TExportChoice& Choice) const;
  TExportOutcome Export(const TExportChoice& Choice);
  void actExportDialogExecute();

  TExportRunner& Runner() { return FRunner; }
  const TExportChoice& LastChoice() const { return FLast; }

  void Load(const TMemIniFile& Ini);
  void Save(TMemIniFile& Ini) const;

 private:
  std::vector<int32_t> Indexes(const TExportChoice& Choice) const;
  TExportTask TaskOf(const TExportChoice& Choice, TRefHolder& Ref) const;

  QWidget* FWindow;
  TOpenedFiles& FFiles;
  TPageControl* FPages;
  std::function<TPlotStyle()> FStyle;
  std::function<bool()> FCsvTimeColumn;
  TExportRunner FRunner;
  TExportChoice FLast;
  bool FFolderChanged = false;
};
