#include "Dialogs.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <utility>

#include "platform/FileNames.h"

namespace {
TMessageHook& MessageHook() {
  static TMessageHook hook;
  return hook;
}
TMessageHook& ErrorHook() {
  static TMessageHook hook;
  return hook;
}
TOpenFilesHook& OpenHook() {
  static TOpenFilesHook hook;
  return hook;
}

QString BoxTitle() {
  const QString name = QCoreApplication::applicationName();
  return name.isEmpty() ? QStringLiteral("Kurvix") : name;
}

void ShowBox(QMessageBox::Icon icon, const QString& text) {
  QMessageBox box(icon, BoxTitle(), text, QMessageBox::Ok, QApplication::activeWindow());
  box.setDefaultButton(QMessageBox::Ok);
  box.exec();
}
// Qt's dialog appends DefaultExt in its own case to a typed name without one and then finds only
// that spelling ("x" -> "x.WFM", while the folder holds "x.wfm"). This one looks each typed name up
// with FindTypedFile first and takes the files so found; a name still not found goes to Qt's own
// check, which says so.
class TOpenFileDialog : public QFileDialog {
 public:
  using QFileDialog::QFileDialog;
  QStringList Files() const { return FFound.isEmpty() ? selectedFiles() : FFound; }

  void accept() override {
    const QStringList typed = selectedFiles();
    QStringList found;
    bool changed = false;
    bool allThere = !typed.isEmpty();
    for (const QString& f : typed) {
      // A name the dialog decoded with U+FFFD for bytes that are not UTF-8 names no file: the
      // folder's entry with that look is the one chosen.
      const QString g = RecoverLossyFileName(FindTypedFile(f, defaultSuffix()));
      changed = changed || g != f;
      allThere = allThere && IsRegularFile(g);
      found << g;
    }
    if (changed && allThere) {
      FFound = found;
      QDialog::accept();
      return;
    }
    QFileDialog::accept();
  }

 private:
  QStringList FFound;
};

}  // namespace

QString FindTypedFile(const QString& Path, const QString& DefaultExt) {
  const QFileInfo typed(Path);
  if (typed.exists() || DefaultExt.isEmpty()) return Path;
  const QString name = typed.fileName();
  const QString ext = QLatin1Char('.') + DefaultExt;
  QString base;
  if (name.endsWith(ext, Qt::CaseInsensitive))
    base = name.left(name.size() - ext.size());
  else if (!name.contains(QLatin1Char('.')))
    base = name;
  else
    return Path;
  if (base.isEmpty()) return Path;
  const QStringList entries = typed.dir().entryList(QDir::Files | QDir::Hidden, QDir::Name);
  for (const QString& e : entries)
    if (e.size() == base.size() + ext.size() && e.startsWith(base) && e.endsWith(ext, Qt::CaseInsensitive))
      return typed.dir().filePath(e);
  return Path;
}

void ShowMessage(const QString& text) {
  if (MessageHook()) return MessageHook()(text);
  ShowBox(QMessageBox::NoIcon, text);
}

void ShowErrorBox(const QString& text) {
  if (ErrorHook()) return ErrorHook()(text);
  ShowBox(QMessageBox::Critical, text);
}

TMessageHook SetShowMessageHook(TMessageHook hook) {
  return std::exchange(MessageHook(), std::move(hook));
}
TMessageHook SetErrorBoxHook(TMessageHook hook) {
  return std::exchange(ErrorHook(), std::move(hook));
}
TOpenFilesHook SetOpenFilesHook(TOpenFilesHook hook) {
  return std::exchange(OpenHook(), std::move(hook));
}

QStringList TOpenDialog::QtNameFilters() const {
  QStringList filters;
  const QStringList parts = Filter.split(QLatin1Char('|'));
  for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
    QStringList patterns = parts[i + 1].split(QLatin1Char(';'), Qt::SkipEmptyParts);
    for (QString& p : patterns) p = p.trimmed();
    filters << QStringLiteral("%1 (%2)").arg(parts[i], patterns.join(QLatin1Char(' ')));
  }
  return filters;
}

bool TOpenDialog::Execute(QWidget* parent) {
  if (OpenHook()) {
    FFiles = OpenHook()(*this);
  } else {
    TOpenFileDialog dlg(parent, Title);
    // Qt's own dialog matches the patterns without regard to case, as the user of a viewer for
    // "*.WFM" files expects; the native one on Linux would hide "x.wfm".
    dlg.setOption(QFileDialog::DontUseNativeDialog, true);
    dlg.setFileMode(QFileDialog::ExistingFiles);
    dlg.setAcceptMode(QFileDialog::AcceptOpen);
    dlg.setNameFilters(QtNameFilters());
    dlg.setDefaultSuffix(DefaultExt);
    if (!InitialDir.isEmpty())
      dlg.setDirectory(InitialDir);
    else if (!FLastDir.isEmpty())
      dlg.setDirectory(FLastDir);
    FFiles = dlg.exec() == QDialog::Accepted ? dlg.Files() : QStringList();
  }
  if (!FFiles.isEmpty()) FLastDir = FolderOf(AbsoluteFileName(FFiles.constLast()));
  return !FFiles.isEmpty();
}
