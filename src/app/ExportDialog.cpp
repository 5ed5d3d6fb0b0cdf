/*
 * Collects one export choice in a dialog and turns it into tasks that write files on a worker
 * thread. TExportFiles adds the menu item, asks through AskChoice, works out the output names, has
 * ConfirmReplace approve replacing those that exist, and then builds a task per recording for the
 * runner. What depends on widgets is read while the tasks are built, on the window's thread. The
 * tasks keep a plain pointer to the recording, so its holder must stay open until the runner
 * returns. The last choice lasts for the session; just its folder goes into the settings.
 */
#include "ExportDialog.h"

#include <QAction>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <memory>

#include "OpenedFiles.h"
#include "export/CsvExport.h"
#include "export/ExportNames.h"
#include "picture/ImageExport.h"
#include "picture/RecordingPictures.h"
#include "platform/IniFile.h"
#include "platform/Logger.h"
#include "view/PlotOverlay.h"
#include "view/RefHolder.h"

namespace {

const QString kSection = QStringLiteral("ExportDialog");
const QString kFolderKey = QStringLiteral("Folder");

struct TKindName {
  TExportKind Kind;
  const char* Caption;
};
// In the order the dialog lists them: the File menu's CSV first, as it is the default export.
const TKindName kKinds[] = {
    {TExportKind::Csv, "CSV, as Export CSV writes it (_.csv)"},
    {TExportKind::Values, "Values CSV: seconds and volts (_values.csv)"},
    {TExportKind::Png, "PNG picture"},
    {TExportKind::Jpeg, "JPEG picture"},
    {TExportKind::Sigrok, "sigrok session for PulseView (.sr)"},
    {TExportKind::Wav, "WAV, 32-bit float volts (.wav)"},
    {TExportKind::Npy, "NumPy array (.npy)"},
};

// An empty result marks the kinds that are not data exports. KindTakesRange, OutputOf and TaskOf
// all decide by it, so a new data kind must be added here, or it would be named and written as a
// JPEG picture.
std::optional<TDataFormat> DataFormatOf(TExportKind kind) {
  switch (kind) {
    case TExportKind::Values:
      return TDataFormat::Values;
    case TExportKind::Sigrok:
      return TDataFormat::Sigrok;
    case TExportKind::Wav:
      return TDataFormat::Wav;
    case TExportKind::Npy:
      return TDataFormat::Npy;
    default:
      return std::nullopt;
  }
}

// The name that is checked for an existing file and reported as written. The CSV and image writers
// are given just the folder and form the name themselves, so this must agree with them; otherwise
// the question about replacing would look at a different file.
QString OutputOf(TExportKind kind, const QString& recording, const QString& folder) {
  if (const std::optional<TDataFormat> data = DataFormatOf(kind))
    return IntoFolder(DataFileName(recording, *data), folder);
  if (kind == TExportKind::Csv) return IntoFolder(CsvFileName(recording), folder);
  return IntoFolder(
      ImageFileName(recording, kind == TExportKind::Png ? TImageFormat::ifPNG : TImageFormat::ifJPG), folder);
}

// The cursor positions may still be set while the overlay hides them, so both the overlay's switch
// and the two positions are asked.
bool CursorsShown(TRefHolder* ref) {
  if (!ref || !ref->Scrollbox) return false;
  const TPlotOverlay* overlay = TPlotOverlay::Of(*ref);
  return overlay && overlay->ShowCursors() && ref->CursorA && ref->CursorB;
}

}  // namespace

bool KindTakesRange(TExportKind Kind) {
  return DataFormatOf(Kind).has_value();
}

TExportDialog::TExportDialog(QWidget* Parent, const TExportChoice& Initial, bool Cursors) : QDialog(Parent) {
  setWindowTitle(QStringLiteral("Export"));
  auto* form = new QFormLayout(this);
  cbKind = new QComboBox(this);
  for (const TKindName& k : kKinds) cbKind->addItem(QString::fromUtf8(k.Caption), int(k.Kind));
  // Found by the kind stored with the row, not by row number, so kKinds can be reordered without
  // regard to the enum.
  cbKind->setCurrentIndex(cbKind->findData(int(Initial.Kind)));
  form->addRow(QStringLiteral("&Format:"), cbKind);
  cbWhat = new QComboBox(this);
  cbWhat->addItems({QStringLiteral("This recording"), QStringLiteral("All open recordings")});
  cbWhat->setCurrentIndex(Initial.AllOpen ? 1 : 0);
  form->addRow(QStringLiteral("&What:"), cbWhat);
  cbRange = new QComboBox(this);
  cbRange->addItem(QStringLiteral("The whole recording"), int(TExportScope::Whole));
  cbRange->addItem(QStringLiteral("The visible part"), int(TExportScope::Visible));
  if (Cursors) cbRange->addItem(QStringLiteral("Between the cursors"), int(TExportScope::Cursors));
  // The cursor row may be missing this time: a last choice of Cursors then gives -1 from findData,
  // and row 0, the whole recording, is selected instead.
  const int scope = cbRange->findData(int(Initial.Scope));
  cbRange->setCurrentIndex(scope < 0 ? 0 : scope);
  form->addRow(QStringLiteral("&Range:"), cbRange);
  auto* folderRow = new QHBoxLayout;
  edFolder = new QLineEdit(Initial.Folder, this);
  edFolder->setPlaceholderText(QStringLiteral("Beside each recording"));
  auto* browse = new QPushButton(QStringLiteral("&Browse…"), this);
  folderRow->addWidget(edFolder, 1);
  folderRow->addWidget(browse);
  auto* folderLabel = new QLabel(QStringLiteral("F&older:"), this);
  // The row holds a layout, for which the form sets no buddy itself; without this the label's Alt
  // key would not reach the edit.
  folderLabel->setBuddy(edFolder);
  form->addRow(folderLabel, folderRow);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("&Export"));
  form->addRow(buttons);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  connect(browse, &QPushButton::clicked, this, [this] {
    const QString folder =
        QFileDialog::getExistingDirectory(this, QStringLiteral("Export into"), edFolder->text());
    if (!folder.isEmpty()) edFolder->setText(folder);
  });
  connect(cbKind, &QComboBox::currentIndexChanged, this, &TExportDialog::KindChanged);
  // The signal was connected after the first kind was set, so the range box is brought into line
  // by hand once.
  KindChanged();
}

void TExportDialog::KindChanged() {
  // The File menu's CSV and the pictures are always of the whole recording, and say so; the range
  // chosen for the data comes back with them.
  const bool takes = KindTakesRange(TExportKind(cbKind->currentData().toInt()));
  // The box's enabled state tells whether the previous kind took a range. With row 1 chosen for
  // Values, going to PNG stores 1 and shows row 0; going on to JPEG changes nothing, as the box is
  // already disabled; going to WAV brings row 1 back. Without the isEnabled() test the step to
  // JPEG would store 0 over the 1.
  if (!takes && cbRange->isEnabled()) {
    FDataRange = cbRange->currentIndex();
    cbRange->setCurrentIndex(0);
  } else if (takes && !cbRange->isEnabled()) {
    cbRange->setCurrentIndex(FDataRange);
  }
  cbRange->setEnabled(takes);
}

TExportChoice TExportDialog::Choice() const {
  TExportChoice c;
  c.Kind = TExportKind(cbKind->currentData().toInt());
  c.AllOpen = cbWhat->currentIndex() == 1;
  // For a kind without a range the box stands at row 0, so the scope comes out as Whole.
  c.Scope = TExportScope(cbRange->currentData().toInt());
  c.Folder = edFolder->text().trimmed();
  return c;
}

TExportFiles::TExportFiles(QWidget* Window, QMenu* File, QAction* After, TOpenedFiles& Files,
                           TPageControl* Pages, std::function<TPlotStyle()> Style,
                           std::function<bool()> CsvTimeColumn)
    : QObject(Window),
      FWindow(Window),
      FFiles(Files),
      FPages(Pages),
      FStyle(std::move(Style)),
      FCsvTimeColumn(std::move(CsvTimeColumn)),
      FRunner(Window) {
  actExportDialog = new QAction(QStringLiteral("Expor&t…"), Window);
  actExportDialog->setObjectName(QStringLiteral("actExportDialog"));
  actExportDialog->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_E));
  actExportDialog->setStatusTip(
      QStringLiteral("Export this or every recording as CSV, values, picture, sigrok, WAV or NumPy"));
  const QList<QAction*> items = File->actions();
  const qsizetype at = items.indexOf(After);
  // insertAction puts the item before the one given, so the successor of After is passed. With
  // After at 4 of 10 items that is items[5]; with After last or not in the menu it is null, which
  // appends.
  File->insertAction(at >= 0 && at + 1 < items.size() ? items[at + 1] : nullptr, actExportDialog);
  connect(actExportDialog, &QAction::triggered, this, &TExportFiles::actExportDialogExecute);
  // As the File menu's exports: only while a recording's tab is selected.
  const auto enable = [this] { actExportDialog->setEnabled(FPages->currentIndex() >= 0); };
  connect(Pages, &QTabWidget::currentChanged, this, enable);
  connect(Pages, &TPageControl::pagesChanged, this, enable);
  enable();
  AskChoice = [this](const TExportChoice& initial, bool cursors) -> std::optional<TExportChoice> {
    TExportDialog dialog(FWindow, initial, cursors);
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    return dialog.Choice();
  };
  ConfirmReplace = [this](const QStringList& existing) {
    // At most eight names keep the box small: 11 files show eight and "… and 3 more". The last
    // argument below makes No the default button, so Enter keeps the files.
    QString list = existing.mid(0, 8).join(QLatin1Char('\n'));
    if (existing.size() > 8) list += QStringLiteral("\n… and %1 more").arg(existing.size() - 8);
    return QMessageBox::question(FWindow, QStringLiteral("Export"),
                                 QStringLiteral("These files exist already:\n%1\n\nReplace them?").arg(list),
                                 QMessageBox::Yes | QMessageBox::No, QMessageBox::No) == QMessageBox::Yes;
  };
}

std::vector<int32_t> TExportFiles::Indexes(const TExportChoice& Choice) const {
  std::vector<int32_t> indexes;
  if (Choice.AllOpen) {
    for (int32_t i = 0; i < int32_t(FFiles.size()); ++i) indexes.push_back(i);
  } else if (FPages->currentIndex() >= 0) {
    indexes.push_back(FPages->currentIndex());
  }
  return indexes;
}

QStringList TExportFiles::OutputsOf(const TExportChoice& Choice) const {
  QStringList outputs;
  for (const int32_t i : Indexes(Choice)) {
    const TRefHolder& ref = FFiles.At(i);
    if (ref.Recording) outputs << OutputOf(Choice.Kind, ref.Recording->RecordingFileName(), Choice.Folder);
  }
  return outputs;
}

// Builds the work for one holder without starting it. The caller must have checked that the holder
// has a recording. A task returned with an empty Run has nothing to do, and Export drops it.
TExportTask TExportFiles::TaskOf(const TExportChoice& Choice, TRefHolder& Ref) const {
  const TRecording* rec = Ref.Recording.get();
  TExportTask task;
  task.Output = OutputOf(Choice.Kind, rec->RecordingFileName(), Choice.Folder);
  if (const std::optional<TDataFormat> data = DataFormatOf(Choice.Kind)) {
    // The whole record stands unless the scope asks for less and the holder has what that needs,
    // so a recording without cursors is exported whole when all open ones are chosen.
    TSampleRange range{0, rec->SampleCount()};
    if (Choice.Scope == TExportScope::Visible && Ref.Scrollbox) {
      if (const TPlotOverlay* overlay = TPlotOverlay::Of(Ref)) range = overlay->VisibleSamples();
    } else if (Choice.Scope == TExportScope::Cursors && Ref.CursorA && Ref.CursorB) {
      const double a = std::min(*Ref.CursorA, *Ref.CursorB), b = std::max(*Ref.CursorA, *Ref.CursorB);
      // The end is one past the last sample. Cursors at 10.7 and 3.2 are sorted, their fractions
      // dropped, and give {3, 11}: samples 3 to 10.
      range = {static_cast<uint32_t>(a), static_cast<uint32_t>(b) + 1};
    }
    task.Run = [rec, format = *data, range, path = task.Output](const TExportProgress& progress) {
      // Thrown on the worker, where the runner catches it as the outcome's error; the tasks after
      // it do not run.
      if (ExportedRange(*rec, range).Empty())
        throw Exception(QStringLiteral("No samples lie in the range to export."));
      SaveData(*rec, format, range, path, progress);
      LogMsg(QStringLiteral("File Saved as %s: %s"), {DataFormatName(format), path});
    };
  } else if (Choice.Kind == TExportKind::Csv) {
    TCsvOptions options;
    // Asked here and not in the task, since the answer comes from the window's controls, which the
    // worker must not touch.
    options.TimeColumn = FCsvTimeColumn();
    options.Folder = Choice.Folder;
    task.Run = [rec, options](const TExportProgress& progress) {
      // The captured options are const inside the lambda, and the progress function exists only
      // once the task runs, so a copy takes it.
      TCsvOptions o = options;
      o.Progress = progress;
      SaveFileAsCSV(rec, o);
    };
  } else {
    // The pictures are made here, on the window's thread, from copies of what they need (the
    // geometry, the style, the fonts, the extremes); only the reader is shared, and drawing reads it
    // alone. They are drawn on the worker (TCanvas on a QImage, no widget).
    if (!Ref.PaintBox || !Ref.pbVoltage) return task;
    struct TState {
      TExtremes Extremes;
      std::optional<TRecordingPictures> Pictures;
    };
    // The tasks are copied on their way to the worker. Shared ownership gives all copies one
    // state, in which the extremes that the pictures were made from keep their address.
    auto state = std::make_shared<TState>();
    state->Extremes = Ref.Extremes();
    state->Pictures =
        RecordingPictures(*rec, state->Extremes, PlotGeometryOf(*Ref.PaintBox), StripGeometryOf(Ref),
                          FStyle(), Ref.PaintBox->font(), Ref.pbVoltage->font());
    const TImageFormat format = Choice.Kind == TExportKind::Png ? TImageFormat::ifPNG : TImageFormat::ifJPG;
    task.Run = [rec, state, format, folder = Choice.Folder](const TExportProgress& progress) {
      SaveFileAsImage(rec, state->Pictures->Strip, state->Pictures->Plot, format, folder, progress);
    };
  }
  return task;
}

TExportOutcome TExportFiles::Export(const TExportChoice& Choice) {
  QStringList existing;
  for (const QString& output : OutputsOf(Choice))
    if (QFileInfo::exists(output)) existing << output;
  // With no ConfirmReplace set, existing files count as refused. The empty outcome has no error
  // and is not marked as cancelled, so a refusal passes silently.
  if (!existing.isEmpty() && !(ConfirmReplace && ConfirmReplace(existing))) return {};
  std::vector<TExportTask> tasks;
  for (const int32_t i : Indexes(Choice)) {
    TRefHolder& ref = FFiles.At(i);
    if (!ref.Recording || !ref.Recording->Valid()) continue;
    TExportTask task = TaskOf(Choice, ref);
    if (task.Run) tasks.push_back(std::move(task));
  }
  TExportOutcome outcome = FRunner.Run(tasks);
  // The worker's lines reach the log here, back on the window's thread, even when a task failed,
  // since the error is still held in the outcome.
  for (const QString& line : outcome.LogLines) LogMsg(line);
  if (outcome.Cancelled) LogMsg(QStringLiteral("Export cancelled: the file being written was not kept."));
  return outcome;
}

void TExportFiles::actExportDialogExecute() {
  TRefHolder* ref = FPages->currentIndex() >= 0 ? &FFiles.At(FPages->currentIndex()) : nullptr;
  if (!ref || !AskChoice) return;
  const std::optional<TExportChoice> choice = AskChoice(FLast, CursorsShown(ref));
  if (!choice) return;
  // Compared before FLast is overwritten on the next line. The flag stays set for the session, so
  // a folder changed and then changed back is still saved.
  if (choice->Folder != FLast.Folder) FFolderChanged = true;
  // Kept before the export runs, so that a cancelled or failed one offers the same choice next
  // time.
  FLast = *choice;
  const TExportOutcome outcome = Export(*choice);
  if (outcome.Error) std::rethrow_exception(outcome.Error);
}

void TExportFiles::Load(const TMemIniFile& Ini) {
  FLast.Folder = Ini.ReadString(kSection, kFolderKey, QString());
}

void TExportFiles::Save(TMemIniFile& Ini) const {
  // Settings without the key stay without it until the user picks another folder. A key that is
  // there is written again, and an emptied folder replaces the old one in it.
  if (FFolderChanged || Ini.ValueExists(kSection, kFolderKey))
    Ini.WriteString(kSection, kFolderKey, FLast.Folder);
}
