/*
 * Checks how a TColor becomes a QColor, and how TColorBox lists, selects and reports colours. The
 * conversion tests run tables of values through ColorToQColor, the system colours under a palette
 * made for the test. The box tests drive the widget through its setters, through key events and,
 * for the custom entry, through a hook that supplies the picked colour. The application palette
 * and the hook are shared by the whole process, so scope objects put the old ones back when a test
 * ends. A signal counter tells the user's changes from those made by code.
 */
#include "canvas/QtColor.h"
#include "platform/Color.h"

#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QKeyEvent>
#include <QPalette>

#include "widgets/ColorBox.h"

namespace {

// Counts the changed() signals of a box.
struct TChangeCount {
  // The lambda keeps this object's address and the connection has no context object to end it, so
  // a counter must not be copied or moved, and its box must not signal once the counter is gone.
  explicit TChangeCount(TColorBox& box) {
    QObject::connect(&box, &TColorBox::changed, [this] { ++Count; });
  }
  int count() const { return Count; }
  void clear() { Count = 0; }
  int Count = 0;
};

// --- ColorToQColor ---------------------------------------------------------------------------

TEST(ColorTest, PlainColoursAreTheirBytes) {
  // The low byte is red and the third byte blue: 0xFF8B8B gives R 0x8B, G 0x8B, B 0xFF.
  const struct {
    TColor C;
    int R, G, B;
  } cases[] = {
      {clBlack, 0, 0, 0},
      {clRed, 255, 0, 0},
      {clLime, 0, 255, 0},
      {clBlue, 0, 0, 255},
      {clOlive, 0x80, 0x80, 0},
      {clTeal, 0, 0x80, 0x80},
      {0xFF8B8B, 0x8B, 0x8B, 0xFF},
      {0x8A88F9, 0xF9, 0x88, 0x8A},
      {0x727322, 0x22, 0x73, 0x72},
      {clMoneyGreen, 0xC0, 0xDC, 0xC0},
      {clSkyBlue, 0xA6, 0xCA, 0xF0},
      // The top byte of a non-negative value carries no colour.
      {0x01000080, 0x80, 0, 0},
      {0x20000000, 0, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.C);
    const QColor q = ColorToQColor(c.C);
    EXPECT_EQ(q.red(), c.R);
    EXPECT_EQ(q.green(), c.G);
    EXPECT_EQ(q.blue(), c.B);
    EXPECT_EQ(q.alpha(), 255);
  }
}

// Sets the application palette for one test and restores it.
class TPaletteScope {
 public:
  // FOld is filled before the body runs, so it holds the palette in force before p replaces it.
  explicit TPaletteScope(const QPalette& p) : FOld(QApplication::palette()) { QApplication::setPalette(p); }
  ~TPaletteScope() { QApplication::setPalette(FOld); }

 private:
  QPalette FOld;
};

TEST(ColorTest, SystemColoursFollowTheApplicationPalette) {
  QPalette p = QApplication::palette();
  p.setColor(QPalette::Button, QColor(1, 2, 3));
  p.setColor(QPalette::Base, QColor(4, 5, 6));
  p.setColor(QPalette::Text, QColor(7, 8, 9));
  p.setColor(QPalette::Highlight, QColor(10, 11, 12));
  p.setColor(QPalette::HighlightedText, QColor(13, 14, 15));
  p.setColor(QPalette::ButtonText, QColor(16, 17, 18));
  p.setColor(QPalette::ToolTipBase, QColor(19, 20, 21));
  p.setColor(QPalette::Window, QColor(22, 23, 24));
  p.setColor(QPalette::WindowText, QColor(25, 26, 27));
  // Made after the last setColor, since the constructor applies p as it is at that moment.
  TPaletteScope scope(p);
  const struct {
    const char* Name;
    TColor C;
    QColor Expected;
  } cases[] = {
      {"clBtnFace", clBtnFace, QColor(1, 2, 3)},
      {"clWindow", clWindow, QColor(4, 5, 6)},
      {"clWindowText", clWindowText, QColor(7, 8, 9)},
      {"clHighlight", clHighlight, QColor(10, 11, 12)},
      {"clHighlightText", clHighlightText, QColor(13, 14, 15)},
      {"clBtnText", clBtnText, QColor(16, 17, 18)},
      {"clInfoBk", clInfoBk, QColor(19, 20, 21)},
      {"clMenu", clMenu, QColor(22, 23, 24)},
      {"clMenuText", clMenuText, QColor(25, 26, 27)},
      // Only the low byte names the colour, as the window system reads a negative value.
      {"any negative value", static_cast<TColor>(0x8000000F), QColor(1, 2, 3)},
      // Indexes the system does not know give black.
      {"index 25", SystemColor(25), QColor(0, 0, 0)},
      {"index 31", SystemColor(31), QColor(0, 0, 0)},
      {"index 255", SystemColor(255), QColor(0, 0, 0)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    EXPECT_EQ(ColorToQColor(c.C).rgba(), c.Expected.rgba());
  }
}

// --- The colour box --------------------------------------------------------------------------

TEST(ColorBoxTest, ListsCustomDefaultStandardExtendedAndSystemColours) {
  TColorBox box;
  // Entries 0 and 1 are Custom and Default, 2 to 17 standard, 18 to 21 extended and 22 to 51
  // system, 52 in all. The loops below index by these bounds, so a wrong count stops the test
  // here.
  ASSERT_EQ(box.count(), 2 + 16 + 4 + 30);
  EXPECT_EQ(box.ColorNames(TColorBox::kCustomIndex), QStringLiteral("Custom..."));
  EXPECT_EQ(box.ColorNames(TColorBox::kDefaultIndex), QStringLiteral("Default"));
  const TColor standard[] = {clBlack,  clMaroon, clGreen, clOlive,  clNavy, clPurple,  clTeal, clGray,
                             clSilver, clRed,    clLime,  clYellow, clBlue, clFuchsia, clAqua, clWhite};
  for (int i = 0; i < 16; ++i) EXPECT_EQ(box.Colors(2 + i), standard[i]) << i;
  const TColor extended[] = {0xC0DCC0, 0xF0CAA6, 0xF0FBFF, 0xA4A0A0};
  for (int i = 0; i < 4; ++i) EXPECT_EQ(box.Colors(18 + i), extended[i]) << i;
  for (int i = 22; i < box.count(); ++i) EXPECT_TRUE(IsSystemColor(box.Colors(i))) << i;
  EXPECT_EQ(box.Colors(22), clScrollBar);
  EXPECT_EQ(box.Colors(box.count() - 1), clMenuBar);
  // Names that tell the colours apart, once each.
  QStringList names;
  for (int i = 0; i < box.count(); ++i) names << box.ColorNames(i);
  EXPECT_EQ(names.removeDuplicates(), 0);
}

TEST(ColorBoxTest, SetSelectedPicksTheNamedEntryOrMakesTheColourCustom) {
  const struct {
    const char* Name;
    TColor C;
    const char* Entry;
  } cases[] = {
      {"standard", clOlive, "Olive"},
      {"extended", clMoneyGreen, "Money Green"},
      {"system", clBtnFace, "Button Face"},
      {"another system", clInfoBk, "Info Background"},
      {"not in the list", 0x123456, "Custom..."},
      {"light blue preset", 0xFF8B8B, "Custom..."},
  };
  TColorBox box;
  box.SetDefaultColorColor(clTeal);
  TChangeCount changed(box);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    box.SetSelected(c.C);
    // A custom colour must come back exactly, also after another one: the last case replaces
    // 0x123456 while the custom entry is already current.
    EXPECT_EQ(box.Selected(), c.C);
    EXPECT_EQ(box.currentText().toStdString(), c.Entry);
  }
  // Only the user's choices are changes.
  EXPECT_EQ(changed.count(), 0);
}

TEST(ColorBoxTest, DefaultEntryShowsTheDefaultColour) {
  TColorBox box;
  box.SetDefaultColorColor(clOlive);
  box.setCurrentIndex(TColorBox::kDefaultIndex);
  EXPECT_EQ(box.Selected(), clOlive);
  // A default colour the list lacks is selected through the default entry.
  box.SetDefaultColorColor(0x010203);
  // 0x010203 has no named entry and would become custom, but it equals the default colour, and
  // that match wins.
  box.SetSelected(0x010203);
  EXPECT_EQ(box.currentIndex(), TColorBox::kDefaultIndex);
  EXPECT_EQ(box.Selected(), 0x010203);
}

void PressKey(QWidget* w, int key) {
  QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
  // sendEvent delivers at once and does not take the event over, so an event on the stack will do
  // and the widget has reacted by the time the call returns.
  QApplication::sendEvent(w, &press);
  QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier);
  QApplication::sendEvent(w, &release);
}

TEST(ColorBoxTest, UserChoiceRaisesChanged) {
  TColorBox box;
  box.SetSelected(clOlive);
  TChangeCount changed(box);
  PressKey(&box, Qt::Key_Down);
  EXPECT_EQ(changed.count(), 1);
  EXPECT_EQ(box.Selected(), clNavy);
}

class TPickHookScope {
 public:
  explicit TPickHookScope(TColorBox::TPickColorHook h) : FOld(TColorBox::SetPickColorHook(std::move(h))) {}
  ~TPickHookScope() { TColorBox::SetPickColorHook(std::move(FOld)); }

 private:
  TColorBox::TPickColorHook FOld;
};

TEST(ColorBoxTest, CustomEntryAsksForAColour) {
  // Captured by reference: the test changes the answer between picks, and an empty one stands for
  // Cancel. Both variables are declared before the hook scope, so they outlive it.
  std::optional<TColor> answer;
  std::vector<TColor> asked;
  TPickHookScope hook([&](QWidget*, TColor initial) {
    asked.push_back(initial);
    return answer;
  });
  TColorBox box;
  box.SetDefaultColorColor(clTeal);
  box.SetSelected(clBlack);  // the first entry below Default
  TChangeCount changed(box);

  // Up twice from Black reaches the custom entry through Default.
  answer = 0x102030;
  PressKey(&box, Qt::Key_Up);  // Default
  ASSERT_EQ(box.currentIndex(), TColorBox::kDefaultIndex);
  PressKey(&box, Qt::Key_Up);  // Custom...
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0], clTeal);  // starts from the colour shown before
  EXPECT_EQ(box.currentIndex(), TColorBox::kCustomIndex);
  EXPECT_EQ(box.Selected(), 0x102030);
  EXPECT_EQ(changed.count(), 2);

  // Cancel goes back to what was selected and changes nothing.
  box.SetSelected(clRed);
  changed.clear();
  answer.reset();
  box.setCurrentIndex(TColorBox::kCustomIndex);
  // setCurrentIndex does not emit activated, which QComboBox keeps for the user's choices, so the
  // signal is sent by hand. The box must still know Red although the custom entry is already
  // current.
  Q_EMIT box.activated(TColorBox::kCustomIndex);
  EXPECT_EQ(box.Selected(), clRed);
  EXPECT_EQ(box.currentText(), QStringLiteral("Red"));
  EXPECT_EQ(changed.count(), 0);
}

TEST(ColorBoxTest, PopupIsWideEnoughForTheNames) {
  TColorBox box;
  box.resize(100, 22);
  box.show();
  box.showPopup();
  // The list must be as wide as its entries ask for, although the box itself is only 100 pixels
  // wide.
  EXPECT_GE(box.view()->width(), box.view()->sizeHintForColumn(0));
  box.hidePopup();
}

}  // namespace
