#pragma once
// The modal boxes and the open dialog. Each goes through a replaceable function, so tests can run
// the real handlers with chosen answers and read what would have been shown.
#include <QString>
#include <QStringList>
#include <functional>

class QWidget;

// A modal box with the text and an OK button (the platform's ShowMessage).
void ShowMessage(const QString& text);
// The box of the default error handler: the error's message and an OK button.
void ShowErrorBox(const QString& text);

using TMessageHook = std::function<void(const QString& text)>;
// Each returns the previous hook; an empty hook restores the real box.
TMessageHook SetShowMessageHook(TMessageHook hook);
TMessageHook SetErrorBoxHook(TMessageHook hook);

// The open dialog: lets the user pick one or more existing files. One object serves every use and
// remembers the folder last chosen from.
class TOpenDialog {
 public:
  // "Description|pattern" pairs, patterns separated by ";" (as "Rigol WFM Files|*.WFM").
  QString Filter;
  // Added to a typed name that has no extension.
  QString DefaultExt;
  QString Title;
  QString InitialDir;

  // Shows the dialog modally. True when files were chosen; they are then in Files(), in the order
  // the dialog returned them. Cancel gives false and an empty list.
  bool Execute(QWidget* parent = nullptr);
  const QStringList& Files() const { return FFiles; }

  // The filter in Qt's form: "Rigol WFM Files (*.WFM)".
  QStringList QtNameFilters() const;

 private:
  QStringList FFiles;
  // Like the system's dialog, the next use starts where the last one ended.
  QString FLastDir;
};

// The file a name typed into the open dialog means: the name itself when it exists; else, when it
// has no extension or the extension DefaultExt in any letter case ("x", "x.WFM"), the file in the
// same folder whose name differs from it only in the case of that extension ("x.wfm"; of several,
// the first in the order of their names). Otherwise the name unchanged.
QString FindTypedFile(const QString& Path, const QString& DefaultExt);

// Stands in for the dialog: gets the dialog (its filter, default extension...) and returns the
// chosen names, or an empty list for Cancel.
using TOpenFilesHook = std::function<QStringList(const TOpenDialog& dialog)>;
TOpenFilesHook SetOpenFilesHook(TOpenFilesHook hook);
