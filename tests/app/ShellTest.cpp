// The application object's default error handler, the dialog seams, the busy cursor and the
// pictures of the image list.
#include <gtest/gtest.h>

#include <QMouseEvent>
#include <QPushButton>
#include <stdexcept>

#include "AppTestSupport.h"
#include "app/Images.h"
#include "platform/Errors.h"
#include "widgets/Application.h"
#include "widgets/BusyCursor.h"

namespace {

// An object whose event handler raises what it is told to.
class TThrower : public QObject {
 public:
  // When empty, the event is handled without an exception.
  std::function<void()> Raise;
  // Counted before Raise is called, so an event whose handling throws is counted as well.
  int Handled = 0;

 protected:
  // Reacts to QEvent::User alone. Other events go to QObject, so they can neither raise anything
  // nor disturb the count.
  bool event(QEvent* e) override {
    if (e->type() != QEvent::User) return QObject::event(e);
    ++Handled;
    if (Raise) Raise();
    return true;
  }
};

// The cases below need this: it is the application object that catches what leaves a handler, and
// a plain QApplication would not show it in a box.
TEST(ShellTest, TheApplicationObjectIsTheProgramsOwn) {
  EXPECT_NE(dynamic_cast<TApplication*>(qApp), nullptr);
}

// Covers the program's own exceptions, a standard one and a thrown int, which carries no text and
// is shown as "Unknown error".
TEST(ShellTest, ExceptionLeavingAHandlerIsShownAndTheProgramGoesOn) {
  const struct {
    const char* Name;
    std::function<void()> Raise;
    const char* Shown;
  } cases[] = {
      {"range check", [] { throw ERangeError(); }, "Range check error"},
      {"list index", [] { throw EListError(3); }, "List index out of bounds (3)"},
      {"file open",
       [] { throw EFOpenError(QStringLiteral("/x/y.wfm"), QStringLiteral("Permission denied.")); },
       "Cannot open file \"/x/y.wfm\". Permission denied."},
      {"a standard exception", [] { throw std::runtime_error("boom"); }, "boom"},
      {"anything else", [] { throw 42; }, "Unknown error"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    TShownBoxes shown;
    TThrower t;
    t.Raise = c.Raise;
    QEvent sent(QEvent::User);
    // The handler never gets to return true, so the caller sees the event as not handled.
    EXPECT_FALSE(QCoreApplication::sendEvent(&t, &sent));
    // Through the event loop as well.
    QCoreApplication::postEvent(&t, new QEvent(QEvent::User));
    // The posted event is delivered here. It was made with new because the queue takes ownership
    // of it, while the sent one can live on the stack.
    QCoreApplication::processEvents();
    EXPECT_EQ(t.Handled, 2);
    // One box for each delivery, both with the same text.
    EXPECT_EQ(shown.Errors, QStringList({QString::fromLatin1(c.Shown), QString::fromLatin1(c.Shown)}));
    // The next event is handled as usual.
    t.Raise = nullptr;
    // With nothing to raise, the handler returns true and the number of boxes stays at two.
    QEvent next(QEvent::User);
    EXPECT_TRUE(QCoreApplication::sendEvent(&t, &next));
    EXPECT_EQ(shown.Errors.size(), 2);
  }
}

// Here the exception starts in a slot and has to pass through the button's own mouse handling. The
// second round shows that the button still reacts after the first exception.
TEST(ShellTest, ExceptionFromAClickHandlerIsShown) {
  TShownBoxes shown;
  QPushButton b(QStringLiteral("Go"));
  int clicks = 0;
  QObject::connect(&b, &QPushButton::clicked, [&] {
    ++clicks;
    throw EIntOverflow();
  });
  b.resize(80, 25);
  b.show();
  // A point inside the 80 by 25 button. Press and release must both fall on the button to make a
  // click.
  const QPointF at(40, 12);
  for (int i = 0; i < 2; ++i) {
    QMouseEvent press(QEvent::MouseButtonPress, at, b.mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QCoreApplication::sendEvent(&b, &press);
    // The button state is the one after the event, so a release of the only pressed button carries
    // none.
    QMouseEvent release(QEvent::MouseButtonRelease, at, b.mapToGlobal(at), Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QCoreApplication::sendEvent(&b, &release);
  }
  EXPECT_EQ(clicks, 2);
  EXPECT_EQ(shown.Errors,
            QStringList({QStringLiteral("Integer overflow"), QStringLiteral("Integer overflow")}));
}

// Messages and errors are collected in separate lists, and the carriage return within the text is
// kept as it is.
TEST(ShellTest, MessageSeamRecordsTheText) {
  TShownBoxes shown;
  ShowMessage(QStringLiteral("Exception Loading /a/b.wfm\rError Invalid File"));
  ShowErrorBox(QStringLiteral("Range check error"));
  EXPECT_EQ(shown.Messages, QStringList{QStringLiteral("Exception Loading /a/b.wfm\rError Invalid File")});
  EXPECT_EQ(shown.Errors, QStringList{QStringLiteral("Range check error")});
}

TEST(ShellTest, OpenDialogSeamReturnsTheChosenNames) {
  TOpenDialog dlg;
  dlg.Filter = QStringLiteral("Rigol WFM Files|*.WFM");
  dlg.DefaultExt = QStringLiteral("WFM");
  EXPECT_EQ(dlg.QtNameFilters(), QStringList{QStringLiteral("Rigol WFM Files (*.WFM)")});
  QStringList answer;
  QString filterSeen;
  // Stands in for the dialog and returns whatever answer holds at the time. It refers to local
  // variables, so the previous hook is put back before the function ends.
  TOpenFilesHook old = SetOpenFilesHook([&](const TOpenDialog& d) {
    filterSeen = d.Filter;
    return answer;
  });
  answer = {QStringLiteral("/d/1.wfm"), QStringLiteral("/d/2.WFM")};
  EXPECT_TRUE(dlg.Execute());
  EXPECT_EQ(dlg.Files(), answer);
  EXPECT_EQ(filterSeen, dlg.Filter);
  answer.clear();  // Cancel
  EXPECT_FALSE(dlg.Execute());
  // A cancelled dialog leaves an empty list, not the two names of the previous call.
  EXPECT_TRUE(dlg.Files().isEmpty());
  SetOpenFilesHook(std::move(old));

  // The filter text alternates names and patterns. Semicolons between patterns turn into spaces,
  // so "*.png;*.jpg" becomes "(*.png *.jpg)".
  TOpenDialog two;
  two.Filter = QStringLiteral("Pictures|*.png;*.jpg|All|*");
  EXPECT_EQ(two.QtNameFilters(), (QStringList{"Pictures (*.png *.jpg)", "All (*)"}));
}

TEST(ShellTest, BusyCursorIsRestoredHoweverTheScopeEnds) {
  // An override cursor left over from elsewhere would make the later null checks meaningless.
  ASSERT_EQ(QGuiApplication::overrideCursor(), nullptr);
  {
    TBusyCursor busy;
    ASSERT_NE(QGuiApplication::overrideCursor(), nullptr);
    EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::WaitCursor);
  }
  EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
  // Leaves the scope by an exception, where only the destructor can restore the cursor.
  try {
    TBusyCursor busy;
    throw ERangeError();
  } catch (const ERangeError&) {
  }
  EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

TEST(ShellTest, FourDistinctPictures) {
  std::vector<QImage> images;
  for (int i = 0; i < kMainImageCount; ++i) {
    SCOPED_TRACE(i);
    // One common pixel format, so that the comparison between pictures is about their pixels.
    const QImage img = MainImage(i).toImage().convertToFormat(QImage::Format_ARGB32);
    EXPECT_EQ(img.size(), QSize(16, 16));
    // Every one of the 256 pixels falls into one of the two counts, with the line drawn at an
    // alpha of 128.
    int opaque = 0, transparent = 0;
    for (int y = 0; y < 16; ++y)
      for (int x = 0; x < 16; ++x) (qAlpha(img.pixel(x, y)) > 128 ? opaque : transparent)++;
    // A picture on a see-through ground.
    EXPECT_GT(opaque, 40);
    EXPECT_GT(transparent, 10);
    // Comparing with the earlier pictures only is enough to cover each pair once.
    for (const QImage& earlier : images) EXPECT_NE(img, earlier);
    images.push_back(img);
  }
  EXPECT_FALSE(AppIcon().isNull());
}

}  // namespace
