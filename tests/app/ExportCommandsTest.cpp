// The export commands of the main window: CSV and image files of the selected tab and of every tab,
// the names they get, what the pictures show, and what a failing export leaves behind.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QListWidget>
#include <QMouseEvent>
#include <QSlider>
#include <QTabBar>

#include "AppTestSupport.h"
#include "app/CsvTimeOption.h"
#include "export/CsvExport.h"
#include "export/ExportNames.h"
#include "picture/ImageExport.h"
#include "picture/RectUtils.h"
#include "platform/FileNames.h"
#include "testkit/WfmWriter.h"
#include "view/RefHolder.h"
#include "widgets/ColorBox.h"

namespace {

// Channel 1 flat at `ch1Code` (1 V/div, 0 V at code 125) and channel 2 at code 75, n samples at
// 1 MSa/s and 1 ms/div: 12000 samples fill the scroll box at zoom 100.
QByteArray Recording(uint32_t n = 12000, uint8_t ch1Code = 125) {
  // Flat waves put a trace on one row over its whole width, so a test can predict the row from the
  // voltage. With 25 codes to a volt and lower codes higher up, channel 2 at code 75 lies at (125
  // - 75) / 25 = +2 V.
  TWfmFields f;
  f.noDatapoints = n;
  f.ch2.written = 1;
  return BuildWfm(f, std::vector<uint8_t>(n, ch1Code), std::vector<uint8_t>(n, 75));
}

// The voltage range is given from top to bottom because pixel rows grow downwards: +4 V maps to
// row 0, -4 V to H, and 0 V to the middle, which is row 200 when H is 400.
int32_t RowOf(double volts, int32_t H) {
  return MapVal2Range(volts, FloatRange(4, -4), IntRange(0, H));
}

// The helpers go through W, so a test must call Start before it uses any of them.
class ExportCommandsTest : public ::testing::Test, public TWindowFixture {
 protected:
  // The path must open successfully, because the result is taken from the end of OpenedFiles.
  // Pending events are handled first, so that widths and positions read from the result are those
  // of the laid-out tab. Use the reference only while its tab is open.
  TRefHolder& Open(const QString& path) {
    W->OpenRigolFile(path, true);
    QApplication::processEvents();
    return *W->OpenedFiles().back();
  }
  TRefHolder& OpenBytes(const QString& name, const QByteArray& bytes) { return Open(Dir.Write(name, bytes)); }

  // The log lines that report a written file, in order.
  QStringList SavedLines() const {
    // The prefix stops before the format name, so CSV, PNG and JPG reports are all collected and
    // other log lines are passed over.
    QStringList lines;
    for (int i = 0; i < W->lbLog->count(); ++i)
      if (W->lbLog->item(i)->text().startsWith(QStringLiteral("File Saved as ")))
        lines << W->lbLog->item(i)->text();
    return lines;
  }

  // Runs a command from the event loop, as the menu does, so its error meets the default handler.
  void RunQueued(void (TExportCommands::*command)()) {
    // The queued call is only posted here; it runs inside processEvents. Called directly, an
    // exception would go straight to the test and Shown.Errors would stay empty.
    QMetaObject::invokeMethod(&W->Exports(), command, Qt::QueuedConnection);
    QApplication::processEvents();
  }

  // Images compare equal only in matching formats, and a file may load in another one than a grab,
  // so both sides are brought to RGB32. A file that is absent or unreadable gives a null image.
  static QImage ReadImage(const QString& path) { return QImage(path).convertToFormat(QImage::Format_RGB32); }
};

// ---------------------------------------------------------------------------------------------
// CSV

TEST_F(ExportCommandsTest, ExportAllCsvWritesEveryTabInTabOrder) {
  TfmMain& w = Start();
  const QStringList names = {QStringLiteral("one.wfm"), QStringLiteral("two.wfm"),
                             QStringLiteral("three.wfm")};
  // Sample counts and levels differ from tab to tab, so a file holding another tab's data cannot
  // pass the comparison.
  const uint32_t counts[] = {20, 35, 50};
  for (int i = 0; i < 3; ++i) OpenBytes(names[i], Recording(counts[i], uint8_t(100 + i)));
  // The middle tab is selected, so an export that starts at the selected tab or writes just that
  // one gives the wrong list.
  ClickTab(w, 1);
  w.Exports().actExportAllCSVExecute();
  QStringList expected;
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    // Cutting four characters removes ".wfm", so one.wfm is expected to become one_.csv.
    const QString csv = Dir.Path(names[i]).chopped(4) + QStringLiteral("_.csv");
    expected << QStringLiteral("File Saved as CSV: ") + csv;
    EXPECT_EQ(ReadAll(csv), BuildCsv(*w.OpenedFiles()[i]->Recording));
    // Ten lines come before the samples and each sample takes one line: 20 samples make 30 line
    // ends.
    EXPECT_EQ(ReadAll(csv).count("\r\n"), 10 + int(counts[i]));
  }
  EXPECT_EQ(SavedLines(), expected);
}

TEST_F(ExportCommandsTest, ExportCsvWritesTheSelectedTabOnly) {
  TfmMain& w = Start();
  OpenBytes(QStringLiteral("one.wfm"), Recording(20));
  OpenBytes(QStringLiteral("two.wfm"), Recording(30));
  // The tab opened last would be the selected one; going back to the first tells the selected tab
  // apart from the newest.
  ClickTab(w, 0);
  w.actFileSaveAsCSV->trigger();
  EXPECT_TRUE(QFileInfo::exists(Dir.Path(QStringLiteral("one_.csv"))));
  EXPECT_FALSE(QFileInfo::exists(Dir.Path(QStringLiteral("two_.csv"))));
  EXPECT_EQ(SavedLines(),
            QStringList{QStringLiteral("File Saved as CSV: ") + Dir.Path(QStringLiteral("one_.csv"))});
}

TEST_F(ExportCommandsTest, IndexOutsideTheListIsAListErrorAndNegativeDoesNothing) {
  TfmMain& w = Start();
  // No tab: the commands have nothing to do.
  w.Exports().actFileSaveAsCSVExecute();
  w.Exports().actExportAllCSVExecute();
  w.Exports().actExportJPGExecute();
  w.Exports().actExportAllJPGExecute();
  OpenBytes(QStringLiteral("one.wfm"), Recording(20));
  // Opening a file may itself write to the log, so the count is taken after it and later compared
  // with what the refused calls leave.
  const int logLines = w.lbLog->count();
  // -1 is what a tab widget reports as its current index when it has no tab, so it counts as
  // nothing to export and not as an error.
  w.Exports().SaveRefAsCSV(-1);
  w.Exports().SaveRefAsJPG(-1);
  EXPECT_EQ(w.lbLog->count(), logLines);
  // With one tab open, 0 is the last valid index and 1 the first beyond it. Both methods must
  // throw before they log or create anything, which the checks after the loop confirm.
  for (auto save : {&TExportCommands::SaveRefAsCSV, &TExportCommands::SaveRefAsJPG}) {
    try {
      (w.Exports().*save)(1);
      // Reached only when the call returns normally; without it a missing exception would go
      // unnoticed.
      ADD_FAILURE() << "no error";
    } catch (const EListError& e) {
      EXPECT_EQ(e.Message(), QStringLiteral("List index out of bounds (1)"));
    }
  }
  EXPECT_EQ(w.lbLog->count(), logLines);
  EXPECT_EQ(QDir(Dir.Path(QString())).entryList(QDir::Files), QStringList{QStringLiteral("one.wfm")});
  // The exceptions were caught in this test, so none of them may also have reached the window's
  // error handler.
  EXPECT_TRUE(Shown.Errors.isEmpty());
}

// Makes a folder read-only for its life; says whether writes there really fail (not for root).
class TReadOnlyFolder {
 public:
  explicit TReadOnlyFolder(const QString& path) : FPath(path.toLocal8Bit()) {
    // Mode 0555 takes away writing but keeps reading and entering, so files in the folder still
    // open while creating, renaming or deleting entries there fails.
    chmod(FPath.constData(), 0555);
  }
  // Write permission comes back even when a failed ASSERT leaves the test early, so the folder's
  // contents can be deleted again.
  ~TReadOnlyFolder() { chmod(FPath.constData(), 0755); }
  // Asks the system rather than the mode bits: for root, access grants writing despite 0555, and
  // the test then has no failure to look at.
  bool Effective() const { return access(FPath.constData(), W_OK) != 0; }

 private:
  QByteArray FPath;
};

TEST_F(ExportCommandsTest, FailingExportStopsAtTheFirstErrorAndLeavesNoTrace) {
  struct Case {
    const char* Name;
    bool Image;
  } cases[] = {{"csv", false}, {"image", true}};
  for (const Case& c : cases) {
    for (const bool readOnlyFolder : {true, false}) {
      SCOPED_TRACE(std::string(c.Name) + (readOnlyFolder ? ", read-only folder" : ", file size limit"));
      // Every pass has its own folder and its own window, so files and log lines of one case
      // cannot satisfy the checks of the next.
      TTestDir dir;
      QDir().mkpath(dir.Path(QStringLiteral("ro")));
      Start();
      Shown.Errors.clear();
      // Tab 0 is small and beside the others in a writable folder; tab 1 is large, in the folder or
      // beyond the size limit; tab 2 comes after the failure.
      const QString first = dir.Write(QStringLiteral("first.wfm"), Recording(20));
      // In the size-limit case the prefix is empty and all three recordings share one folder. In
      // the read-only case the second and third lie in "ro", and the first stays where it can be
      // written.
      const QString sub = readOnlyFolder ? QStringLiteral("ro/") : QString();
      // Noise: a picture that does not compress away.
      TWfmFields noisy;
      noisy.noDatapoints = 12000;
      const QString second = dir.Write(sub + QStringLiteral("second.wfm"),
                                       BuildWfm(noisy, GenerateWave(TWaveKind::Noise, 12000, 1, 100), {}));
      const QString third = dir.Write(sub + QStringLiteral("third.wfm"), Recording(20));
      // A file from an earlier export of the failing tab stays as it was.
      const QString secondOut = c.Image ? ImageFileName(second, TImageFormat::ifPNG) : CsvFileName(second);
      const QString thirdOut = c.Image ? ImageFileName(third, TImageFormat::ifPNG) : CsvFileName(third);
      // The old file sits exactly where the failing export would write. It must be made before the
      // folder turns read-only, and its seven bytes show later whether it was touched.
      QFile stale(secondOut);
      ASSERT_TRUE(stale.open(QIODevice::WriteOnly));
      stale.write("earlier");
      stale.close();
      for (const QString& f : {first, second, third}) Open(f);
      const QDir secondDir = QFileInfo(second).dir();
      // Listed after the recordings and the old file are in place and before the export, so any
      // difference later is the export's doing.
      const QStringList before = secondDir.entryList(QDir::Files);

      std::unique_ptr<TReadOnlyFolder> ro;
      std::unique_ptr<TFileSizeLimit> limit;
      if (readOnlyFolder) {
        ro = std::make_unique<TReadOnlyFolder>(dir.Path(QStringLiteral("ro")));
        // The window was already started in this pass, so it must be closed before the next pass
        // starts another. The guard is declared after dir and is destroyed first, which makes the
        // folder writable before dir goes.
        if (!ro->Effective()) {
          std::cout << "read-only folder skipped: this user may write anywhere\n";
          Exit();
          continue;
        }
      } else {
        // The limit has to lie between the outputs of tab 0 and tab 1. For CSV, 20 samples stay
        // below 4000 bytes, while 12000 lines need 24000 bytes for their line ends alone.
        limit = std::make_unique<TFileSizeLimit>(c.Image ? 3000 : 4000);
      }
      RunQueued(c.Image ? &TExportCommands::actExportAllJPGExecute
                        : &TExportCommands::actExportAllCSVExecute);
      // Both restrictions end before the checks, so neither these nor the closing of the window
      // run under them.
      limit.reset();
      ro.reset();

      // One error and not two: the export gives up at tab 1 instead of going on to tab 2 and
      // failing or succeeding there.
      ASSERT_EQ(Shown.Errors.size(), 1);
      EXPECT_FALSE(Shown.Errors[0].isEmpty());
      const QString firstOut = c.Image ? ImageFileName(first, TImageFormat::ifPNG) : CsvFileName(first);
      EXPECT_EQ(SavedLines(), QStringList{(c.Image ? QStringLiteral("File Saved as PNG: ")
                                                   : QStringLiteral("File Saved as CSV: ")) +
                                          firstOut});
      EXPECT_TRUE(QFileInfo::exists(firstOut));
      EXPECT_EQ(ReadAll(secondOut), QByteArray("earlier"));
      EXPECT_FALSE(QFileInfo::exists(thirdOut));
      QStringList after = before;
      // The first tab's output belongs to this listing only when it shares the folder, as in the
      // size-limit case: for images, first.png joins first.wfm, second.png, second.wfm and
      // third.wfm. In the read-only case the listing must be unchanged.
      if (QFileInfo(firstOut).dir() == secondDir) after << QFileInfo(firstOut).fileName();
      after.sort();
      EXPECT_EQ(secondDir.entryList(QDir::Files, QDir::Name), after) << "a temporary file stayed";
      // The wait cursor must be taken back on the way out through an exception too, not just after
      // a normal end.
      EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
      Exit();
    }
  }
}

TEST_F(ExportCommandsTest, BusyCursorShowsWhileWritingAndGoesAfterwards) {
  TfmMain& w = Start();
  OpenBytes(QStringLiteral("one.wfm"), Recording(20));
  OpenBytes(QStringLiteral("two.wfm"), Recording(20));
  std::vector<bool> busy;
  // The signal is delivered during the insertion of a log line, so the slot sees the cursor as it
  // is at that moment. The report of a written file therefore has to come before the cursor is
  // restored.
  QObject::connect(w.lbLog->model(), &QAbstractItemModel::rowsInserted, [&] {
    const QCursor* c = QGuiApplication::overrideCursor();
    busy.push_back(c && c->shape() == Qt::WaitCursor);
  });
  for (QAction* a : {w.actFileSaveAsCSV, w.actExportAllCSV, w.actExportJPG, w.actExportAllJPG}) {
    SCOPED_TRACE(a->objectName().toStdString());
    busy.clear();
    a->trigger();
    // Without this check an export that logs nothing would pass the next line, where zero busy
    // entries equal a size of zero.
    EXPECT_FALSE(busy.empty());
    EXPECT_EQ(std::count(busy.begin(), busy.end(), true), qsizetype(busy.size()));
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
  }
}

// ---------------------------------------------------------------------------------------------
// Images

TEST_F(ExportCommandsTest, PictureOfTheSelectedTabIsWhatTheScreenShows) {
  SKIP_WITHOUT_SHARED_DATA();
  TfmMain& w = Start();
  // A copy: the real recordings lie in a folder that is not ours to write in.
  TRefHolder& h = OpenBytes(QStringLiteral("real.wfm"), ReadAll(SharedData(QStringLiteral("DS1000E-A.wfm"))));
  for (const int zoom : {100, 37}) {
    SCOPED_TRACE(zoom);
    w.sl->setValue(zoom);
    QApplication::processEvents();
    // Both grabs are taken before the export and serve as the reference. The strip is compared
    // whole, the plot only as far as the view shows it.
    const QImage strip = h.pbVoltage->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QImage plot = h.PaintBox->grab().toImage().convertToFormat(QImage::Format_RGB32);
    w.Exports().SaveRefAsJPG(0);
    const QImage img = ReadImage(Dir.Path(QStringLiteral("real.png")));
    const int S = h.pbVoltage->Width(), P = h.PaintBox->Width(), left = h.Scrollbox->HorzPosition();
    // The picture is the strip's S columns, one gap column and P - 1 plot columns. With S = 50 and
    // P = 1200 it is 1250 wide, and plot column x lands at 51 + x for x from 0 to 1198.
    ASSERT_EQ(img.size(), QSize(S + P, h.PaintBox->Height()));
    ASSERT_EQ(strip.size(), QSize(S, h.pbVoltage->Height()));
    EXPECT_EQ(img.copy(0, 0, S, strip.height()), strip);
    // The visible part of the plot, without the logical last column, which the picture cuts off.
    const int visible = std::min(plot.width(), P - 1 - left);
    ASSERT_GT(visible, 0);
    // The grab begins at the scroll position, so its column 0 corresponds to plot column `left` of
    // the picture.
    EXPECT_EQ(img.copy(S + 1 + left, 0, visible, plot.height()), plot.copy(0, 0, visible, plot.height()));
  }
}

TEST_F(ExportCommandsTest, PictureOfAnUnselectedTabIsDrawnAtItsOwnSize) {
  TfmMain& w = Start();
  TRefHolder& a = OpenBytes(QStringLiteral("a.wfm"), Recording(12000, 125));  // channel 1 at 0 V
  TRefHolder& b = OpenBytes(QStringLiteral("b.wfm"), Recording(12000, 25));   // channel 1 at +4 div
  ClickTab(w, 0);
  // The zoom set here belongs to the first tab; the second keeps 100. Their boxes then differ in
  // width, so a picture drawn at the selected tab's size would fail the size check.
  w.sl->setValue(250);
  ClickTab(w, 1);
  ASSERT_EQ(w.ActiveFile(), b.Recording.get());
  ASSERT_NE(a.PaintBox->Width(), b.PaintBox->Width());

  w.Exports().SaveRefAsJPG(0);
  const QImage img = ReadImage(Dir.Path(QStringLiteral("a.png")));
  const int S = a.pbVoltage->Width(), P = a.PaintBox->Width(), H = a.PaintBox->Height();
  ASSERT_EQ(img.size(), QSize(S + P, H));
  const TColor ch1 = w.ceCh1Color->Selected(), bk = w.ceBkGnd->Selected(), grid = w.CeGridLines->Selected();
  // Column S is the white gap; below the strip the strip's columns stay white.
  EXPECT_EQ(CountIn(img, QRect(S, 0, 1, H), clWhite), H);
  EXPECT_EQ(CountIn(img, QRect(0, a.pbVoltage->Height(), S, H - a.pbVoltage->Height()), clWhite),
            S * (H - a.pbVoltage->Height()));
  // a's trace along the whole width, b's level empty.
  for (int x : {S + 1, S + 1 + P / 3, S + P - 1}) {
    SCOPED_TRACE(x);
    EXPECT_EQ(PixelColor(img, x, RowOf(0.0, H)), ch1);
    // Row 2 lies near the top, where the other recording's channel 1 runs at +4 divisions;
    // background there shows that its data did not get into the picture.
    EXPECT_EQ(PixelColor(img, x, 2), bk);
  }
  // The grid spans the exported box: dots up to its last columns, and the centre line at P / 2.
  const int hr = H / 8;
  EXPECT_GT(CountIn(img, QRect(S + P - 41, hr, 40, 1), grid), 0);
  EXPECT_GT(CountIn(img, QRect(S + 1 + P / 2, 0, 1, hr), grid), 0);
  EXPECT_EQ(SavedLines(),
            QStringList{QStringLiteral("File Saved as PNG: ") + Dir.Path(QStringLiteral("a.png"))});
  // Nothing about the tabs changed.
  EXPECT_EQ(w.ActiveFile(), b.Recording.get());
  // The slider still shows the second tab's zoom, so drawing the first tab at 250 did not go
  // through the controls.
  EXPECT_EQ(w.sl->value(), 100);
}

TEST_F(ExportCommandsTest, GridSwitchAndColoursAreThoseSelectedNow) {
  TfmMain& w = Start();
  TRefHolder& h = OpenBytes(QStringLiteral("a.wfm"), Recording());
  const QString png = Dir.Path(QStringLiteral("a.png"));
  const int S = h.pbVoltage->Width();
  struct Case {
    bool Grid;
    TColor Back, GridColor;
  } cases[] = {{true, clNavy, clYellow}, {false, clNavy, clYellow}, {true, clWhite, clGreen}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Grid);
    w.chkGrid->setChecked(c.Grid);
    w.ceBkGnd->SetSelected(c.Back);
    w.CeGridLines->SetSelected(c.GridColor);
    w.Exports().actExportJPGExecute();
    const QImage img = ReadImage(png);
    // Strip and gap are left out, because the white gap would otherwise count as background in the
    // case with a white one.
    const QRect plot(S + 1, 0, img.width() - S - 1, img.height());
    const int gridPixels = CountIn(img, plot, c.GridColor);
    if (c.Grid)
      EXPECT_GT(gridPixels, plot.width());
    else
      EXPECT_EQ(gridPixels, 0);
    EXPECT_GT(CountIn(img, plot, c.Back), plot.width() * plot.height() / 2);
  }
}

TEST_F(ExportCommandsTest, FormatFollowsTheRadioItems) {
  TfmMain& w = Start();
  OpenBytes(QStringLiteral("a.wfm"), Recording());
  ASSERT_TRUE(w.itmAsPNG->isChecked());
  struct Case {
    QAction* Item;
    const char* Ext;
    QByteArray Format;
    const char* Log;
  } cases[] = {
      {w.itmAsJPG, ".jpg", "jpeg", "File Saved as JPG: "},
      {w.itmAsPNG, ".png", "png", "File Saved as PNG: "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Ext);
    c.Item->trigger();
    ASSERT_TRUE(c.Item->isChecked());
    w.actExportJPG->trigger();
    const QString path = Dir.Path(QStringLiteral("a") + QLatin1String(c.Ext));
    QImageReader reader(path);
    EXPECT_EQ(reader.format(), c.Format);
    EXPECT_EQ(SavedLines().last(), QLatin1String(c.Log) + path);
  }
}

TEST_F(ExportCommandsTest, ExportAllImagesWritesEveryTabInTabOrder) {
  TfmMain& w = Start();
  const QStringList names = {QStringLiteral("one.wfm"), QStringLiteral("two.wfm"),
                             QStringLiteral("three.wfm")};
  for (const QString& n : names) OpenBytes(n, Recording());
  w.itmAsJPG->trigger();
  w.actExportAllJPG->trigger();
  QStringList expected;
  for (const QString& n : names)
    expected << QStringLiteral("File Saved as JPG: ") + Dir.Path(n.chopped(4) + ".jpg");
  EXPECT_EQ(SavedLines(), expected);
  // The log alone does not prove a usable file, so each one must also decode.
  for (const QString& n : names)
    EXPECT_FALSE(QImage(Dir.Path(n.chopped(4) + ".jpg")).isNull()) << n.toStdString();
}

TEST_F(ExportCommandsTest, FileNamesReplaceTheExtension) {
  TfmMain& w = Start();
  QDir().mkpath(Dir.Path(QStringLiteral("dir.x")));
  const struct {
    const char* Name;
    const char* Csv;
    const char* Png;
  } cases[] = {
      {"run1.WFM", "run1_.csv", "run1.png"},
      {"a.b.WFM", "a.b_.csv", "a.b.png"},
      {"noext", "noext_.csv", "noext.png"},
      {"dir.x/rec", "dir.x/rec_.csv", "dir.x/rec.png"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    OpenBytes(QLatin1String(c.Name), Recording(20));
    // Tabs pile up over the passes; the one just opened is current, so its index is asked for
    // rather than assumed.
    const int idx = w.PageControl1->currentIndex();
    w.Exports().SaveRefAsCSV(idx);
    w.Exports().SaveRefAsJPG(idx);
    EXPECT_TRUE(QFileInfo::exists(Dir.Path(QLatin1String(c.Csv))));
    EXPECT_TRUE(QFileInfo::exists(Dir.Path(QLatin1String(c.Png))));
  }
}

TEST_F(ExportCommandsTest, TooWideAPictureIsAnErrorWithoutFile) {
  TfmMain& w = Start();
  TRefHolder& h = OpenBytes(QStringLiteral("long.wfm"), Recording(240000));
  w.sl->setValue(4000);
  // Makes sure the picture really is beyond this width; otherwise the export could succeed and the
  // test would check nothing. The 240000 samples fill 20 box widths at zoom 100 already.
  ASSERT_GT(h.pbVoltage->Width() + h.PaintBox->Width(), 65500);
  RunQueued(&TExportCommands::actExportJPGExecute);
  ASSERT_EQ(Shown.Errors.size(), 1);
  // The message must name the full width, strip and plot together, not that of the plot alone.
  EXPECT_TRUE(Shown.Errors[0].contains(QString::number(h.pbVoltage->Width() + h.PaintBox->Width())))
      << Shown.Errors[0].toStdString();
  EXPECT_FALSE(QFileInfo::exists(Dir.Path(QStringLiteral("long.png"))));
  EXPECT_TRUE(SavedLines().isEmpty());
}

}  // namespace

// Four samples at 1 kSa/s lie 1 ms apart. With the 0.5 ms delay they run from -1.5 ms to 1.5 ms,
// which are the values expected in the first and the last data line.
TEST_F(ExportCommandsTest, CsvWithTimeColumnFillsColumnAOfTheExports) {
  TfmMain& w = Start();
  TWfmFields f;
  f.noDatapoints = 4;
  f.samplingFrequency = 1e3f;
  f.timeDelayOrigPicoseconds = 500000000;  // 0.5 ms
  const QString path = Dir.Write(QStringLiteral("t.wfm"), BuildWfm(f, {1, 2, 3, 4}, {}));
  Open(path);
  // Off, on and off again, so that switching the option back is covered as well as switching it
  // on.
  for (const bool time : {false, true, false}) {
    SCOPED_TRACE(time);
    // Triggering toggles the item, so it is done only when the state differs from the wanted one.
    if (w.CsvTime().itmCsvTimeColumn->isChecked() != time) w.CsvTime().itmCsvTimeColumn->trigger();
    for (QAction* command : {w.actFileSaveAsCSV, w.actExportAllCSV}) {
      // The two commands write the same file; removing it first keeps the output of one from
      // passing for that of the other.
      QFile::remove(CsvFileName(path));
      command->trigger();
      const QStringList lines = QString::fromLatin1(ReadAll(CsvFileName(path))).split(QStringLiteral("\r\n"));
      // Ten leading lines and four samples end in 14 line breaks, and splitting there gives 15
      // pieces, the last one empty. Piece 10 is the first sample and piece 13 the last.
      ASSERT_EQ(lines.size(), 15);
      EXPECT_EQ(lines[0].contains(QStringLiteral("Column A holds the time")), time);
      EXPECT_EQ(lines[10].startsWith(QStringLiteral("-0.0015,")), time);
      EXPECT_EQ(lines[13].startsWith(QStringLiteral("0.0015,")), time);
      EXPECT_EQ(ReadAll(CsvFileName(path)),
                BuildCsv(*w.OpenedFiles().back()->Recording,
                         TCsvOptions{.TimeColumn = time, .Folder = {}, .Progress = {}}));
    }
  }
}

namespace {

// A recording named like a picture is not replaced by its own picture.
TEST_F(ExportCommandsTest, APictureNamedLikeTheRecordingIsRefused) {
  TfmMain& w = Start();
  const QByteArray bytes = Recording(500);
  // With PNG selected, replacing the extension of rec.png yields rec.png again, so the target is
  // the recording itself.
  OpenBytes(QStringLiteral("rec.png"), bytes);
  ASSERT_TRUE(w.itmAsPNG->isChecked());
  RunQueued(&TExportCommands::actExportJPGExecute);
  ASSERT_EQ(Shown.Errors.size(), 1);
  EXPECT_EQ(Shown.Errors[0], QStringLiteral("Cannot create file \"%1\". It is the recording being exported.")
                                 .arg(Dir.Path(QStringLiteral("rec.png"))));
  EXPECT_EQ(ReadAll(Dir.Path(QStringLiteral("rec.png"))), bytes);
  EXPECT_TRUE(SavedLines().isEmpty());
}

// A name whose bytes are not UTF-8 opens and exports beside itself under its own bytes, whether it
// comes as bytes (the command line) or as the open dialog decodes it (U+FFFD).
TEST_F(ExportCommandsTest, ANameThatIsNotUtf8OpensAndExports) {
  TfmMain& w = Start();
  const QByteArray folder = QFile::encodeName(Dir.Path(QString()));
  const QByteArray bytes = Recording(500);
  {
    // The file is created through the system call with raw bytes, so that no text conversion
    // alters the 0xFF. The escape ends before the "n", which is not a hexadecimal digit.
    const int fd = ::open((folder + "/bad\xffname.wfm").constData(), O_WRONLY | O_CREAT, 0644);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::write(fd, bytes.constData(), size_t(bytes.size())), bytes.size());
    ::close(fd);
  }
  const QString exact = DecodeFileName(folder + "/bad\xffname.wfm");
  const QString lossy = Dir.Path(QStringLiteral("bad\uFFFDname.wfm"));
  for (const QString& name : {exact, lossy}) {
    SCOPED_TRACE(name.toStdString());
    w.OpenRigolFiles({name});
    EXPECT_TRUE(Shown.Messages.isEmpty()) << Shown.Messages.join(' ').toStdString();
    // Exactly one in both passes, which relies on the tab being closed at the end of the first.
    ASSERT_EQ(w.OpenedFiles().size(), 1u);
    w.actFileSaveAsCSV->trigger();
    struct stat st {};
    // Looked up by raw bytes: the CSV must carry the byte 0xFF even when the name came in with
    // U+FFFD. Its removal afterwards keeps the second pass from finding the first one's file.
    EXPECT_EQ(::stat((folder + "/bad\xffname_.csv").constData(), &st), 0);
    ::unlink((folder + "/bad\xffname_.csv").constData());
    w.actFileClose->trigger();
  }
}

}  // namespace
