// File › Export…: what each choice writes, the warning before replacing, Cancel, the remembered
// folder, and that the window keeps handling its events while an export runs.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QMenu>
#include <QMenuBar>
#include <algorithm>
#include <vector>

#include "AppTestSupport.h"
#include "app/ActionList.h"
#include "app/ExportCommands.h"
#include "app/ExportDialog.h"
#include "cli/CliModes.h"
#include "export/CsvExport.h"
#include "export/DataExport.h"
#include "testkit/WfmWriter.h"
#include "view/PlotOverlay.h"
#include "view/RefHolder.h"

namespace {

// Two different waves, so swapped channels would show in the output. A larger `cycles` gives long
// recordings more periods.
QByteArray Recording(uint32_t n, int cycles = 7) {
  TWfmFields f;
  f.noDatapoints = n;
  f.ch2.written = 1;
  return BuildWfm(f, GenerateWave(TWaveKind::Sine, n, cycles, 90), GenerateWave(TWaveKind::Noise, n, 1, 60));
}

class ExportDialogTest : public ::testing::Test, public TWindowFixture {
 protected:
  // Opening selects the new tab, so exports that are not for all open recordings apply to the one
  // opened last. The file must open, since the result is the end of the list.
  TRefHolder& OpenBytes(const QString& name, const QByteArray& bytes) {
    W->OpenRigolFile(Dir.Write(name, bytes), true);
    QApplication::processEvents();
    return *W->OpenedFiles().back();
  }
  // Chooses `choice` in the dialog and runs it, as the menu item does.
  void Choose(const TExportChoice& choice) {
    // Stands in for the dialog, which would wait for a user. The choice is captured by copy
    // because the function stays installed after Choose has returned. The suggested choice and the
    // flag passed in are ignored.
    W->ExportDialog().AskChoice = [choice](const TExportChoice&, bool) { return choice; };
    // The tests read the files straight after this, so they rely on the trigger returning only
    // once the export has ended.
    W->ExportDialog().actExportDialog->trigger();
  }
  // The reference for the data formats: WriteData hands out its output in pieces, which are joined
  // here in memory. The range is half open, so {777, 1236} covers samples 777 to 1235.
  QByteArray DataOf(const TRecording& rec, TDataFormat format, TSampleRange range) {
    QByteArray bytes;
    WriteData(rec, format, range, [&bytes](const char* d, qsizetype n) { bytes.append(d, n); });
    return bytes;
  }
};

TEST_F(ExportDialogTest, TheItemSitsAfterTheMenusExportsWhichStayAsTheyWere) {
  TfmMain& w = Start();
  const QList<QAction*> items = w.File1->actions();
  const qsizetype at = items.indexOf(w.ExportDialog().actExportDialog);
  // Greater than 0 covers two things: the item is in the menu at all, as indexOf gives -1
  // otherwise, and there is an item before it to look at.
  ASSERT_GT(at, 0);
  EXPECT_EQ(items[at - 1], w.ExportJPG2);
  for (QAction* a : {w.actFileSaveAsCSV, w.ExportJPG1, w.actExportAllCSV, w.ExportJPG2})
    EXPECT_TRUE(items.contains(a)) << a->objectName().toStdString();
}

TEST_F(ExportDialogTest, EveryKindWritesWhatItsOwnExportWrites) {
  TfmMain& w = Start();
  TRefHolder& ref = OpenBytes(QStringLiteral("rec.wfm"), Recording(20000));
  const TRecording& rec = *ref.Recording;
  const struct {
    TExportKind Kind;
    const char* Name;
  } cases[] = {{TExportKind::Values, "rec_values.csv"}, {TExportKind::Sigrok, "rec.sr"},
               {TExportKind::Wav, "rec.wav"},           {TExportKind::Npy, "rec.npy"},
               {TExportKind::Csv, "rec_.csv"},          {TExportKind::Png, "rec.png"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    // An empty folder means beside the recording, which is where the file is looked for next.
    Choose({.Kind = c.Kind, .AllOpen = false, .Scope = TExportScope::Whole, .Folder = {}});
    const QString path = Dir.Path(QString::fromLatin1(c.Name));
    ASSERT_TRUE(QFileInfo::exists(path));
    if (c.Kind == TExportKind::Csv) {
      EXPECT_EQ(ReadAll(path), BuildCsv(rec));
    } else if (c.Kind == TExportKind::Png) {
      // The picture drawn on the worker in slices is the menu's picture, byte for byte.
      const QByteArray fromDialog = ReadAll(path);
      // The dialog's bytes were read before this call because the menu's export writes to the same
      // path and replaces them.
      w.itmAsPNG->setChecked(true);
      w.Exports().SaveRefAsJPG(0);
      EXPECT_EQ(ReadAll(path), fromDialog);
    } else if (c.Kind == TExportKind::Sigrok) {
      // Only the signature at the start of a ZIP archive is checked here, not the contents.
      EXPECT_EQ(ReadAll(path).left(2), "PK");
    } else {
      // Only the three plain data kinds get this far. A kind added to the table without a branch
      // of its own would be compared as Npy.
      const TDataFormat format = c.Kind == TExportKind::Values ? TDataFormat::Values
                                 : c.Kind == TExportKind::Wav  ? TDataFormat::Wav
                                                               : TDataFormat::Npy;
      EXPECT_EQ(ReadAll(path), DataOf(rec, format, {0, rec.SampleCount()}));
    }
  }
}

TEST_F(ExportDialogTest, AllOpenVisiblePartAndCursorsChooseTheRecordingsAndTheSamples) {
  TfmMain& w = Start();
  OpenBytes(QStringLiteral("a.wfm"), Recording(5000));
  TRefHolder& b = OpenBytes(QStringLiteral("b.wfm"), Recording(40000));
  QDir(Dir.Path(QString())).mkpath(QStringLiteral("out"));
  const QString out = Dir.Path(QStringLiteral("out"));
  Choose({.Kind = TExportKind::Npy, .AllOpen = true, .Scope = TExportScope::Whole, .Folder = out});
  EXPECT_TRUE(QFileInfo::exists(out + QStringLiteral("/a.npy")));
  EXPECT_TRUE(QFileInfo::exists(out + QStringLiteral("/b.npy")));

  TPlotOverlay* overlay = TPlotOverlay::Of(b);
  ASSERT_NE(overlay, nullptr);
  // Taken from the overlay before the export, so the file is compared with what the view showed
  // when the export was chosen.
  const TSampleRange visible = overlay->VisibleSamples();
  ASSERT_FALSE(visible.Empty());
  // If the view held the whole recording, an export that ignores the visible part would pass as
  // well.
  ASSERT_LT(visible.Count(), 40000u);  // the plot is wider than the view at zoom 100
  Choose({.Kind = TExportKind::Wav, .AllOpen = false, .Scope = TExportScope::Visible, .Folder = out});
  EXPECT_EQ(ReadAll(out + QStringLiteral("/b.wav")), DataOf(*b.Recording, TDataFormat::Wav, visible));

  overlay->SetShowCursors(true);
  // Cursor A is put to the right of cursor B, so the export has to order the two ends itself. The
  // fractions show the rounding: 1234.6 becomes 1235 and 777.2 becomes 777.
  overlay->MoveCursor(0, 1234.6);
  overlay->MoveCursor(1, 777.2);
  Choose({.Kind = TExportKind::Values, .AllOpen = false, .Scope = TExportScope::Cursors, .Folder = out});
  const QByteArray between = ReadAll(out + QStringLiteral("/b_values.csv"));
  // The cursors sit on samples 1235 and 777: the samples from the one to the other, both included.
  ASSERT_EQ(*b.CursorA, 1235);
  ASSERT_EQ(*b.CursorB, 777);
  // One heading line plus 1236 - 777 = 459 samples gives 460 lines. The upper end is 1236 because
  // the sample under cursor A is included.
  EXPECT_EQ(between.count('\n'), 1 + 1236 - 777);
  EXPECT_EQ(between, DataOf(*b.Recording, TDataFormat::Values, {777, 1236}));
  (void)w;
}

TEST_F(ExportDialogTest, AFileThatExistsIsReplacedOnlyWhenTheUserSaysSo) {
  TfmMain& w = Start();
  OpenBytes(QStringLiteral("rec.wfm"), Recording(3000));
  // The contents are no WAV data, so it is plain whether the file was kept or replaced.
  const QString path = Dir.Write(QStringLiteral("rec.wav"), "mine");
  QStringList asked;
  bool answer = false;
  // Reads `answer` by reference, so the same function refuses in the first run and agrees in the
  // second.
  w.ExportDialog().ConfirmReplace = [&](const QStringList& existing) {
    asked = existing;
    return answer;
  };
  const TExportChoice wav{
      .Kind = TExportKind::Wav, .AllOpen = false, .Scope = TExportScope::Whole, .Folder = {}};
  Choose(wav);
  // The question names the full path of the file that would be replaced, and after a no that file
  // keeps its bytes.
  EXPECT_EQ(asked, QStringList{path});
  EXPECT_EQ(ReadAll(path), "mine");
  answer = true;
  Choose(wav);
  EXPECT_EQ(ReadAll(path).left(4), "RIFF");
  // Nothing is asked when no file is there.
  asked.clear();
  Choose({.Kind = TExportKind::Npy, .AllOpen = false, .Scope = TExportScope::Whole, .Folder = {}});
  EXPECT_TRUE(asked.isEmpty());
}

TEST_F(ExportDialogTest, CancelLeavesNoFileAndTheEarlierOneAsItWas) {
  TfmMain& w = Start();
  // Long enough that the export is still running at the first tick of the window's loop.
  OpenBytes(QStringLiteral("long.wfm"), Recording(4000000, 2000));
  // Agreeing to the replacement lets the second pass get as far as writing; a refusal would leave
  // the old file alone for the wrong reason.
  w.ExportDialog().ConfirmReplace = [](const QStringList&) { return true; };
  for (const bool earlier : {false, true}) {
    SCOPED_TRACE(earlier);
    const QString path = Dir.Path(QStringLiteral("long_values.csv"));
    if (earlier) Dir.Write(QStringLiteral("long_values.csv"), "earlier");
    int ticks = 0;
    // Cancels from within the running export, at the first tick only; later ticks are just
    // counted.
    w.ExportDialog().Runner().OnTick = [&](uint64_t, uint64_t) {
      if (++ticks == 1) w.ExportDialog().Runner().Cancel();
    };
    const TExportOutcome outcome = w.ExportDialog().Export(
        {.Kind = TExportKind::Values, .AllOpen = false, .Scope = TExportScope::Whole, .Folder = {}});
    // A cancelled export reports no written file, and the target is as before: absent in the first
    // pass, with its earlier contents in the second.
    EXPECT_TRUE(outcome.Cancelled);
    EXPECT_TRUE(outcome.Written.isEmpty());
    if (earlier)
      EXPECT_EQ(ReadAll(path), "earlier");
    else
      EXPECT_FALSE(QFileInfo::exists(path));
    // Hidden files are listed too, so a temporary file with a leading dot is found. After the
    // recording, the target and the settings file are taken out, nothing may remain.
    QStringList names = QDir(Dir.Path(QString())).entryList(QDir::Files | QDir::Hidden);
    names.removeAll(QStringLiteral("long.wfm"));
    names.removeAll(QStringLiteral("long_values.csv"));
    names.removeAll(QStringLiteral("Kurvix.ini"));
    EXPECT_TRUE(names.isEmpty()) << names.join(QLatin1Char(' ')).toStdString();
  }
  // The callback refers to a counter that no longer exists after the loop, so it must not stay
  // installed.
  w.ExportDialog().Runner().OnTick = nullptr;
}

TEST_F(ExportDialogTest, TheFolderIsWrittenToTheSettingsOnlyOnceChanged) {
  // What the exit writes after a file was opened, without the dialog...
  Start();
  const QString path = Dir.Write(QStringLiteral("rec.wfm"), Recording(3000));
  W->OpenRigolFile(path, true);
  Exit();
  // The settings after a session without the dialog are the yardstick for the second session,
  // which opens the same path.
  const QByteArray plain = IniBytes();
  EXPECT_FALSE(plain.contains("ExportDialog"));
  // ...is what it writes after the dialog was used without changing the folder.
  QFile::remove(IniPath);
  Start();
  W->OpenRigolFile(path, true);
  Choose({.Kind = TExportKind::Values, .AllOpen = false, .Scope = TExportScope::Whole, .Folder = {}});
  EXPECT_TRUE(QFileInfo::exists(Dir.Path(QStringLiteral("rec_values.csv"))));
  Exit();
  // Compared byte for byte: using the dialog with the folder left empty must not add a section or
  // change any other line.
  EXPECT_EQ(IniBytes(), plain);

  // A folder chosen is written, and read at the next start.
  Start();
  W->OpenRigolFile(path, true);
  QDir(Dir.Path(QString())).mkpath(QStringLiteral("out"));
  const QString out = Dir.Path(QStringLiteral("out"));
  Choose({.Kind = TExportKind::Values, .AllOpen = false, .Scope = TExportScope::Whole, .Folder = out});
  EXPECT_TRUE(QFileInfo::exists(out + QStringLiteral("/rec_values.csv")));
  Exit();
  EXPECT_TRUE(IniBytes().contains("[ExportDialog]\r\nFolder=" + out.toUtf8() + "\r\n"))
      << IniBytes().constData();
  // A newly started window has nothing but the settings file to take the folder from, so this
  // covers the reading side.
  EXPECT_EQ(Start().ExportDialog().LastChoice().Folder, out);
}

TEST_F(ExportDialogTest, TheDialogOffersTheCursorsOnlyWhenShownAndTheRangeOnlyForData) {
  Start();
  // The last argument says whether the cursors are shown. Without them two ranges are offered,
  // with them a third one for the samples between the cursors.
  TExportDialog without(nullptr, {}, false);
  EXPECT_EQ(without.cbRange->count(), 2);
  TExportDialog with(nullptr,
                     {.Kind = TExportKind::Png,
                      .AllOpen = true,
                      .Scope = TExportScope::Cursors,
                      .Folder = QStringLiteral("/x")},
                     true);
  EXPECT_EQ(with.cbRange->count(), 3);
  EXPECT_FALSE(with.cbRange->isEnabled());  // a picture is of the whole recording
  // The dialog was given Cursors, but while the range is disabled it answers Whole. The given
  // range is not lost: it comes back below once a data kind is selected.
  EXPECT_EQ(with.Choice().Scope, TExportScope::Whole);
  EXPECT_TRUE(with.Choice().AllOpen);
  EXPECT_EQ(with.Choice().Folder, QStringLiteral("/x"));
  // The entry is found by the kind stored with it, so the test does not depend on the order of the
  // list.
  with.cbKind->setCurrentIndex(with.cbKind->findData(int(TExportKind::Sigrok)));
  EXPECT_TRUE(with.cbRange->isEnabled());
  EXPECT_EQ(with.Choice().Scope, TExportScope::Cursors);
  EXPECT_EQ(with.Choice().Kind, TExportKind::Sigrok);
}

// Not a timed test: the window's loop must get its turn while a picture is drawn, and the longest
// wait between its turns is reported (RecordProperty) for the measurement, never checked.
TEST_F(ExportDialogTest, TheWindowsLoopRunsWhileAPictureIsDrawn) {
  TfmMain& w = Start();
  // Small here; KURVIX_MEASURE_DEEP_PICTURE=1 makes it the 1,048,576-sample recording at zoom 400
  // (a picture of some 370,000 x 630 pixels), for measuring by hand.
  const bool deep = qEnvironmentVariableIntValue("KURVIX_MEASURE_DEEP_PICTURE") == 1;
  OpenBytes(QStringLiteral("deep.wfm"), Recording(deep ? 1048576 : 262144, 500));
  w.sl->setValue(deep ? 400 : 100);
  QApplication::processEvents();
  QElapsedTimer clock;
  clock.start();
  qint64 last = 0, longest = 0;
  int ticks = 0;
  std::vector<qint64> gaps;
  // Each tick records the time since the one before, and the first the time since the clock was
  // started. The locals are captured by reference, so the callback is taken out again right after
  // the export.
  w.ExportDialog().Runner().OnTick = [&](uint64_t, uint64_t) {
    const qint64 now = clock.elapsed();
    gaps.push_back(now - last);
    longest = std::max(longest, now - last);
    last = now;
    ++ticks;
  };
  const TExportOutcome outcome = w.ExportDialog().Export(
      {.Kind = TExportKind::Png, .AllOpen = false, .Scope = TExportScope::Whole, .Folder = {}});
  w.ExportDialog().Runner().OnTick = nullptr;
  EXPECT_FALSE(outcome.Error) << (outcome.Error ? ExceptionText(outcome.Error).toStdString() : std::string());
  EXPECT_EQ(outcome.Written.size(), 1);
  // At least one tick must arrive while the picture is written; with none, the export would have
  // held up the loop from start to end.
  EXPECT_GE(ticks, 1);
  RecordProperty("export_ms", int(clock.elapsed()));
  RecordProperty("longest_wait_ms", int(longest));
  RecordProperty("ticks", ticks);
  // Sorting lets the median and the 99th percentile be read by position: of 200 gaps they are the
  // entries at index 100 and 198.
  std::sort(gaps.begin(), gaps.end());
  std::printf(
      "picture export %lld ms, %d turns of the window's loop, longest wait %lld ms, median %lld ms, "
      "99th percentile %lld ms\n",
      static_cast<long long>(clock.elapsed()), ticks, static_cast<long long>(longest),
      static_cast<long long>(gaps[gaps.size() / 2]), static_cast<long long>(gaps[gaps.size() * 99 / 100]));
}

}  // namespace
