/*
 * Shows message boxes and a file-open dialog, each replaceable by a hook. A hook that is set takes
 * over the call and no Qt window opens here; otherwise a modal Qt box or dialog runs. The setters
 * swap the stored hook and hand back the former one, so a caller can restore it afterwards.
 */
#include "Dialogs.h"

#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <utility>

namespace {
TMessageHook& MessageHook() {
  // Built at the first call, so a hook can be set even while another source file's statics are
  // being initialised.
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
}  // namespace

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
  // Filter alternates descriptions and patterns: "Waves|*.wfm;*.csv" becomes "Waves (*.wfm
  // *.csv)". A last part without a partner is dropped, so an empty Filter gives no name filters.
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
    QFileDialog dlg(parent, Title);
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
    FFiles = dlg.exec() == QDialog::Accepted ? dlg.selectedFiles() : QStringList();
  }
  // A cancelled dialog empties FFiles but keeps FLastDir, so the next call still starts in the
  // last used folder unless InitialDir is set.
  if (!FFiles.isEmpty()) FLastDir = QFileInfo(FFiles.constLast()).absolutePath();
  return !FFiles.isEmpty();
}
