#pragma once
// What the window tests share: a recorder for the boxes the program shows, a main window on a
// settings file in a temporary folder, and a limit on file sizes that makes writes fail.
#include <signal.h>
#include <sys/resource.h>

#include <QApplication>
#include <QByteArray>
#include <QImage>
#include <QRect>
#include <QStringList>
#include <memory>

#include "app/ColorPresets.h"
#include "app/ExportCommands.h"
#include "app/Main.h"
#include "support/TestFiles.h"
#include "widgets/Dialogs.h"

// Records the texts of the error boxes and message boxes instead of showing them, and answers the
// open dialog with OpenAnswer (Cancel unless a test says otherwise), so no test waits on a modal
// window.
class TShownBoxes {
 public:
  TShownBoxes() {
    FOldError = SetErrorBoxHook([this](const QString& t) { Errors << t; });
    FOldMessage = SetShowMessageHook([this](const QString& t) { Messages << t; });
    FOldOpen = SetOpenFilesHook([this](const TOpenDialog&) {
      ++OpenDialogs;
      return OpenAnswer;
    });
  }
  ~TShownBoxes() {
    SetErrorBoxHook(std::move(FOldError));
    SetShowMessageHook(std::move(FOldMessage));
    SetOpenFilesHook(std::move(FOldOpen));
  }
  QStringList Errors;
  QStringList Messages;
  int OpenDialogs = 0;
  QStringList OpenAnswer;

 private:
  TMessageHook FOldError, FOldMessage;
  TOpenFilesHook FOldOpen;
};

// Limits the size of the files this process may write, so a write fails even for root.
class TFileSizeLimit {
 public:
  explicit TFileSizeLimit(rlim_t bytes) {
    getrlimit(RLIMIT_FSIZE, &FOld);
    FOldHandler = signal(SIGXFSZ, SIG_IGN);
    rlimit lim = FOld;
    lim.rlim_cur = bytes;
    setrlimit(RLIMIT_FSIZE, &lim);
  }
  ~TFileSizeLimit() {
    setrlimit(RLIMIT_FSIZE, &FOld);
    signal(SIGXFSZ, FOldHandler);
  }

 private:
  rlimit FOld{};
  sighandler_t FOldHandler;
};

// The colour set as the tool bar shows it.
struct TColorSet {
  TColor Ch1, Ch2, BkGnd, Grid;
  bool GridOn;
  bool operator==(const TColorSet&) const = default;
};

inline std::ostream& operator<<(std::ostream& os, const TColorSet& c) {
  return os << std::hex << "{ch1 $" << c.Ch1 << ", ch2 $" << c.Ch2 << ", bk $" << c.BkGnd << ", grid $"
            << c.Grid << std::dec << ", grid " << (c.GridOn ? "on" : "off") << "}";
}

TColorSet ShownColors(const TfmMain& w);
void SetShownColors(TfmMain& w, const TColorSet& c);

// The colour of one pixel of a captured window or picture, and how many pixels of rectangle r have c.
TColor PixelColor(const QImage& img, int x, int y);
int CountIn(const QImage& img, QRect r, TColor c);

constexpr TColorSet kProgramSet{0x008080, 0x808000, 0x000000, 0xC0C0C0, true};

// A click on tab Idx of the window's tab bar, as the user makes it: only such a switch runs the
// tab-change handlers.
void ClickTab(TfmMain& w, int Idx);

// A main window on Kurvix.ini in a temporary folder; never the real settings file.
class TWindowFixture {
 public:
  TTestDir Dir;
  const QString IniPath = Dir.Path(QStringLiteral("Kurvix.ini"));
  TShownBoxes Shown;
  std::unique_ptr<TfmMain> W;

  void WriteIni(const QByteArray& bytes) const { Dir.Write(QStringLiteral("Kurvix.ini"), bytes); }
  QByteArray IniBytes() const { return ReadAll(IniPath); }
  // Creates and shows the window, as the start-up does.
  TfmMain& Start();
  // Destroys the window, as the end of the message loop does.
  void Exit() { W.reset(); }
};

// Settings text with CR LF line ends, written as "\n".
inline QByteArray Crlf(const char* lines) {
  return QByteArray(lines).replace("\n", "\r\n");
}

// What a fresh start writes to the settings file at its first exit.
inline const QByteArray kFirstExit = Crlf(
    "[Colors]\n"
    "ceCh1Color=32896\n"
    "ceCh2Color=8421376\n"
    "ceBkGnd=0\n"
    "CeGridLines=12632256\n"
    "chkGrid=1\n"
    "\n"
    "[General]\n"
    "ViewMessageLog=1\n"
    "\n");
