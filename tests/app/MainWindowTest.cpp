// The main window: caption, layout, actions and menus, the enabling rule, the status line, the
// message log and its visibility, the About box.
#include <gtest/gtest.h>

#include <QAction>
#include <QActionGroup>
#include <QCheckBox>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QScreen>
#include <QSlider>
#include <QSplitter>
#include <QStatusBar>
#include <QTextEdit>
#include <QTimer>
#include <QToolButton>

#include "AppTestSupport.h"
#include "app/About.h"
#include "app/Images.h"
#include "app/MeasureViews.h"
#include "app/Navigation.h"
#include "platform/Logger.h"
#include "platform/Version.h"
#include "testkit/WfmWriter.h"
#include "wfm/Detect.h"
#include "widgets/ColorBox.h"

namespace {

// Drives the main window through its public widgets and actions and compares what it shows with
// fixed expected values. A test calls Start for a window, acts on it by triggering actions,
// resizing or sending key events, and then reads geometry, texts, menus and enabled states.
// Dialogs are answered and recorded through the fixture's Shown, so an open command takes its file
// names from there and messages or errors can be counted afterwards. Settings have to be written
// before Start, and a reference from Start is not used again after Exit. Recordings are built in
// the test folder, so no sample files are needed.
class MainWindowTest : public ::testing::Test, public TWindowFixture {
 protected:
  // A small valid recording in the test folder.
  QString Recording(const QString& name) const {
    // The point count in the header fields and the number of generated samples are the same 600;
    // change both together, or the header no longer describes the data that follows it.
    TWfmFields f;
    f.noDatapoints = 600;
    return Dir.Write(name, BuildWfm(f, GenerateWave(TWaveKind::Sine, 600, 3, 40), {}));
  }
  // Opens the files through the open command, as chosen in its dialog.
  void Open(TfmMain& w, const QStringList& names) {
    // The answer has to be in place before the trigger, because the command asks its dialog while
    // it runs. It is cleared afterwards so that a later open command in the same test gets an
    // empty answer, which opens nothing.
    Shown.OpenAnswer = names;
    w.actFileOpenMultiple->trigger();
    Shown.OpenAnswer.clear();
  }
};

TEST_F(MainWindowTest, CaptionCarriesTheVersion) {
  TfmMain& w = Start();
  // The version is spelled out here and again in the caption, so raising it means changing both
  // literals. Comparing the two with sVersion alone would not notice an unintended change of the
  // number.
  EXPECT_EQ(sVersion, QStringLiteral("2.01.00"));
  EXPECT_EQ(w.windowTitle(), QStringLiteral("Kurvix V2.01.00"));
}

TEST_F(MainWindowTest, LayoutOfTheClientArea) {
  TfmMain& w = Start();
  const QWidget* client = w.centralWidget();
  EXPECT_EQ(client->width(), 1130);
  // The 916 px include the status bar: with its 19 px the central widget is 897 px high. The
  // heights further down are worked out from the same total.
  EXPECT_EQ(client->height() + w.StatusBar->height(), 916);
  EXPECT_EQ(w.StatusBar->height(), 19);
  EXPECT_EQ(w.pnlTop->geometry(), QRect(0, 0, 1130, 41));
  EXPECT_EQ(w.pnlBottom->height(), 177);
  EXPECT_EQ(w.splBottom->height(), 5);
  // The page area gets what the other strips leave: 916 - 19 - 41 - 177 - 5 = 674 px. A change to
  // any one strip's height shows up here as well.
  EXPECT_EQ(w.Panel1->height(), 916 - 19 - 41 - 177 - 5);
  EXPECT_EQ(w.PageControl1->count(), 0);
  // Tool bar places, as the form has them up to the grid switch.
  const struct {
    const QWidget* Widget;
    QRect Place;
  } places[] = {
      {w.btnOpen, QRect(10, 8, 25, 25)},       {w.btnSave, QRect(40, 8, 25, 25)},
      {w.ceCh1Color, QRect(108, 10, 100, 22)}, {w.ceCh2Color, QRect(258, 10, 100, 22)},
      {w.ceBkGnd, QRect(412, 10, 110, 22)},
  };
  // The trace names the widget, since the failing line is the same for all five places.
  for (const auto& p : places) {
    SCOPED_TRACE(p.Widget->objectName().toStdString());
    EXPECT_EQ(p.Widget->geometry(), p.Place);
  }
  EXPECT_EQ(w.Label1->x(), 79);
  EXPECT_EQ(w.Label2->x(), 224);
  EXPECT_EQ(w.Label3->x(), 368);
  EXPECT_EQ(w.chkGrid->pos(), QPoint(528, 12));
  // The switch starts at the form's 65 px and may be wider, as its caption's width depends on the
  // font in use. An exact width would therefore fail on some systems.
  EXPECT_GE(w.chkGrid->width(), 65);
  // From the grid colour box on, the places move over together by what the grid switch's caption
  // needs beyond its 65 px, keeping the form's 6 px gap; with room enough they are the form's.
  const int shift = w.CeGridLines->x() - 599;
  EXPECT_GE(shift, 0);
  // The switch begins at 528, so at 65 px it ends at 593 and the 6 px gap leads to 599. If the
  // font makes it 80 px wide, the shift is 15: the grid colour box moves to 614, the zoom label to
  // 724 and the slider to 757.
  EXPECT_EQ(shift, std::max(0, w.chkGrid->width() - 65));
  EXPECT_EQ(w.CeGridLines->geometry(), QRect(599 + shift, 10, 93, 22));
  EXPECT_EQ(w.Label4->x(), 709 + shift);
  EXPECT_EQ(w.sl->geometry(), QRect(742 + shift, 4, 202, 32));
  // Every caption is seen whole, nothing overlaps, everything lies inside the tool bar.
  const std::vector<QWidget*> bar = {w.btnOpen, w.btnSave, w.Label1,  w.ceCh1Color,  w.Label2, w.ceCh2Color,
                                     w.Label3,  w.ceBkGnd, w.chkGrid, w.CeGridLines, w.Label4, w.sl};
  // The casts give the braced list one element type, as it mixes labels with a check box.
  for (const QWidget* l :
       {static_cast<QWidget*>(w.Label1), static_cast<QWidget*>(w.Label2), static_cast<QWidget*>(w.Label3),
        static_cast<QWidget*>(w.Label4), static_cast<QWidget*>(w.chkGrid)})
    EXPECT_GE(l->width(), l->sizeHint().width()) << l->objectName().toStdString();
  // Starting the inner loop at i + 1 takes each pair once, 66 pairs for the twelve controls.
  // Rectangles that merely touch do not intersect, so neighbours without a gap would still pass.
  for (size_t i = 0; i < bar.size(); ++i) {
    EXPECT_TRUE(w.pnlTop->rect().contains(bar[i]->geometry())) << bar[i]->objectName().toStdString();
    for (size_t j = i + 1; j < bar.size(); ++j)
      EXPECT_FALSE(bar[i]->geometry().intersects(bar[j]->geometry()))
          << bar[i]->objectName().toStdString() << " " << bar[j]->objectName().toStdString();
  }
  // Labels line up with the colour boxes beside them.
  for (const QLabel* l : {w.Label1, w.Label2, w.Label3, w.Label4})
    EXPECT_EQ(l->geometry().center().y(), w.ceCh1Color->geometry().center().y())
        << l->objectName().toStdString();
}

// The zoom slider and its percentage stay whole and in view in a narrow window and beside the
// measurements panel; the tool bar's other controls stay whole, in their order, without overlap.
// With room for the form's places, they are the form's.
TEST_F(MainWindowTest, ToolBarKeepsTheZoomInViewWhenNarrowAndBesideThePanel) {
  TfmMain& w = Start();
  std::vector<QWidget*> bar;
  for (QWidget* c : w.pnlTop->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) bar.push_back(c);
  // findChildren gives no order by place, so the controls are sorted by their left edge. From here
  // on, neighbours in the vector are neighbours on the bar, and the order stays fixed for all the
  // cases below; a control that changed places after a resize would fail the neighbour check.
  std::sort(bar.begin(), bar.end(), [](QWidget* a, QWidget* b) { return a->x() < b->x(); });
  // The percentage label must be the rightmost control. The test stops here otherwise, since its
  // later checks rest on this order.
  ASSERT_EQ(bar.back(), w.Navigation().lblZoom);
  std::vector<QRect> form;
  // Taken before any resizing, these are the places at the starting width without the panel. The
  // cases below are compared with them.
  for (QWidget* c : bar) form.push_back(c->geometry());
  const int clientHeight = w.centralWidget()->height();
  struct {
    // The cases run in one window, one after the other, so they also test the way back: the places
    // squeezed at 800 px have to return once the width is 1130 again.
    const char* name;
    int width;
    bool panel;
  } const cases[] = {
      {"800 px", 800, false},
      {"800 px with the measurements", 800, true},
      {"full width with the measurements", 1130, true},
      {"full width", 1130, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Triggering flips the panel, so it is done only when the state differs from the wanted one.
    // Between the second and third case the panel stays open and just the width changes.
    if (w.MeasureViews().itmMeasurements->isChecked() != c.panel) w.MeasureViews().itmMeasurements->trigger();
    w.resize(c.width, w.height());
    // Lets pending resize and layout events run, so that the geometry read below is the settled
    // one.
    QApplication::processEvents();
    // A window can refuse a width below its minimum. Without this stop the remaining checks would
    // run at a width other than the one the case names.
    ASSERT_EQ(w.width(), c.width);
    // The tool bar spans the whole window even with the panel open; the panel takes no width from
    // it.
    ASSERT_EQ(w.pnlTop->width(), c.width);
    EXPECT_EQ(w.centralWidget()->height(), clientHeight);  // the plot keeps its height
    for (size_t i = 0; i < bar.size(); ++i) {
      const QString name = bar[i]->objectName();
      EXPECT_TRUE(w.pnlTop->rect().contains(bar[i]->geometry())) << name.toStdString();
      // Vertical place and height must stay as they were at the start, while the horizontal place
      // and the width may change in a narrow window.
      EXPECT_EQ(bar[i]->y(), form[i].y());
      EXPECT_EQ(bar[i]->height(), form[i].height());
      if (i + 1 < bar.size()) {
        // right() is the last pixel inside the rectangle, x + width - 1, so controls standing side
        // by side without a gap pass. A control at 10 that is 25 px wide ends at 34, and its
        // neighbour may start at 35.
        EXPECT_LT(bar[i]->geometry().right(), bar[i + 1]->x()) << name.toStdString();
      }
      // Nothing lies over it: the window shows the control itself at its middle.
      const QPoint middle = bar[i]->mapTo(&w, bar[i]->rect().center());
      // childAt returns the innermost visible child at that point, which may be a part inside the
      // control, hence the ancestor test. Unlike the comparison of neighbours, this also notices a
      // widget from outside the bar lying on top.
      QWidget* shown = w.childAt(middle);
      EXPECT_TRUE(shown == bar[i] || bar[i]->isAncestorOf(shown)) << name.toStdString();
    }
    for (QWidget* l : {static_cast<QWidget*>(w.Label1), static_cast<QWidget*>(w.Label4),
                       static_cast<QWidget*>(w.chkGrid), static_cast<QWidget*>(w.Navigation().lblZoom)})
      EXPECT_GE(l->width(), l->sizeHint().width()) << l->objectName().toStdString();
    // The percentage reads whole at its widest.
    EXPECT_GE(w.Navigation().lblZoom->width(),
              w.Navigation().lblZoom->fontMetrics().horizontalAdvance(QStringLiteral("4000%")));
    // The slider may give up part of its 202 px to make room, but keeps at least 100 px so that it
    // can still be dragged usefully.
    EXPECT_GE(w.sl->width(), 100);
    // This covers both full-width cases, with the panel open and with it closed.
    if (c.width == 1130) {
      for (size_t i = 0; i < bar.size(); ++i) EXPECT_EQ(bar[i]->geometry(), form[i]) << i;
    }
  }
}

TEST_F(MainWindowTest, ToolBarStartsWithTheFormsSettings) {
  TfmMain& w = Start();
  EXPECT_EQ(w.Label1->text(), QStringLiteral("Ch1"));
  EXPECT_EQ(w.Label2->text(), QStringLiteral("Ch2"));
  EXPECT_EQ(w.Label3->text(), QStringLiteral("BkGnd"));
  EXPECT_EQ(w.Label4->text(), QStringLiteral("Zoom"));
  EXPECT_EQ(w.chkGrid->text(), QStringLiteral("GridLines"));
  EXPECT_EQ(w.ceCh1Color->DefaultColorColor(), clOlive);
  EXPECT_EQ(w.ceCh2Color->DefaultColorColor(), clTeal);
  EXPECT_EQ(w.ceBkGnd->DefaultColorColor(), clBlack);
  EXPECT_EQ(w.CeGridLines->DefaultColorColor(), clSilver);
  // The slider's values are percentages: 100 is the actual size, and the maximum matches the
  // "4000%" that the label beside it must have room for.
  EXPECT_EQ(w.sl->minimum(), 10);
  EXPECT_EQ(w.sl->maximum(), 4000);
  EXPECT_EQ(w.sl->pageStep(), 10);
  EXPECT_EQ(w.sl->tickInterval(), 10);
  EXPECT_EQ(w.sl->value(), 100);
  EXPECT_EQ(w.sl->orientation(), Qt::Horizontal);
  // The slider clamps what it is given.
  w.sl->setValue(5000);
  // 5000 lies above the maximum, so the slider stores 4000 instead of refusing the call.
  EXPECT_EQ(w.sl->value(), 4000);
  // The tool buttons show only their pictures.
  EXPECT_EQ(w.btnOpen->toolButtonStyle(), Qt::ToolButtonIconOnly);
  EXPECT_EQ(w.btnSave->toolButtonStyle(), Qt::ToolButtonIconOnly);
  // With a default action a tool button takes its icon and enabled state from that action. This is
  // why btnSave can be expected to turn on and off together with the CSV export.
  EXPECT_EQ(w.btnOpen->defaultAction(), w.actFileOpenMultiple);
  EXPECT_EQ(w.btnSave->defaultAction(), w.actFileSaveAsCSV);
  EXPECT_EQ(w.lblMessageLog->text(), QStringLiteral("Message Log"));
  EXPECT_TRUE(w.lblMessageLog->font().bold());
  EXPECT_EQ(w.lbLog->geometry().top(), 20);
  EXPECT_EQ(w.lbLog->selectionMode(), QAbstractItemView::SingleSelection);
  // Sorting would move new lines away from the end and break the rule that the last row is the
  // newest.
  EXPECT_FALSE(w.lbLog->isSortingEnabled());
}

// One expected action. Empty strings mean there is no hint or no shortcut, and a negative Picture
// means there is no icon; ActionList treats an empty ShortHint specially, as explained there.
struct TActionRow {
  // A pointer to member, since the table exists before any window does. It is applied to the
  // started window with w.*r.Action.
  QAction* TfmMain::*Action;
  const char* Name;
  const char* Category;
  const char* Caption;
  const char* ShortHint;
  const char* LongHint;
  // The index handed to MainImage, or -1 for an action without a picture. Several actions may
  // share one index, as the colour commands do with 2.
  int Picture;
  const char* Shortcut;
};

// A new action has to be added here by hand; ActionList checks the rows of this table and does not
// look for actions missing from it.
const TActionRow kActions[] = {
    {&TfmMain::actFileOpenMultiple, "actFileOpenMultiple", "File", "&Open...", "", "", 0, "Ctrl+O"},
    {&TfmMain::actFileClose, "actFileClose", "File", "Close", "", "", -1, "Ctrl+W"},
    {&TfmMain::actFileSaveAsCSV, "actFileSaveAsCSV", "File", "Export CSV", "", "", 1, ""},
    {&TfmMain::actExportJPG, "actExportJPG", "File", "Export JPG", "", "", -1, ""},
    {&TfmMain::actExportAllCSV, "actExportAllCSV", "File", "Export All CSVs", "", "", -1, ""},
    {&TfmMain::actExportAllJPG, "actExportAllJPG", "File", "Export All JPGs", "", "", -1, ""},
    {&TfmMain::FileExit, "FileExit", "File", "E&xit", "Exit", "Quits the application", -1, "Ctrl+Q"},
    {&TfmMain::actRigolStandard, "actRigolStandard", "View", "Rigol Standard Colors (Dark)",
     "Loads Rigol Standard Colors from INI [Colors_Rigol]",
     "Loads Rigol Standard Colors from INI [Colors_Rigol]", 2, ""},
    {&TfmMain::actRigolInverted, "actRigolInverted", "View", "Rigol Inverted Colors (Light)",
     "Loads Rigol Light Colors from INI [Colors_Light]", "Loads Rigol Light Colors from INI [Colors_Light]",
     3, ""},
    {&TfmMain::actProgramStandard, "actProgramStandard", "View", "Program Standard Colors",
     "Loads Default Colors from INI [Colors_Program]", "Loads Default Colors from INI [Colors_Program]", 2,
     ""},
    {&TfmMain::actLoaduserColors, "actLoaduserColors", "View", "Load User Standard Colors",
     "Loads colors from INI [colors_user]", "Loads colors from INI [colors_user]", 2, ""},
    {&TfmMain::actSaveUserColors, "actSaveUserColors", "View", "Save Current Colors As User Colors",
     "Saves Settings to [Colors_User]", "Saves Settings to [Colors_User]", 2, ""},
    {&TfmMain::aAbout, "aAbout", "Help", "About...", "", "", -1, "F1"},
};

// Brings the icon to a fixed size and pixel format. QImage treats images of different formats as
// unequal, so the expected picture is converted to the same format before the two are compared.
QImage Pixels(const QIcon& icon) {
  return icon.pixmap(16, 16).toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

TEST_F(MainWindowTest, ActionList) {
  TfmMain& w = Start();
  for (const TActionRow& r : kActions) {
    SCOPED_TRACE(r.Name);
    const QAction* a = w.*r.Action;
    EXPECT_EQ(a->objectName().toStdString(), r.Name);
    EXPECT_EQ(a->property("category").toString().toStdString(), r.Category);
    EXPECT_EQ(a->text().toStdString(), r.Caption);
    EXPECT_EQ(a->statusTip().toStdString(), r.LongHint);
    // Qt derives a tool tip from the caption when none is set, so for an action without a short
    // hint the tool tip is not empty and is left unchecked.
    if (*r.ShortHint) {
      EXPECT_EQ(a->toolTip().toStdString(), r.ShortHint);
    }
    EXPECT_EQ(a->shortcut().toString().toStdString(), r.Shortcut);
    if (r.Picture < 0) {
      EXPECT_TRUE(a->icon().isNull());
    } else {
      EXPECT_EQ(Pixels(a->icon()),
                MainImage(r.Picture).toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied));
    }
  }
}

// The captions of a menu's items in order, "-" for a separator.
QStringList MenuCaptions(const QMenu* m) {
  QStringList out;
  // Captions are taken as stored, with the "&" that marks the access key, so the expected lists
  // must contain it too.
  for (const QAction* a : m->actions()) out << (a->isSeparator() ? QStringLiteral("-") : a->text());
  return out;
}

TEST_F(MainWindowTest, MainMenu) {
  TfmMain& w = Start();
  QStringList top;
  for (const QAction* a : w.menuBar()->actions()) top << a->text();
  EXPECT_EQ(top, (QStringList{"&File", "View", "Help"}));
  // Order and separators count as well as the texts. "Expor&t…" ends in the single ellipsis
  // character, while the other captions use three dots.
  EXPECT_EQ(MenuCaptions(w.File1),
            (QStringList{"&Open...", "Open &Recent", "Close", "-", "Export CSV", "Export Image", "-",
                         "Export All CSVs", "Export All Images", "Expor&t…", "-", "Image As JPG",
                         "Image As PNG", "-", "CSV with Time Column", "-", "E&xit"}));
  EXPECT_EQ(MenuCaptions(w.View1), (QStringList{"Rigol Standard Colors (Dark)",
                                                "Rigol Inverted Colors (Light)",
                                                "Program Standard Colors",
                                                "Load User Standard Colors",
                                                "-",
                                                "Save Current Colors As User Colors",
                                                "-",
                                                "Channel 3 Color...",
                                                "Channel 4 Color...",
                                                "Default Colors for Channels 3 and 4",
                                                "-",
                                                "Message Log",
                                                "-",
                                                "Zoom In",
                                                "Zoom Out",
                                                "Zoom to Fit",
                                                "Actual Size",
                                                "-",
                                                "Next Tab",
                                                "Previous Tab",
                                                "-",
                                                "Time Axis",
                                                "Cursors",
                                                "Measurements",
                                                "Overview",
                                                "-",
                                                "DS1000Z Calibration"}));
  EXPECT_EQ(MenuCaptions(w.About1), QStringList{"About..."});
  // The items with their own captions run their actions.
  int jpg = 0, allJpg = 0;
  QObject::connect(w.actExportJPG, &QAction::triggered, [&] { ++jpg; });
  QObject::connect(w.actExportAllJPG, &QAction::triggered, [&] { ++allJpg; });
  // The commands would write files; only their running is counted here.
  QObject::disconnect(w.actExportJPG, &QAction::triggered, &w.Exports(), nullptr);
  // Naming the receiver removes just the connections to the export object; the counting lambdas
  // connected above stay. Without this the triggers would start real exports.
  QObject::disconnect(w.actExportAllJPG, &QAction::triggered, &w.Exports(), nullptr);
  // The two image items are disabled while no tab is open, and triggering a disabled action does
  // nothing, so the counters would stay at 0 without a recording.
  Open(w, {Recording(QStringLiteral("x.wfm"))});
  ASSERT_EQ(w.PageControl1->count(), 1);
  w.ExportJPG1->trigger();
  w.ExportJPG2->trigger();
  EXPECT_EQ(jpg, 1);
  EXPECT_EQ(allJpg, 1);
}

TEST_F(MainWindowTest, ImageFormatItemsExcludeEachOtherAndStartWithPNG) {
  TfmMain& w = Start();
  EXPECT_TRUE(w.itmAsPNG->isChecked());
  EXPECT_FALSE(w.itmAsJPG->isChecked());
  w.itmAsJPG->trigger();
  EXPECT_TRUE(w.itmAsJPG->isChecked());
  EXPECT_FALSE(w.itmAsPNG->isChecked());
  // A plain checkable action would be switched off by a second trigger. In an exclusive group the
  // ticked item stays ticked, so one format is chosen at any time.
  w.itmAsJPG->trigger();  // choosing the ticked one keeps it
  EXPECT_TRUE(w.itmAsJPG->isChecked());
  w.itmAsPNG->trigger();
  EXPECT_TRUE(w.itmAsPNG->isChecked());
  EXPECT_FALSE(w.itmAsJPG->isChecked());
  // Not stored: the next start begins with PNG again.
  w.itmAsJPG->trigger();
  // JPG is ticked when the window goes away, so PNG in the next window shows that the choice was
  // not carried over.
  Exit();
  TfmMain& again = Start();
  EXPECT_TRUE(again.itmAsPNG->isChecked());
}

TEST_F(MainWindowTest, FileCommandsNeedASelectedTab) {
  TfmMain& w = Start();
  const std::vector<QAction*> needTab = {w.actFileClose,    w.actFileSaveAsCSV, w.actExportJPG,
                                         w.actExportAllCSV, w.actExportAllJPG,  w.ExportJPG1,
                                         w.ExportJPG2};
  const std::vector<QAction*> always = {
      w.actFileOpenMultiple, w.actRigolStandard,  w.actRigolInverted, w.actProgramStandard,
      w.actLoaduserColors,   w.actSaveUserColors, w.FileExit,         w.aAbout,
      w.itmMessageLog};
  // Compares both lists and the two tool buttons with one expected state. The buttons are checked
  // apart from their actions because they have an enabled state of their own.
  auto check = [&](bool tab) {
    for (QAction* a : needTab) EXPECT_EQ(a->isEnabled(), tab) << a->objectName().toStdString();
    for (QAction* a : always) EXPECT_TRUE(a->isEnabled()) << a->objectName().toStdString();
    EXPECT_EQ(w.btnSave->isEnabled(), tab);
    EXPECT_TRUE(w.btnOpen->isEnabled());
  };
  {
    // The braces end the trace with its step. Since check reports the same lines whichever step
    // fails, this text tells which one it was.
    SCOPED_TRACE("no tab");
    check(false);
  }
  Open(w, {Recording(QStringLiteral("a.wfm"))});
  {
    SCOPED_TRACE("one file open");
    ASSERT_EQ(w.PageControl1->count(), 1);
    check(true);
  }
  // Together with the recording already open this makes three tabs, so the close below leaves two,
  // and the commands must stay enabled because a tab is still selected.
  Open(w, {Recording(QStringLiteral("b.wfm")), Recording(QStringLiteral("c.wfm"))});
  w.actFileClose->trigger();
  {
    SCOPED_TRACE("one of three closed");
    ASSERT_EQ(w.PageControl1->count(), 2);
    check(true);
  }
  w.actFileClose->trigger();
  // The second of the two closes takes the last tab away, from two to none, and the commands have
  // to go back to disabled.
  w.actFileClose->trigger();
  {
    SCOPED_TRACE("last tab closed");
    ASSERT_EQ(w.PageControl1->count(), 0);
    check(false);
  }
  EXPECT_TRUE(Shown.Errors.isEmpty()) << Shown.Errors.join(QLatin1Char('\n')).toStdString();
  EXPECT_TRUE(Shown.Messages.isEmpty()) << Shown.Messages.join(QLatin1Char('\n')).toStdString();
}

TEST_F(MainWindowTest, StatusLineShowsTheLongHint) {
  TfmMain& w = Start();
  // Empty until the first change of the hint.
  EXPECT_EQ(w.StatusText(), QString());
  // Highlighting items of the menus as the user does.
  w.menuBar()->setActiveAction(w.File1->menuAction());
  // Lets the menu open, so that the highlighting below happens in a visible menu as it does for a
  // user.
  QApplication::processEvents();
  ASSERT_TRUE(w.File1->isVisible());
  w.File1->setActiveAction(w.FileExit);
  EXPECT_EQ(w.StatusText(), QStringLiteral("Quits the application"));
  // This action has no long hint, so the line has to fall back to "Ready." and must not keep the
  // text of the item highlighted before.
  w.File1->setActiveAction(w.actFileClose);
  EXPECT_EQ(w.StatusText(), QStringLiteral("Ready."));
  w.File1->hide();
  w.menuBar()->setActiveAction(w.View1->menuAction());
  QApplication::processEvents();
  w.View1->setActiveAction(w.actRigolInverted);
  EXPECT_EQ(w.StatusText(), QStringLiteral("Loads Rigol Light Colors from INI [Colors_Light]"));
  w.View1->hide();
  // The rule itself: the part after the first bar, else the whole hint, and "Ready." for nothing.
  const struct {
    const char* Hint;
    const char* Shown;
  } cases[] = {{"Exit|Quits the application", "Quits the application"},
               {"Saves Settings to [Colors_User]", "Saves Settings to [Colors_User]"},
               {"a|b|c", "b|c"},
               {"short|", "Ready."},
               {"", "Ready."}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Hint);
    // Hands the hint straight to the handler, which reaches forms that the menus do not produce.
    // Only the first bar divides: "a|b|c" gives "b|c". With "short|" nothing follows the bar, so
    // the result is "Ready." and not "short".
    w.AppEventsHint(QString::fromLatin1(c.Hint));
    EXPECT_EQ(w.StatusText().toStdString(), c.Shown);
  }
}

TEST_F(MainWindowTest, LogSelectsItsLastLine) {
  TfmMain& w = Start();
  // These lines fill rows 0 to 39, and the formatted one below becomes row 40, the 41st. That is
  // more than the log can show at once, so the last row is in view only if the list has scrolled.
  for (int i = 0; i < 40; ++i) LogMsg(QStringLiteral("line %1").arg(i));
  LogMsg(QStringLiteral("Ch%d: Min/Max: %g/%g"), {1, -0.5, 2.25});
  ASSERT_EQ(w.lbLog->count(), 41);
  EXPECT_EQ(w.lbLog->item(40)->text(), QStringLiteral("Ch1: Min/Max: -0.5/2.25"));
  EXPECT_EQ(w.lbLog->currentRow(), 40);
  ASSERT_EQ(w.lbLog->selectedItems().size(), 1);
  EXPECT_EQ(w.lbLog->selectedItems()[0], w.lbLog->item(40));
  // Scrolled into view.
  QApplication::processEvents();
  // Intersecting is enough: a last row that is partly cut off still counts as scrolled into view.
  EXPECT_TRUE(w.lbLog->viewport()->rect().intersects(w.lbLog->visualItemRect(w.lbLog->item(40))));
  // After the window is gone, lines go nowhere.
  Exit();
  // There is nothing to compare here. The call has to return without touching the list that went
  // away with the window.
  LogMsg(QStringLiteral("after"));
}

TEST_F(MainWindowTest, MessageLogHiddenBySettingsAndShownByTheMenu) {
  // Written before Start, so that the window finds the setting when it is created.
  WriteIni("[General]\r\nViewMessageLog=0\r\n");
  TfmMain& w = Start();
  EXPECT_FALSE(w.itmMessageLog->isChecked());
  EXPECT_FALSE(w.pnlBottom->isVisible());
  EXPECT_FALSE(w.splBottom->isVisible());
  // The page area reaches down to the status line.
  EXPECT_EQ(w.Panel1->height(), 916 - 19 - 41);
  // The log was hidden from the start, so this is the first time its panel and splitter are laid
  // out. The checks below make sure they come up in the right order: page area, splitter, log
  // panel.
  w.itmMessageLog->trigger();
  QApplication::processEvents();
  EXPECT_TRUE(w.itmMessageLog->isChecked());
  EXPECT_TRUE(w.pnlBottom->isVisible());
  EXPECT_TRUE(w.splBottom->isVisible());
  // The splitter lies directly above the log panel.
  EXPECT_EQ(w.splBottom->geometry().bottom() + 1, w.pnlBottom->geometry().top());
  EXPECT_EQ(w.Panel1->geometry().bottom() + 1, w.splBottom->geometry().top());
  EXPECT_GT(w.pnlBottom->height(), 0);
  w.itmMessageLog->trigger();
  QApplication::processEvents();
  EXPECT_FALSE(w.pnlBottom->isVisible());
  EXPECT_FALSE(w.splBottom->isVisible());
}

TEST_F(MainWindowTest, CtrlORunsTheOpenCommandFromAnywhere) {
  TfmMain& w = Start();
  QApplication::setActiveWindow(&w);
  // A list, a colour box and a slider, each of which handles keys in its own way and could swallow
  // the combination before it reaches the command.
  for (QWidget* target :
       {static_cast<QWidget*>(w.lbLog), static_cast<QWidget*>(w.ceBkGnd), static_cast<QWidget*>(w.sl)}) {
    SCOPED_TRACE(target->objectName().toStdString());
    target->setFocus();
    // The count runs on through the loop, so each round compares with its own starting value.
    const int before = Shown.OpenDialogs;
    QKeyEvent press(QEvent::KeyPress, Qt::Key_O, Qt::ControlModifier);
    QApplication::sendEvent(target, &press);
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_O, Qt::ControlModifier);
    QApplication::sendEvent(target, &release);
    // The open dialog was asked for (and cancelled: nothing opens).
    EXPECT_EQ(Shown.OpenDialogs, before + 1);
    EXPECT_EQ(w.PageControl1->count(), 0);
  }
}

TEST_F(MainWindowTest, ExitClosesWithoutAQuestion) {
  TfmMain& w = Start();
  w.FileExit->trigger();
  EXPECT_FALSE(w.isVisible());
  EXPECT_TRUE(Shown.Messages.isEmpty());
  EXPECT_TRUE(Shown.Errors.isEmpty());
  // The second window is closed directly instead of through the action. close() returns true only
  // if the window accepted the request, so a question or a refusal on that path would show up.
  TfmMain& again = Start();
  EXPECT_TRUE(again.close());
  EXPECT_FALSE(again.isVisible());
}

TEST_F(MainWindowTest, AboutBoxIsModalCentredAndClosesWithEnter) {
  TfmMain& w = Start();
  TfmAboutBox box;
  // The About command shows the box this global points to. It is set back to null after the
  // trigger, before the local box is destroyed, so that no pointer to a dead dialog remains.
  fmAboutBox = &box;
  bool seen = false;
  // Queued before the trigger, because the trigger does not return until the modal box is closed.
  // The timer fires inside the dialog's own event loop, where the checks run and the key press
  // ends it. The seen flag proves that this happened.
  QTimer::singleShot(0, [&] {
    seen = box.isVisible() && box.isModal();
    EXPECT_EQ(box.windowTitle(), QStringLiteral("AboutBox"));
    EXPECT_EQ(box.size(), QSize(350, 214));
    EXPECT_EQ(box.Memo1->toPlainText(), TfmAboutBox::CreditsText());
    EXPECT_TRUE(box.Memo1->isReadOnly());
    EXPECT_TRUE(box.OKBtn->isDefault());
    EXPECT_EQ(box.OKBtn->geometry(), QRect(119, 180, 75, 25));
    const QRect screen = box.screen()->availableGeometry();
    // Allows for rounding when odd sizes are halved. The horizontal and vertical distances are
    // added, so 1 px off in both directions passes, while 2 px and 1 px does not.
    EXPECT_LE((box.frameGeometry().center() - screen.center()).manhattanLength(), 2);
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    // A dialog answers Return by clicking its default button. That closes the box with Accepted,
    // which is checked after the trigger has returned.
    QApplication::sendEvent(&box, &enter);
  });
  w.aAbout->trigger();
  fmAboutBox = nullptr;
  EXPECT_TRUE(seen);
  EXPECT_FALSE(box.isVisible());
  EXPECT_EQ(box.result(), QDialog::Accepted);
  EXPECT_TRUE(TfmAboutBox::CreditsText().contains(QStringLiteral("Kurvix")));
}

// The credits name the version and every family a reader takes, as the detection's table lists
// them, and no channel count that only one family has.
TEST_F(MainWindowTest, AboutBoxNamesTheVersionAndTheFamiliesKurvixReads) {
  const QString credits = TfmAboutBox::CreditsText();
  EXPECT_TRUE(credits.startsWith(QStringLiteral("Kurvix V") + QString::fromLatin1(kKurvixVersion) +
                                 QLatin1Char('\n')))
      << credits.toStdString();
  // With an empty list the loop below would check nothing and the test would pass without having
  // shown anything.
  ASSERT_FALSE(ReadableFamilies().isEmpty());
  for (const QString& family : ReadableFamilies()) {
    SCOPED_TRACE(family.toStdString());
    EXPECT_TRUE(credits.contains(family));
  }
  // Families without a reader are not claimed.
  for (const TFamilySignature& f : FamilySignatures()) {
    if (!f.Readable()) {
      // The space after the name keeps a longer family name from matching: if "DS1000" had no
      // reader, "DS1000Z" in the credits would not count as naming it.
      EXPECT_FALSE(credits.contains(QString::fromLatin1(f.Family) + QLatin1Char(' '))) << f.Family;
    }
  }
  EXPECT_FALSE(credits.contains(QStringLiteral("channel 1 and channel 2")));
  EXPECT_FALSE(credits.contains(QStringLiteral("DS1000-series")));
}

TEST_F(MainWindowTest, ActiveFileStartsCleared) {
  TfmMain& w = Start();
  EXPECT_EQ(w.ActiveFile(), nullptr);
  EXPECT_TRUE(w.OpenedFiles().empty());
  // The part before the bar is the text shown to the user, the part after it the file pattern.
  EXPECT_EQ(w.dlgOpen().Filter, QStringLiteral("Rigol WFM Files|*.WFM"));
  EXPECT_EQ(w.dlgOpen().DefaultExt, QStringLiteral("WFM"));
}

TEST_F(MainWindowTest, ColourCommandsRepaintNothingWithoutATab) {
  TfmMain& w = Start();
  // Runs the colour commands while no page exists, so their repainting finds nothing to draw on;
  // that must neither raise an error nor create a tab.
  for (QAction* a : {w.actProgramStandard, w.actRigolInverted, w.actRigolStandard, w.actLoaduserColors,
                     w.actSaveUserColors})
    a->trigger();
  EXPECT_TRUE(Shown.Errors.isEmpty());
  EXPECT_EQ(w.PageControl1->count(), 0);
}

}  // namespace
