#pragma once
// The list of open files: one file view holder per tab, in the order of the tabs (the holder of the
// tab at index i is item i), the file that is active, and the open and close commands that keep the
// two in step. It tells the user's tab switches from the program's: a page that the tab widget
// makes current while handling the user's input (a click, a key, the wheel, a mnemonic) is the
// user's switch and runs both of its steps; pages the program selects, adds or removes run neither.
// Files dropped on the window open as chosen ones do.
#include <QObject>
#include <QStringList>
#include <QTabWidget>
#include <functional>
#include <memory>
#include <vector>

class QSlider;
class TCanvas;
class TFlickerFreePaintBox;
class TOpenDialog;
class TRefHolder;
class TRecording;
class TCodeSummary;

// The tab control. QTabWidget tells only of a new selected index; the enabling rule of the file
// commands must also follow pages added and removed, so this one says so.
class TPageControl : public QTabWidget {
  Q_OBJECT

 public:
  using QTabWidget::QTabWidget;

 Q_SIGNALS:
  void pagesChanged();

 protected:
  void tabInserted(int index) override;
  void tabRemoved(int index) override;
};

// The files a command line names for the window, made absolute, in their order.
QStringList WindowFiles(const QStringList& Named);

class TOpenedFiles : public QObject {
  Q_OBJECT

 public:
  using TList = std::vector<std::unique_ptr<TRefHolder>>;

  // Pages holds the files' tabs; Zoom is the slider that shows the selected file's zoom position;
  // Window takes the drops.
  TOpenedFiles(QWidget* Window, TPageControl* Pages, QSlider* Zoom);
  ~TOpenedFiles() override;

  // The holders, which the list owns.
  size_t size() const { return FItems.size(); }
  bool empty() const { return FItems.empty(); }
  const std::unique_ptr<TRefHolder>& operator[](size_t Idx) const { return FItems[Idx]; }
  const std::unique_ptr<TRefHolder>& back() const { return FItems.back(); }
  TList::const_iterator begin() const { return FItems.begin(); }
  TList::const_iterator end() const { return FItems.end(); }
  // Every holder goes, and with it its reader, mapping and file handle; the pages stay.
  void Clear();

  // The reader the plot paints; none while no file is active, and during a tab switch. Not owned.
  const TRecording* ActiveFile() const { return FActiveFile; }
  void SetActiveFile(const TRecording* Value) { FActiveFile = Value; }
  // The holder at Idx; "List index out of bounds (%d)" outside the list.
  TRefHolder& At(int32_t Idx) const;
  // The holder of the selected tab, and its plot paint box; none while no tab exists. A selected
  // index outside the list raises as At does.
  TRefHolder* ActiveRef() const;
  TFlickerFreePaintBox* ActivePaintBox() const;

  // The summary of an open file's codes once it is ready, none before or for a file not open: what
  // its plot and read-outs are drawn from.
  const TCodeSummary* SummaryOf(const TRecording* Recording) const;

  // The open dialog, "Rigol WFM Files|*.WFM".
  TOpenDialog& Dialog() { return *FDialog; }
  // The open command: the files chosen in the dialog, started in StartFolder unless it is empty.
  void OpenChosen(const QString& StartFolder);
  // Opens each of Names in order, the last one with its plot repainted. An error of the program's
  // family for one file is shown in a message box, "Exception Loading " + name + "\r" + message, and
  // the next file goes on.
  void OpenFiles(const QStringList& Names);
  // Opens one file (its full path) into a new last tab, makes its reader the active file, writes the
  // load report, selects the tab and sets the plot's width at zoom 100; IsLast repaints its plot.
  // Raises what the holder, the report or the extent raises; what was done before the error stays,
  // and the file active is then the shown tab's.
  void OpenFile(const QString& FileName, bool IsLast);
  // The close command: closes the selected tab and selects the next one (the first after the
  // rightmost), restoring its zoom and making its file active; then tells closed().
  void CloseSelected();
  // The two steps of the user's switch: the active file is cleared; then the slider takes the new
  // tab's zoom position (changing no plot while no file is active) and its reader becomes active.
  void Changing();
  void Change();
  // Selects the tab at Index as a click on it would, running the user's switch.
  void SelectAsUser(int Index);

  // The paint handlers of the pages the open command makes: the voltage strip's and the plot's.
  // Called on every paint, so they may be set at any time; while empty, a box shows only its colour.
  std::function<void(TFlickerFreePaintBox* Sender, TCanvas& Canvas)> FStripPaint;
  std::function<void(TFlickerFreePaintBox* Sender, TCanvas& Canvas)> FPlotPaint;

 Q_SIGNALS:
  // A file joined the list, under its absolute path, which its tab shows as tooltip.
  void opened(const QString& Path);
  // The close command closed a tab; the selected tab's plot wants a repaint.
  void closed();
  // A long file's summary, built on a worker thread from its opening on, came a step further
  // (Fraction 0 .. 1), and is ready. The picture does not change with it; only its cost does.
  void summaryProgress(const TRecording* Recording, double Fraction);
  void summaryReady(const TRecording* Recording);

 protected:
  bool eventFilter(QObject* Watched, QEvent* Event) override;

 private:
  QWidget* FWindow;
  TPageControl* FPages;
  QSlider* FZoom;
  TList FItems;
  const TRecording* FActiveFile = nullptr;
  std::unique_ptr<TOpenDialog> FDialog;
  std::unique_ptr<QObject> FTabInputHook;
  // How deep the delivery of the user's input to the tab widget is nested; and whether the program
  // itself selects, adds or removes pages now.
  int FTabInputDepth = 0;
  bool FSelectingPage = false;
};
