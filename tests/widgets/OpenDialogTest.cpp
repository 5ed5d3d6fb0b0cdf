// A name typed into the open dialog finds its file whatever the case of the file's extension.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QTimer>

#include "support/TestFiles.h"
#include "widgets/Dialogs.h"

namespace {

TEST(OpenDialogTest, TypedNameFindsTheFileWhateverTheCaseOfItsExtension) {
  TTestDir dir;
  for (const char* n : {"x.wfm", "y.WFM", "z.Wfm", "plain", "two.wfm", "two.Wfm", "other.csv"})
    dir.Write(QString::fromLatin1(n), "A5");
  const struct {
    const char* Typed;
    const char* Found;
  } cases[] = {
      {"x", "x.wfm"},          // as Qt hands it over before its own suffix
      {"x.WFM", "x.wfm"},      // with the suffix the dialog appends
      {"x.wfm", "x.wfm"},      // as it is
      {"y", "y.WFM"},          //
      {"z.WFM", "z.Wfm"},      //
      {"two.WFM", "two.Wfm"},  // of several, the first by name
      {"plain", "plain"},      // a file without an extension stays itself
      {"X.WFM", "X.WFM"},      // only the extension's case is free
      {"other", "other"},      // another extension is not looked for
      {"other.WFM", "other.WFM"},
      {"none.WFM", "none.WFM"},  // nothing there: the name as typed, for the dialog to say so
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Typed);
    EXPECT_EQ(FindTypedFile(dir.Path(QString::fromLatin1(c.Typed)), QStringLiteral("WFM")),
              dir.Path(QString::fromLatin1(c.Found)));
  }
}

// The real dialog: a name typed without its extension, beside a file whose extension is in lower
// case, is chosen, not refused as "not found".
TEST(OpenDialogTest, RealDialogOpensTheLowerCaseFileForATypedName) {
  TTestDir dir;
  const QString file = dir.Write(QStringLiteral("scope.wfm"), "A5");
  TOpenDialog dialog;
  dialog.Filter = QStringLiteral("Rigol WFM Files|*.WFM");
  dialog.DefaultExt = QStringLiteral("WFM");
  dialog.InitialDir = dir.Path(QString());

  // Types into the dialog once it is shown; any other box it opens (Qt's "not found") is recorded
  // and closed, and a dialog still open after that is cancelled, so the test never waits forever.
  bool typed = false;
  QStringList otherBoxes;
  QTimer driver;
  driver.setInterval(20);
  QObject::connect(&driver, &QTimer::timeout, [&] {
    QWidget* modal = QApplication::activeModalWidget();
    if (auto* box = qobject_cast<QMessageBox*>(modal)) {
      otherBoxes << box->text();
      box->reject();
    } else if (auto* fd = qobject_cast<QFileDialog*>(modal)) {
      if (typed) return fd->reject();
      auto* edit = fd->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
      if (!edit) return;
      edit->setText(QStringLiteral("scope"));
      typed = true;
      QMetaObject::invokeMethod(fd, "accept", Qt::QueuedConnection);
    }
  });
  driver.start();
  const bool chosen = dialog.Execute();
  driver.stop();
  EXPECT_TRUE(typed);
  EXPECT_TRUE(otherBoxes.isEmpty()) << otherBoxes.join(QLatin1Char('|')).toStdString();
  EXPECT_TRUE(chosen);
  EXPECT_EQ(dialog.Files(), QStringList{file});
}

}  // namespace
