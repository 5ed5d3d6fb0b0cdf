// The window without a recording and with some: the caption names the selected tab's recording,
// File › Export… waits for a recording, and an empty window says in one line how to open one.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDropEvent>
#include <QLabel>
#include <QMimeData>
#include <QUrl>

#include "AppTestSupport.h"
#include "app/EmptyPageHint.h"
#include "app/ExportDialog.h"
#include "app/WindowCaption.h"
#include "testkit/WfmWriter.h"

namespace {

QByteArray Recording() {
  TWfmFields f;
  f.noDatapoints = 4000;
  return BuildWfm(f, GenerateWave(TWaveKind::Sine, 4000, 4, 60), {});
}

class EmptyWindowTest : public ::testing::Test, public TWindowFixture {
 protected:
  QLabel* Hint() const { return W->PageControl1->findChild<QLabel*>(QStringLiteral("lblEmptyHint")); }

  // What the window shows for the state it is in, against the name of the selected tab's file.
  void ExpectShown(const QString& selected) {
    SCOPED_TRACE(selected.toStdString());
    QApplication::processEvents();
    const QString base = QStringLiteral("Kurvix V") + sVersion;
    if (selected.isEmpty())
      EXPECT_EQ(W->windowTitle(), base);
    else
      EXPECT_EQ(W->windowTitle(), base + QStringLiteral(" \u2014 ") + selected);
    EXPECT_EQ(W->ExportDialog().actExportDialog->isEnabled(), !selected.isEmpty());
    QLabel* hint = Hint();
    ASSERT_NE(hint, nullptr);
    EXPECT_EQ(hint->isVisible(), selected.isEmpty());
  }
};

TEST_F(EmptyWindowTest, CaptionExportAndHintFollowTheOpenRecordings) {
  const QString first = Dir.Write(QStringLiteral("R&D scope.wfm"), Recording());
  const QString second = Dir.Write(QStringLiteral("second.wfm"), Recording());
  Start();
  EXPECT_EQ(W->windowTitle(), QStringLiteral("Kurvix V2.01.00"));
  ExpectShown(QString());
  W->OpenRigolFiles({first});
  ExpectShown(QStringLiteral("R&D scope.wfm"));
  W->OpenRigolFiles({second});
  ExpectShown(QStringLiteral("second.wfm"));
  ClickTab(*W, 0);
  ExpectShown(QStringLiteral("R&D scope.wfm"));
  W->actFileCloseExecute();
  ExpectShown(QStringLiteral("second.wfm"));
  W->actFileCloseExecute();
  ExpectShown(QString());
}

TEST(WindowCaption, NamesTheFileWithoutControlCharacters) {
  const QString base = QStringLiteral("Kurvix V2.01.00");
  EXPECT_EQ(TWindowCaption::CaptionOf(base, QString()), base);
  EXPECT_EQ(TWindowCaption::CaptionOf(base, QStringLiteral("a.wfm")), base + QStringLiteral(" \u2014 a.wfm"));
  EXPECT_EQ(TWindowCaption::CaptionOf(base, QStringLiteral("two\nlines.wfm")),
            base + QStringLiteral(" \u2014 two\\nlines.wfm"));
}

TEST_F(EmptyWindowTest, TheHintIsOneLineInThePageAreaAndADropThereOpensTheFile) {
  Start();
  QLabel* hint = Hint();
  ASSERT_NE(hint, nullptr);
  EXPECT_EQ(hint->text(), QStringLiteral("Open a recording (Ctrl+O) or drop one here"));
  EXPECT_EQ(hint->text(), TEmptyPageHint::HintText(W->actFileOpenMultiple));
  EXPECT_FALSE(hint->wordWrap());
  EXPECT_GE(hint->width(), hint->fontMetrics().horizontalAdvance(hint->text()));
  EXPECT_EQ(hint->geometry(), W->PageControl1->rect());
  // Its text is drawn: the page area differs from what it shows without the hint.
  const QImage shown = W->PageControl1->grab().toImage();
  hint->hide();
  const QImage without = W->PageControl1->grab().toImage();
  hint->show();
  int textPixels = 0;
  for (int y = 0; y < shown.height(); ++y)
    for (int x = 0; x < shown.width(); ++x) textPixels += shown.pixel(x, y) != without.pixel(x, y);
  EXPECT_GT(textPixels, 100);

  // A drop on it reaches the window, as Qt hands a drop to the widget under the pointer or the
  // first of its parents that takes drops.
  const QPoint at = hint->mapTo(W.get(), hint->rect().center());
  QWidget* target = W->childAt(at);
  EXPECT_NE(target, hint);
  while (target && !target->acceptDrops()) target = target->parentWidget();
  ASSERT_EQ(target, W.get());
  const QString path = Dir.Write(QStringLiteral("dropped.wfm"), Recording());
  QMimeData files;
  files.setUrls({QUrl::fromLocalFile(path)});
  QDragEnterEvent enter(at, Qt::CopyAction, &files, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(target, &enter);
  QDropEvent drop(QPointF(at), Qt::CopyAction, &files, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(target, &drop);
  QApplication::processEvents();
  EXPECT_EQ(W->PageControl1->count(), 1);
  EXPECT_FALSE(hint->isVisible());
}

}  // namespace
