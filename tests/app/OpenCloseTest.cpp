// Opening and closing recordings in the main window: the open command with its per-file error box,
// the tabs and the list of open files kept in step, the load report in the log, the plot's width at
// zoom 100, the close command's choice of the next tab, the user's tab switches, drops and the
// command line.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QImage>
#include <QKeyEvent>
#include <QListWidget>
#include <QMimeData>
#include <QMouseEvent>
#include <QSlider>
#include <QStyle>
#include <QTabBar>
#include <QTimer>
#include <QUrl>
#include <QWheelEvent>
#include <algorithm>
#include <vector>

#include "AppTestSupport.h"
#include "app/OpenedFiles.h"
#include "canvas/Canvas.h"
#include "canvas/QtColor.h"
#include "cli/CommandLine.h"
#include "geometry/Extent.h"
#include "measure/CodeSummary.h"
#include "platform/Errors.h"
#include "testkit/WfmWriter.h"
#include "view/RefHolder.h"
#include "wfm/RigolWFMFile.h"
#include "widgets/Dialogs.h"

namespace {

// Stands in for the open dialog: answers with Names and keeps what it was asked with.
class TChosenFiles {
 public:
  // The hook captures this, so the object must stay where it is for as long as the hook is
  // installed. Each call counts itself and copies what the command asked for, so a test can check
  // both afterwards.
  explicit TChosenFiles(QStringList Names) {
    FOld = SetOpenFilesHook([this, Names](const TOpenDialog& dlg) {
      ++Calls;
      Filter = dlg.Filter;
      DefaultExt = dlg.DefaultExt;
      return Names;
    });
  }
  ~TChosenFiles() { SetOpenFilesHook(std::move(FOld)); }
  int Calls = 0;
  QString Filter, DefaultExt;

 private:
  TOpenFilesHook FOld;
};

// Returns copies of the texts, so a list taken before a command can be compared with one taken
// after it.
QStringList LogLines(const TfmMain& w) {
  QStringList lines;
  for (int i = 0; i < w.lbLog->count(); ++i) lines << w.lbLog->item(i)->text();
  return lines;
}

// A recording of 1 ms/div at 1 MSa/s, channel 1 only.
TWfmFields Fields(uint32_t NoDatapoints) {
  // The fields not set here keep the defaults of TWfmFields. Tests start from this and change the
  // one field they are about.
  TWfmFields f;
  f.noDatapoints = NoDatapoints;
  return f;
}

// The base supplies the window W, the scratch folder Dir and the captured boxes in Shown. Start()
// has to run before W is used, as each test here does.
class OpenCloseTest : public ::testing::Test, public TWindowFixture {
 protected:
  // Both waves are made with the header's own sample count, so header and data agree for any
  // count, 0 included.
  QString Recording(const QString& name, const TWfmFields& f) const {
    return Dir.Write(name, BuildWfm(f, GenerateWave(TWaveKind::Sine, f.noDatapoints, 4, 60),
                                    GenerateWave(TWaveKind::Square, f.noDatapoints, 2, 40)));
  }
  QString Recording(const QString& name, uint32_t NoDatapoints = 2000) const {
    return Recording(name, Fields(NoDatapoints));
  }
  // The file has its samples and differs from a good one only in the signature, so it is refused
  // for that and not for being cut short.
  QString Invalid(const QString& name) const {
    TWfmFields f = Fields(100);
    f.signature = 0x1234;
    return Recording(name, f);
  }

  // Runs the open command with Names chosen in the dialog.
  void Choose(const QStringList& Names) {
    TChosenFiles chosen(Names);
    W->actFileOpenMultipleExecute();
    ASSERT_EQ(chosen.Calls, 1);
  }

  // The tabs and the list of open files: same length, same order, each holder on its own page.
  void ExpectInStep(const QStringList& Names) const {
    // The two length checks are fatal because the loop below indexes both the tabs and the list by
    // the positions in Names.
    ASSERT_EQ(W->PageControl1->count(), Names.size());
    ASSERT_EQ(W->OpenedFiles().size(), static_cast<size_t>(Names.size()));
    for (int i = 0; i < Names.size(); ++i) {
      SCOPED_TRACE(i);
      const TRefHolder& ref = *W->OpenedFiles()[size_t(i)];
      // Comparing page pointers, not just titles, catches a list in another order even when two
      // tabs carry the same file name.
      EXPECT_EQ(ref.tab.data(), W->PageControl1->widget(i));
      EXPECT_EQ(ref.FileName, Names[i]);
      EXPECT_EQ(ref.Recording->RecordingFileName(), Names[i]);
      EXPECT_EQ(W->PageControl1->tabText(i), QFileInfo(Names[i]).fileName());
    }
  }

  // The selected tab is Idx and its reader is the active file.
  void ExpectSelectedAndActive(int Idx) const {
    ASSERT_EQ(W->PageControl1->currentIndex(), Idx);
    // Guards the indexing below. An Idx of -1 with no tab selected would pass the first check, but
    // as size_t it is huge and stops here.
    ASSERT_LT(size_t(Idx), W->OpenedFiles().size());
    EXPECT_EQ(W->ActiveFile(), W->OpenedFiles()[size_t(Idx)]->Recording.get());
  }

  // A click on tab Idx, as the user makes it.
  void ClickTab(int Idx) const { ::ClickTab(*W, Idx); }

  // Resizes the window until the plot area of a page is exactly Width pixels wide; false when the
  // window cannot be made so.
  bool MakeScrollBoxWidth(int Width) {
    // The plot area's width can be read only from a page that exists, so a small file is opened as
    // a probe in each round and closed again. No tab of the probe is left behind, whichever way
    // the function returns.
    const QString probe = Recording(QStringLiteral("probe.wfm"));
    for (int attempt = 0; attempt < 4; ++attempt) {
      W->OpenRigolFile(probe, true);
      // Read before the close command, which destroys the page.
      const int now = W->OpenedFiles().back()->Scrollbox->Width();
      W->actFileCloseExecute();
      if (now == Width) return true;
      // The window changes by the missing amount: a plot area of 940 with 1000 wanted makes it 60
      // pixels wider. The next round measures again instead of relying on the layout to pass on
      // the whole difference.
      W->resize(W->width() + Width - now, W->height());
      // Lets the pending resize and layout events run before the next probe is measured.
      QApplication::processEvents();
    }
    return false;
  }
};

// ---------------------------------------------------------------------------------------------
// Open

TEST_F(OpenCloseTest, ThreeFilesAtOnceOpenInTheDialogsOrder) {
  Start();
  std::vector<TFlickerFreePaintBox*> painted;
  // Records which plots are painted and draws nothing itself.
  W->OpenedFiles().FPlotPaint = [&](TFlickerFreePaintBox* Sender, TCanvas&) { painted.push_back(Sender); };
  // Moved away from 100 first; while a file opens the slider changes with no file active.
  W->sl->setValue(250);
  std::vector<const TRecording*> activeAtSliderChange;
  QObject::connect(W->sl, &QSlider::valueChanged, W.get(),
                   [&](int) { activeAtSliderChange.push_back(W->ActiveFile()); });
  EXPECT_FALSE(W->actFileClose->isEnabled());

  // The names are deliberately not in alphabetical order and one has an upper-case extension, so a
  // sorted or filtered batch would fail the check below.
  const QStringList names = {Recording(QStringLiteral("b.wfm")), Recording(QStringLiteral("a.WFM")),
                             Recording(QStringLiteral("c.wfm"))};
  // Choose() is not used here because the test also reads the filter and the default extension,
  // and goes through the action instead of calling its handler.
  TChosenFiles chosen(names);
  W->actFileOpenMultiple->trigger();
  EXPECT_EQ(chosen.Calls, 1);
  EXPECT_EQ(chosen.Filter, QStringLiteral("Rigol WFM Files|*.WFM"));
  EXPECT_EQ(chosen.DefaultExt, QStringLiteral("WFM"));

  ExpectInStep(names);
  // The last file of the batch ends up selected.
  ExpectSelectedAndActive(2);
  EXPECT_EQ(W->sl->value(), 100);
  EXPECT_TRUE(Shown.Messages.isEmpty()) << Shown.Messages.join(QLatin1Char('|')).toStdString();
  EXPECT_TRUE(Shown.Errors.isEmpty()) << Shown.Errors.join(QLatin1Char('|')).toStdString();
  // A slider signals only a real change. The step from 250 to 100 gives one entry, and setting 100
  // again for the other files gives none. The entry is null because no file was active at that
  // moment.
  EXPECT_EQ(activeAtSliderChange, std::vector<const TRecording*>{nullptr});
  for (const auto& ref : W->OpenedFiles()) EXPECT_EQ(ref->SliderPos, 100);
  // The commands that need a file follow the tabs.
  for (QAction* a :
       {W->actFileClose, W->actFileSaveAsCSV, W->actExportJPG, W->actExportAllCSV, W->actExportAllJPG})
    EXPECT_TRUE(a->isEnabled()) << a->objectName().toStdString();

  // Delivers the pending paint events. Only the selected page is visible, so its plot is the one
  // that must be among the painted.
  QApplication::processEvents();
  EXPECT_NE(std::find(painted.begin(), painted.end(), W->OpenedFiles()[2]->PaintBox.data()), painted.end());
}

struct TBadFile {
  const char* Case;
  // Writes the file (or not) and returns its path.
  QString (*Make)(const TTestDir& dir);
  const char* MessageStart;  // what follows the carriage return
  // When false, only the start of the message is compared, and an empty MessageStart then accepts
  // any text.
  bool WholeMessage;
};

// The lambdas capture nothing, which is what lets them convert to the plain function pointer in
// Make. Whatever they need has to come in through dir.
const TBadFile kBadFiles[] = {
    {"not a recording",
     [](const TTestDir& dir) {
       TWfmFields f = Fields(100);
       // No samples are passed either, yet the expected message is the one for an invalid file.
       f.signature = 0x5AA5;
       return dir.Write(QStringLiteral("bad.wfm"), BuildWfm(f, {}, {}));
     },
     "Error Invalid File", true},
    {"shorter than its header",
     [](const TTestDir& dir) { return dir.Write(QStringLiteral("short.wfm"), QByteArray("\xA5\xA5", 2)); },
     "Read beyond the end of file", false},
    {"missing", [](const TTestDir& dir) { return dir.Path(QStringLiteral("gone.wfm")); }, "Cannot open file",
     false},
    {"a folder",
     [](const TTestDir& dir) {
       // A folder stands where the file is expected. The path exists but is no file, and the
       // wording of the error is left open.
       QDir(dir.Path(QString())).mkdir(QStringLiteral("folder.wfm"));
       return dir.Path(QStringLiteral("folder.wfm"));
     },
     "", false},
};

// Each bad file is put between two good ones, so the third tab shows that the batch carried on and
// the first that nothing was undone.
TEST_F(OpenCloseTest, AFileThatFailsIsReportedAndTheBatchGoesOn) {
  Start();
  for (const TBadFile& bad : kBadFiles) {
    SCOPED_TRACE(bad.Case);
    while (W->PageControl1->count() > 0) W->actFileCloseExecute();
    // The captured boxes pile up over the loop, so they are emptied for each case. The log is not
    // emptied, which is why its count is taken below as a base.
    Shown.Messages.clear();
    const QString first = Recording(QStringLiteral("first.wfm"));
    const QString failing = bad.Make(Dir);
    const QString third = Recording(QStringLiteral("third.wfm"));
    const qsizetype logBefore = W->lbLog->count();

    Choose({first, failing, third});

    ExpectInStep({first, third});
    // The failing file has no tab, so third.wfm is at index 1 and not 2.
    ExpectSelectedAndActive(1);
    ASSERT_EQ(Shown.Messages.size(), 1);
    const QString prefix = QStringLiteral("Exception Loading ") + failing + QLatin1Char('\r');
    ASSERT_TRUE(Shown.Messages[0].startsWith(prefix)) << Shown.Messages[0].toStdString();
    const QString message = Shown.Messages[0].mid(prefix.size());
    // This is the real check for the folder case, where the comparison with an empty start would
    // accept an empty message as well.
    EXPECT_FALSE(message.isEmpty());
    // A carriage return alone separates the file name from the reason; no line feed may slip in.
    EXPECT_FALSE(message.contains(QLatin1Char('\n')));
    if (bad.WholeMessage)
      EXPECT_EQ(message.toStdString(), bad.MessageStart);
    else
      EXPECT_TRUE(message.startsWith(QString::fromLatin1(bad.MessageStart))) << message.toStdString();
    // The failed file logged nothing: two extremes lines and an 17-line report for each good one.
    EXPECT_EQ(W->lbLog->count() - logBefore, 2 * (2 + 17));
    EXPECT_TRUE(Shown.Errors.isEmpty());
  }
}

TEST_F(OpenCloseTest, AFileThatFailsLastLeavesTheShownTabWithItsFileAndZoom) {
  Start();
  const QString good = Recording(QStringLiteral("good.wfm"));
  Choose({good});
  // The holder's stored zoom and the slider are set to the same value, so the two agree before the
  // failing file is opened. The value differs from 100, so a reset would show.
  W->OpenedFiles()[0]->SliderPos = 250;
  W->sl->setValue(250);
  const QString bad = Invalid(QStringLiteral("bad.wfm"));

  Choose({bad});

  EXPECT_EQ(Shown.Messages.size(), 1);
  ExpectInStep({good});
  ExpectSelectedAndActive(0);
  EXPECT_EQ(W->sl->value(), 250);
}

TEST_F(OpenCloseTest, CancelChangesNothingAndLogsNothing) {
  Start();
  Choose({Recording(QStringLiteral("a.wfm"))});
  W->OpenedFiles()[0]->SliderPos = 300;
  W->sl->setValue(300);
  const QStringList logBefore = LogLines(*W);
  const TRecording* active = W->ActiveFile();

  // An empty list is what the command receives from a cancelled dialog.
  Choose({});

  ExpectInStep({Dir.Path(QStringLiteral("a.wfm"))});
  EXPECT_EQ(W->ActiveFile(), active);
  EXPECT_EQ(W->sl->value(), 300);
  EXPECT_EQ(LogLines(*W), logBefore);
  EXPECT_TRUE(Shown.Messages.isEmpty());
}

TEST_F(OpenCloseTest, TheSameFileTwiceGetsTwoTabsWithTheirOwnReaders) {
  Start();
  const QString name = Recording(QStringLiteral("twice.wfm"));
  Choose({name, name});
  ExpectInStep({name, name});
  // With one shared reader, closing either tab would take the data away from the other.
  EXPECT_NE(W->OpenedFiles()[0]->Recording.get(), W->OpenedFiles()[1]->Recording.get());
  ExpectSelectedAndActive(1);
  // Closing one leaves the other readable.
  W->actFileCloseExecute();
  ExpectInStep({name});
  // The remaining reader must still answer for its 2000 samples after its twin is gone.
  EXPECT_EQ(W->ActiveFile()->SampleCount(), 2000u);
}

// A file of a million samples or more is summarised on a worker thread from its opening on: the
// list tells the progress and the end, and hands the summary out for the file's plot.
TEST_F(OpenCloseTest, ALongFileIsSummarisedAfterItOpens) {
  Start();
  // 1100000 samples are just past the million from which a file is summarised in the background.
  const QString name = Dir.Write(QStringLiteral("long.wfm"),
                                 BuildWfm(Fields(1100000), GenerateWave(TWaveKind::Sine, 1100000, 9, 60)));
  std::vector<double> progress;
  std::vector<const TRecording*> ready;
  QObject::connect(&W->OpenedFiles(), &TOpenedFiles::summaryProgress,
                   [&](const TRecording*, double f) { progress.push_back(f); });
  QObject::connect(&W->OpenedFiles(), &TOpenedFiles::summaryReady,
                   [&](const TRecording* file) { ready.push_back(file); });
  W->OpenRigolFile(name, true);
  const TRecording* file = W->ActiveFile();
  ASSERT_TRUE(file);
  // Opening returns without waiting for the worker, so there is no summary to hand out yet.
  EXPECT_FALSE(W->OpenedFiles().SummaryOf(file));
  // The worker's results arrive through the event loop, so the wait has to process events and not
  // just sleep. The limit turns a summary that never comes into a failed check instead of a hang.
  const QDeadlineTimer deadline(10000);
  while (ready.empty() && !deadline.hasExpired()) QApplication::processEvents(QEventLoop::AllEvents, 10);
  // Exactly one ready signal, and for this file.
  ASSERT_EQ(ready, std::vector<const TRecording*>{file});
  ASSERT_FALSE(progress.empty());
  // An exact comparison is meant: the last step reports the whole and not a fraction close to it.
  EXPECT_EQ(progress.back(), 1.0);
  // The lookup by file and the holder itself must hand out the same summary, not two equal ones.
  EXPECT_EQ(W->OpenedFiles().SummaryOf(file), W->OpenedFiles().back()->Summary());
  ASSERT_TRUE(W->OpenedFiles().SummaryOf(file));
  EXPECT_TRUE(W->OpenedFiles().SummaryOf(file)->Channel(*file, 1));
  EXPECT_FALSE(W->OpenedFiles().SummaryOf(nullptr));
}

// ---------------------------------------------------------------------------------------------
// The plot's width at zoom 100

struct TExtentCase {
  uint32_t NoDatapoints;
  int32_t Range;     // scroll range, plot width and UnzoomedWidth
  int32_t Position;  // scroll position
};

TEST_F(OpenCloseTest, ThePlotWidthAtZoom100FollowsTheTimeBase) {
  Start();
  // The expected numbers below hold only for a plot area of 1000 pixels, so the test stops if the
  // window cannot be made to give it.
  ASSERT_TRUE(MakeScrollBoxWidth(1000));
  // 1 ms/div at 1 MSa/s: twelve divisions are 12000 samples across 1000 px. In extended precision
  // 24000 samples come just short of 2000 px.
  const TExtentCase cases[] = {
      {24000, 1999, 499}, {9600, 799, 0}, {0, 0, 0}, {12000, 999, 0}, {120000, 9999, 4499}};
  // The range is the samples' share of 12000, scaled to 1000 px and ending one short: 9600 gives
  // 800 and so 799, while no samples give 0. The position centres the plot: 9999 leaves 8999
  // outside the page, half of which is 4499. A plot no wider than the page stays at 0.
  for (const TExtentCase& c : cases) {
    SCOPED_TRACE(c.NoDatapoints);
    const QString name = Recording(QStringLiteral("n%1.wfm").arg(c.NoDatapoints), Fields(c.NoDatapoints));
    Choose({name});
    ASSERT_TRUE(Shown.Messages.isEmpty()) << Shown.Messages.join(QLatin1Char('|')).toStdString();
    // The tabs of earlier cases stay open, so the file of this case is the last in the list.
    const TRefHolder& ref = *W->OpenedFiles().back();
    ASSERT_EQ(ref.Scrollbox->Width(), 1000);
    // The pure function agrees with what the window did.
    EXPECT_EQ(HorzExtentRange(0.001, 1e6, c.NoDatapoints, 1000), c.Range);
    EXPECT_EQ(ref.Scrollbox->HorzRange(), c.Range);
    EXPECT_EQ(ref.PaintBox->Width(), c.Range);
    EXPECT_EQ(ref.PaintBox->UnzoomedWidth(), c.Range);
    EXPECT_EQ(ref.Scrollbox->HorzPosition(), c.Position);
  }
}

TEST_F(OpenCloseTest, AZeroTimeScaleFailsInTheExtentWithTheTabOpenAndActive) {
  Start();
  TWfmFields f = Fields(2000);
  // Twelve divisions of no length hold no samples, and the extent divides by that number.
  f.timeScalePicoseconds = 0;
  const QString name = Recording(QStringLiteral("zero-timescale.wfm"), f);
  // A good file goes first, so the checks also show that the failing one takes over the selection
  // from it.
  Choose({Recording(QStringLiteral("before.wfm")), name});
  ASSERT_EQ(Shown.Messages.size(), 1);
  EXPECT_EQ(Shown.Messages[0], QStringLiteral("Exception Loading ") + name +
                                   QStringLiteral("\rFloating point division by zero"));
  // Unlike a file that cannot be read, this one keeps its tab, because the failure comes only
  // after the holder is in the list.
  ExpectInStep({Dir.Path(QStringLiteral("before.wfm")), name});
  ExpectSelectedAndActive(1);
  EXPECT_EQ(W->OpenedFiles()[1]->PaintBox->UnzoomedWidth(), 0);
  // The report is complete before the extent is worked out, so the log ends with the success line
  // although an error box follows.
  EXPECT_EQ(LogLines(*W).last(), QStringLiteral("File `%1` successfully loaded.").arg(name));
}

// ---------------------------------------------------------------------------------------------
// A report that fails

TEST_F(OpenCloseTest, AnActiveChannelOfZeroStopsTheReportAfterSevenLines) {
  Start();
  TWfmFields f = Fields(2000);
  // The report gets as far as the sampling frequency and then fails on the channel number, so no
  // line about the active channel appears.
  f.activeChannel = 0;
  const QString name = Recording(QStringLiteral("active0.wfm"), f);
  const qsizetype logBefore = W->lbLog->count();

  Choose({name});

  const QStringList added = LogLines(*W).mid(logBefore);
  ASSERT_EQ(added.size(), 2 + 7) << added.join(QLatin1Char('|')).toStdString();
  EXPECT_TRUE(added[0].startsWith(QStringLiteral("Ch1: Min/Max: "))) << added[0].toStdString();
  // Channel 2 is switched off in this file, and its extremes are logged as 0/0 instead of being
  // left out.
  EXPECT_EQ(added[1], QStringLiteral("Ch2: Min/Max: 0/0"));
  const QStringList report = added.mid(2);
  EXPECT_EQ(report[0], QStringLiteral("The file is valid."));
  EXPECT_EQ(report[1], QStringLiteral("Ch 1 is written (Inverted=0)"));
  EXPECT_EQ(report[2], QStringLiteral("Ch 2 is not written"));
  EXPECT_EQ(report[3], QStringLiteral("NoDatapoints = 2000"));
  EXPECT_EQ(report[4], QStringLiteral("Timescale 0.001"));
  EXPECT_EQ(report[5], QStringLiteral("Timedelay 0"));
  EXPECT_EQ(report[6], QStringLiteral("SamplingFreq 1000000"));
  EXPECT_EQ(Shown.Messages,
            QStringList{QStringLiteral("Exception Loading ") + name + QStringLiteral("\rRange check error")});

  // The tab stays in the list with its reader active and the slider at its position; the extent
  // was never set, so the plot keeps the width the holder gave it and draws nothing.
  ExpectInStep({name});
  ExpectSelectedAndActive(0);
  EXPECT_EQ(W->sl->value(), 100);
  const TRefHolder& ref = *W->OpenedFiles()[0];
  EXPECT_EQ(ref.PaintBox->UnzoomedWidth(), 0);
  EXPECT_EQ(ref.Scrollbox->HorzRange(), 0);
  // With no extent set, the plot is one pixel wider than its scroll box, whatever the number of
  // samples.
  EXPECT_EQ(ref.PaintBox->Width(), ref.Scrollbox->Width() + 1);
  EXPECT_TRUE(W->actFileClose->isEnabled());
}

TEST_F(OpenCloseTest, AFailedReportBehindAnotherTabLeavesTheShownTabActive) {
  Start();
  const QString good = Recording(QStringLiteral("good.wfm"));
  Choose({good});
  W->OpenedFiles()[0]->SliderPos = 250;
  W->sl->setValue(250);
  TWfmFields f = Fields(2000);
  f.ch1.attenuation = 0x1234;  // not a probe factor the reader knows
  const QString bad = Recording(QStringLiteral("attenuation.wfm"), f);

  Choose({bad});

  EXPECT_EQ(Shown.Messages, QStringList{QStringLiteral("Exception Loading ") + bad +
                                        QStringLiteral("\rUnknown attenuation used.")});
  ExpectInStep({good, bad});
  // The new page was not selected; the page that is shown keeps its own file and zoom, so its plot
  // never draws the failed file.
  ExpectSelectedAndActive(0);
  EXPECT_EQ(W->sl->value(), 250);
  // The new holder starts at 100 and does not take over the 250 of the tab being shown.
  EXPECT_EQ(W->OpenedFiles()[1]->SliderPos, 100);
  EXPECT_EQ(W->OpenedFiles()[1]->PaintBox->UnzoomedWidth(), 0);
  // The user can still go to it.
  ClickTab(1);
  ExpectSelectedAndActive(1);
  // The switch brings back the zoom stored with the failed file, so the slider moves from 250 to
  // 100.
  EXPECT_EQ(W->sl->value(), 100);
}

// ---------------------------------------------------------------------------------------------
// Close

struct TCloseCase {
  const char* Case;
  int Open;
  int Close;
  std::vector<int> Left;  // indices into the opened names
  // This is an index into Left, not into the opened names. Closing 1 of three leaves {0, 2}, and
  // Selected 1 then means file 2, which has moved into the closed tab's place.
  int Selected;           // after closing; -1 for none
};

TEST_F(OpenCloseTest, CloseSelectsTheNextTabOrTheFirst) {
  const TCloseCase cases[] = {
      {"middle of three", 3, 1, {0, 2}, 1}, {"last of three", 3, 2, {0, 1}, 0},
      {"first of three", 3, 0, {1, 2}, 0},  {"first of two", 2, 0, {1}, 0},
      {"last of two", 2, 1, {0}, 0},        {"the only one", 1, 0, {}, -1},
  };
  for (const TCloseCase& c : cases) {
    SCOPED_TRACE(c.Case);
    // Each case gets a window of its own, with the matching Exit() at the end of the loop, so no
    // tab or slider position carries over.
    Start();
    QStringList names;
    for (int i = 0; i < c.Open; ++i) names << Recording(QStringLiteral("f%1.wfm").arg(i));
    Choose(names);
    // Each tab remembers its own zoom; the one closed is selected by the user.
    for (int i = 0; i < c.Open; ++i) W->OpenedFiles()[size_t(i)]->SliderPos = 200 + 10 * i;
    // A real click is needed here: it makes the file active and loads its zoom, which a selection
    // by the program would not do.
    ClickTab(c.Close);
    ExpectSelectedAndActive(c.Close);
    // A QPointer turns null when its object is deleted, so it tells a destroyed page from one
    // merely taken out of the tabs.
    QPointer<QWidget> closedPage = W->PageControl1->widget(c.Close);
    const int sliderBefore = W->sl->value();

    W->actFileClose->trigger();

    QStringList left;
    for (int i : c.Left) left << names[i];
    ExpectInStep(left);
    EXPECT_TRUE(closedPage.isNull());
    if (c.Selected < 0) {
      EXPECT_EQ(W->PageControl1->currentIndex(), -1);
      EXPECT_EQ(W->ActiveFile(), nullptr);
      // With no tab left there is no stored zoom to restore, so the slider stays where the closed
      // file had it.
      EXPECT_EQ(W->sl->value(), sliderBefore);
      EXPECT_FALSE(W->actFileClose->isEnabled());
      EXPECT_FALSE(W->actFileSaveAsCSV->isEnabled());
    } else {
      ExpectSelectedAndActive(c.Selected);
      // Closing the middle of three selects Left[1], which is file 2, so the slider must show 220.
      // Every file has its own value, so the zoom of a wrong tab would be noticed.
      EXPECT_EQ(W->sl->value(), 200 + 10 * c.Left[size_t(c.Selected)]);
      EXPECT_TRUE(W->actFileClose->isEnabled());
    }
    EXPECT_TRUE(Shown.Errors.isEmpty()) << Shown.Errors.join(QLatin1Char('|')).toStdString();
    Exit();
  }
}

TEST_F(OpenCloseTest, CloseWithoutATabDoesNothing) {
  Start();
  // A value other than 100, so that a reset of the slider would show.
  W->sl->setValue(300);
  W->actFileCloseExecute();
  EXPECT_EQ(W->PageControl1->count(), 0);
  EXPECT_EQ(W->sl->value(), 300);
  EXPECT_TRUE(Shown.Errors.isEmpty());
}

// ---------------------------------------------------------------------------------------------
// The user's tab switches

TEST_F(OpenCloseTest, AUserSwitchRestoresTheTabsZoomWithNoFileActiveMeanwhile) {
  Start();
  const QStringList names = {Recording(QStringLiteral("a.wfm")), Recording(QStringLiteral("b.wfm")),
                             Recording(QStringLiteral("c.wfm"))};
  Choose(names);
  const int positions[] = {250, 40, 100};
  std::vector<int32_t> widths;
  for (size_t i = 0; i < 3; ++i) {
    // Only the stored positions change. The slider stays at 100 and the plots keep the widths they
    // were opened with, which are recorded as the reference.
    W->OpenedFiles()[i]->SliderPos = positions[i];
    widths.push_back(W->OpenedFiles()[i]->PaintBox->Width());
  }
  std::vector<const TRecording*> activeAtSliderChange;
  QObject::connect(W->sl, &QSlider::valueChanged, W.get(),
                   [&](int) { activeAtSliderChange.push_back(W->ActiveFile()); });

  struct TSwitch {
    const char* How;
    int To;
  };
  // Starting from tab 2 at 100, the slider goes to 250, 40, 100, 250 and 100, so each switch moves
  // it. The second Ctrl+Tab goes on from the last tab and wraps round to the first.
  const TSwitch switches[] = {{"click", 0}, {"click", 1}, {"Ctrl+Tab", 2}, {"Ctrl+Tab", 0}, {"click", 2}};
  for (const TSwitch& s : switches) {
    SCOPED_TRACE(std::string(s.How) + " to " + std::to_string(s.To));
    activeAtSliderChange.clear();
    const int before = W->sl->value();
    if (std::string(s.How) == "click") {
      ClickTab(s.To);
    } else {
      QKeyEvent key(QEvent::KeyPress, Qt::Key_Tab, Qt::ControlModifier);
      QApplication::sendEvent(W->PageControl1, &key);
    }
    ExpectSelectedAndActive(s.To);
    EXPECT_EQ(W->sl->value(), positions[s.To]);
    // The slider moved while no file was active, so no plot changed its width.
    if (positions[s.To] != before) {
      EXPECT_EQ(activeAtSliderChange, std::vector<const TRecording*>{nullptr});
    }
    for (size_t i = 0; i < 3; ++i) EXPECT_EQ(W->OpenedFiles()[i]->PaintBox->Width(), widths[i]);
    // The switch reads the stored zoom and must not overwrite it with the slider's passing value.
    EXPECT_EQ(W->OpenedFiles()[size_t(s.To)]->SliderPos, positions[s.To]);
  }
}

TEST_F(OpenCloseTest, ASelectionByTheProgramRunsNoSwitchHandler) {
  Start();
  Choose({Recording(QStringLiteral("a.wfm")), Recording(QStringLiteral("b.wfm"))});
  W->OpenedFiles()[0]->SliderPos = 300;
  const TRecording* active = W->ActiveFile();
  W->PageControl1->setCurrentIndex(0);
  // The page on show is now the first one, yet the second file stays active and the slider does
  // not go to 300, because only a switch by the user changes them.
  EXPECT_EQ(W->ActiveFile(), active);
  EXPECT_EQ(W->sl->value(), 100);
  // The same page chosen by the wheel over the tabs is the user's.
  W->PageControl1->setCurrentIndex(1);
  QTabBar* bar = W->PageControl1->tabBar();
  const QPointF at = bar->tabRect(1).center();
  // An angle of 120 is one notch away from the user, which moves from tab 1 back to tab 0.
  QWheelEvent wheel(at, bar->mapToGlobal(at), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier,
                    Qt::NoScrollPhase, false);
  QApplication::sendEvent(bar, &wheel);
  // Whether the wheel turns tabs is up to the style. Where it does not, the rest is skipped, while
  // the checks above have already counted.
  if (!bar->style()->styleHint(QStyle::SH_TabBar_AllowWheelScrolling)) GTEST_SKIP() << "no wheel on tabs";
  ExpectSelectedAndActive(0);
  EXPECT_EQ(W->sl->value(), 300);
}

// ---------------------------------------------------------------------------------------------
// Paint handlers

TEST_F(OpenCloseTest, PagesShowTheirColoursUntilAPaintHandlerIsSet) {
  Start();
  // Both handlers are emptied before the page is made, so it has to fall back on its own colours.
  W->OpenedFiles().FPlotPaint = {};
  W->OpenedFiles().FStripPaint = {};
  Choose({Recording(QStringLiteral("a.wfm"), 24000)});
  const TRefHolder& ref = *W->OpenedFiles()[0];
  EXPECT_EQ(ref.PaintBox->grab().toImage().pixelColor(5, 5), QColor(Qt::black));
  EXPECT_EQ(ref.pbVoltage->grab().toImage().pixelColor(5, 5), ColorToQColor(clSilver));

  // Set later, the handlers serve the pages that exist.
  W->OpenedFiles().FPlotPaint = [](TFlickerFreePaintBox* Sender, TCanvas& Canvas) {
    Canvas.Brush.Color = clRed;
    Canvas.FillRect(Sender->ClientRect());
  };
  W->OpenedFiles().FStripPaint = [](TFlickerFreePaintBox* Sender, TCanvas& Canvas) {
    Canvas.Brush.Color = clBlue;
    Canvas.FillRect(Sender->ClientRect());
  };
  // grab() paints the widget on the spot, so no events need processing. The new colour shows that
  // the handler is looked up at each painting and not copied when the page was made.
  EXPECT_EQ(ref.PaintBox->grab().toImage().pixelColor(5, 5), ColorToQColor(clRed));
  EXPECT_EQ(ref.pbVoltage->grab().toImage().pixelColor(5, 5), ColorToQColor(clBlue));
}

// ---------------------------------------------------------------------------------------------
// Drops and the command line

TEST_F(OpenCloseTest, DroppedFilesOpenAsChosenOnes) {
  Start();
  const QString good = Recording(QStringLiteral("dropped.wfm"));
  const QString bad = Invalid(QStringLiteral("dropped-bad.wfm"));
  QDir(Dir.Path(QString())).mkdir(QStringLiteral("a-folder"));

  QMimeData files;
  // The list mixes a broken file, a folder, a web address and a good file, with the good one last
  // so that it is reached only if the others do not stop the batch.
  files.setUrls({QUrl::fromLocalFile(bad), QUrl::fromLocalFile(Dir.Path(QStringLiteral("a-folder"))),
                 QUrl(QStringLiteral("https://example.org/x.wfm")), QUrl::fromLocalFile(good)});
  QMimeData text;
  text.setText(QStringLiteral("not a file"));

  const QPoint at(300, 300);
  // Plain text carries no file, so the window must turn the drag away as soon as it enters.
  QDragEnterEvent refused(at, Qt::CopyAction, &text, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(W.get(), &refused);
  EXPECT_FALSE(refused.isAccepted());

  QDragEnterEvent enter(at, Qt::CopyAction, &files, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(W.get(), &enter);
  EXPECT_TRUE(enter.isAccepted());
  QDropEvent drop(QPointF(at), Qt::CopyAction, &files, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(W.get(), &drop);
  EXPECT_TRUE(drop.isAccepted());
  // Opened once the drop is over.
  EXPECT_EQ(W->PageControl1->count(), 0);
  // The drop only schedules the opening; this runs it.
  QApplication::processEvents();

  ExpectInStep({good});
  ExpectSelectedAndActive(0);
  // There is one box, for the broken file. The folder and the web address are passed over without
  // a word.
  EXPECT_EQ(Shown.Messages,
            QStringList{QStringLiteral("Exception Loading ") + bad + QStringLiteral("\rError Invalid File")});
}

TEST_F(OpenCloseTest, CommandLineNamesAreMadeAbsoluteAndOpenAsChosenOnes) {
  Start();
  const QString good = Recording(QStringLiteral("arg.wfm"));
  const QString bad = Invalid(QStringLiteral("arg-bad.wfm"));
  const QString before = QDir::currentPath();
  // Relative names are resolved against the current folder, so it must be the scratch folder while
  // the arguments are read.
  ASSERT_TRUE(QDir::setCurrent(Dir.Path(QString())));
  // As the start-up reads its arguments.
  const QStringList names =
      WindowFiles(ParseCommandLine({QStringLiteral("/usr/bin/Kurvix"), QStringLiteral("arg.wfm"), bad,
                                    QStringLiteral("sub/../arg-bad.wfm")})
                      .Files);
  // The current folder belongs to the whole process, so it goes back before any fatal check can
  // leave the test.
  QDir::setCurrent(before);
  // The first argument is the program's own name and never counts as a file.
  EXPECT_TRUE(WindowFiles(ParseCommandLine({QStringLiteral("Kurvix")}).Files).isEmpty());
  ASSERT_EQ(names.size(), 3);
  for (const QString& n : names) EXPECT_TRUE(QFileInfo(n).isAbsolute()) << n.toStdString();
  // Canonical paths are compared because the scratch folder may be reached through a symbolic
  // link, which gives the same file two spellings.
  EXPECT_EQ(QFileInfo(names[0]).canonicalFilePath(), QFileInfo(good).canonicalFilePath());
  EXPECT_EQ(names[1], bad);

  W->OpenRigolFiles(names);
  ExpectInStep({names[0]});
  ExpectSelectedAndActive(0);
  ASSERT_EQ(Shown.Messages.size(), 2);
  EXPECT_EQ(Shown.Messages[0],
            QStringLiteral("Exception Loading ") + names[1] + QStringLiteral("\rError Invalid File"));
  // Only the start is compared. No folder named sub exists, so the reason that follows depends on
  // whether the path is shortened before the file is opened.
  EXPECT_TRUE(
      Shown.Messages[1].startsWith(QStringLiteral("Exception Loading ") + names[2] + QLatin1Char('\r')))
      << Shown.Messages[1].toStdString();
}

// ---------------------------------------------------------------------------------------------
// The open dialog itself

TEST_F(OpenCloseTest, TheOpenDialogOffersRecordingsWhateverTheCaseOfTheirExtension) {
  Start();
  // Already in sorted order, because the names collected from the dialog are sorted before the
  // comparison.
  const QStringList offered = {QStringLiteral("a.WFM"), QStringLiteral("b.wfm"), QStringLiteral("c.Wfm"),
                               QStringLiteral("d.wFm")};
  for (const QString& n : offered) Recording(n);
  Dir.Write(QStringLiteral("e.txt"), "text");
  // Two files that must not be offered: another extension, and one with the right extension in the
  // middle of its name.
  Dir.Write(QStringLiteral("f.wfm.bak"), "text");
  W->dlgOpen().InitialDir = Dir.Path(QString());

  QStringList enabled;
  bool sawDialog = false;
  // Looks for the dialog once it is up, reads which files it offers, and cancels it.
  QTimer poll;
  // The command blocks in the dialog's own event loop, so the dialog can be inspected only from
  // something that loop runs, such as this timer.
  QObject::connect(&poll, &QTimer::timeout, [&] {
    auto* dlg = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
    if (!dlg) return;
    // Stopped first, because the wait below processes events and would otherwise enter this
    // function again.
    poll.stop();
    sawDialog = true;
    if (auto* model = dlg->findChild<QFileSystemModel*>()) {
      // The folder is read by a worker thread; wait (with a limit) until every file is known.
      const QDeadlineTimer limit(20000);
      // Looked up afresh each time, since the model changes while the folder is being read and an
      // index kept from before may no longer be valid.
      auto dirIndex = [&] { return model->index(Dir.Path(QString())); };
      // Four rows are the least to wait for, one for each file that must be offered.
      while ((!dirIndex().isValid() || model->rowCount(dirIndex()) < 4) && !limit.hasExpired())
        QApplication::processEvents(QEventLoop::AllEvents, 50);
      for (int r = 0; r < model->rowCount(dirIndex()); ++r) {
        const QModelIndex i = model->index(r, 0, dirIndex());
        // The model may list files the filter rejects and merely disable them, so being listed is
        // not enough to count as offered.
        if (model->flags(i) & Qt::ItemIsEnabled) enabled << model->fileName(i);
      }
    }
    // Ends the dialog even when no model was found; otherwise the command would never return.
    dlg->reject();
  });
  poll.start(20);
  const int logBefore = W->lbLog->count();
  // The real dialog this time.
  TOpenFilesHook fixtureHook = SetOpenFilesHook({});
  W->actFileOpenMultipleExecute();
  // The fixture's hook is put back before the first fatal check, so that a failure cannot leave
  // the real dialog in place.
  SetOpenFilesHook(std::move(fixtureHook));

  ASSERT_TRUE(sawDialog);
  enabled.sort();
  EXPECT_EQ(enabled, offered);
  // Cancelled: nothing opened, nothing logged.
  EXPECT_EQ(W->PageControl1->count(), 0);
  EXPECT_EQ(W->lbLog->count(), logBefore);
}

// ---------------------------------------------------------------------------------------------
// The real recordings

struct TRealFile {
  const char* Name;
  uint32_t NoDatapoints;
  int Channels;
  int Active;
};

// The set mixes files with one and two channels, and files with either channel active, so both
// report lengths occur.
const TRealFile kRealFiles[] = {
    {"DS1000E-A.wfm", 8192, 2, 1}, {"DS1102D-A.wfm", 1024, 2, 2},  {"DS1102E-B.wfm", 16384, 1, 1},
    {"DS1102E-D.wfm", 8192, 2, 2}, {"DS1102E-G.wfm", 16384, 1, 1},
};

TEST_F(OpenCloseTest, TheRealRecordingsOpenWithTheirExtremesAndReports) {
  SKIP_WITHOUT_SHARED_DATA();
  Start();
  QStringList names;
  for (const TRealFile& f : kRealFiles) names << SharedData(QString::fromLatin1(f.Name));
  const qsizetype logBefore = W->lbLog->count();
  Choose(names);

  EXPECT_TRUE(Shown.Messages.isEmpty()) << Shown.Messages.join(QLatin1Char('|')).toStdString();
  ExpectInStep(names);
  ExpectSelectedAndActive(4);
  const QStringList log = LogLines(*W).mid(logBefore);
  // Walks through the new log lines one file's block at a time.
  qsizetype at = 0;
  for (size_t i = 0; i < std::size(kRealFiles); ++i) {
    const TRealFile& f = kRealFiles[i];
    SCOPED_TRACE(f.Name);
    // Two lines of extremes, then a report that is one line longer when both channels are on: 20
    // or 19 lines. Three files with two channels and two with one make 98.
    const qsizetype block = 2 + (f.Channels == 2 ? 18 : 17);
    // mid() would quietly return fewer lines at the end of the log, and the indexing below would
    // then go out of range.
    ASSERT_LE(at + block, log.size());
    const QStringList lines = log.mid(at, block);
    at += block;
    EXPECT_TRUE(lines[0].startsWith(QStringLiteral("Ch1: Min/Max: "))) << lines[0].toStdString();
    if (f.Channels == 1)
      EXPECT_EQ(lines[1], QStringLiteral("Ch2: Min/Max: 0/0"));
    else
      EXPECT_TRUE(lines[1].startsWith(QStringLiteral("Ch2: Min/Max: "))) << lines[1].toStdString();
    EXPECT_EQ(lines[2], QStringLiteral("The file is valid."));
    EXPECT_TRUE(lines.contains(QStringLiteral("NoDatapoints = %1").arg(f.NoDatapoints)));
    EXPECT_TRUE(lines.contains(QStringLiteral("Active channel %1").arg(f.Active)));
    EXPECT_EQ(lines[block - 2], QStringLiteral("-------------------------------------"));
    EXPECT_EQ(lines[block - 1], QStringLiteral("File `%1` successfully loaded.").arg(names[int(i)]));

    // The plot's width at zoom 100 as the pure function gives it for this page's width.
    const TRefHolder& ref = *W->OpenedFiles()[i];
    // The holder knows its reader only by the general type. A cast to a reference throws if the
    // file was opened by another kind of reader.
    const auto& recording = dynamic_cast<const TRigolWFMFile&>(*ref.Recording);
    const int32_t range = HorzExtentRange(recording.TimeScale(), recording.SamplingFrequency(),
                                          recording.NoDatapoints(), ref.Scrollbox->Width());
    EXPECT_GT(range, 0);
    EXPECT_EQ(ref.PaintBox->UnzoomedWidth(), range);
    EXPECT_EQ(ref.Scrollbox->HorzRange(), range);
    // The position comes out negative when the plot is narrower than the page, and the scroll box
    // then stays at 0.
    EXPECT_EQ(ref.Scrollbox->HorzPosition(), std::max(0, HorzExtentPosition(range, ref.Scrollbox->Width())));
  }
  // All lines are accounted for, so nothing was logged beyond the five blocks.
  EXPECT_EQ(at, log.size());
}

}  // namespace
