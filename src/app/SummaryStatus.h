#pragma once
// The build of a long recording's summary (recording/SummaryTask.h) as a progress bar at the right
// of the status line, with the file's name and the percentage beside it: shown from the build's
// first step to its end; gone while no summary is being built. Until the summary is ready the plot scans the
// samples itself, so the bar tells why a long recording draws slower in its first moments.
#include <QObject>
#include <QString>
#include <map>

class QLabel;
class QProgressBar;
class QStatusBar;
class TOpenedFiles;
class TRecording;

class TSummaryStatus : public QObject {
 public:
  TSummaryStatus(TOpenedFiles& Files, QStatusBar* Status);

  QLabel* lblSummary = nullptr;
  QProgressBar* pbSummary = nullptr;

 private:
  void Progress(const TRecording* Recording, double Fraction);
  // The build of Recording ended: ready, failed, or stopped with its file's closing.
  void Done(const TRecording* Recording);
  void Show();

  TOpenedFiles& FFiles;
  struct TBuild {
    QString Name;
    double Fraction = 0;
  };
  std::map<const TRecording*, TBuild> FBuilding;
};
