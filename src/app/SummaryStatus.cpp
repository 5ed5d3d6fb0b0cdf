/*
 * Turns the opened files' progress signals into one label and one bar shared by all summaries
 * being built. FBuilding holds an entry per recording from its first report until Done erases it,
 * and both slots end in Show, which draws from that map alone. A recording serves only as a key
 * here and is never dereferenced.
 */
#include "SummaryStatus.h"

#include <QFileInfo>
#include <QLabel>
#include <QProgressBar>
#include <QStatusBar>
#include <algorithm>
#include <cmath>

#include "OpenedFiles.h"
#include "platform/Format.h"
#include "view/RefHolder.h"

TSummaryStatus::TSummaryStatus(TOpenedFiles& Files, QStatusBar* Status) : FFiles(Files) {
  lblSummary = new QLabel(Status);
  lblSummary->setObjectName(QStringLiteral("lblSummary"));
  pbSummary = new QProgressBar(Status);
  pbSummary->setObjectName(QStringLiteral("pbSummary"));
  pbSummary->setRange(0, 100);
  pbSummary->setFixedWidth(120);
  pbSummary->setMaximumHeight(15);
  // The file's name may hold the bar's own placeholders: the text stands in the label beside it.
  pbSummary->setTextVisible(false);
  // Permanent widgets stand at the right end, where temporary messages do not cover them.
  Status->addPermanentWidget(lblSummary);
  Status->addPermanentWidget(pbSummary);
  lblSummary->hide();
  pbSummary->hide();
  connect(&Files, &TOpenedFiles::summaryProgress, this, &TSummaryStatus::Progress);
  connect(&Files, &TOpenedFiles::summaryReady, this, &TSummaryStatus::Done);
}

void TSummaryStatus::Progress(const TRecording* Recording, double Fraction) {
  // Only a report that adds an entry looks up the name and connects; connecting at each report
  // would pile up calls to Done.
  auto [build, added] = FBuilding.try_emplace(Recording);
  if (added) {
    for (const auto& ref : FFiles) {
      if (ref->Recording.get() != Recording || !ref->SummaryTask()) continue;
      build->second.Name = QFileInfo(ref->FileName).fileName();
      // A build that fails or goes with its file's closing tells no readiness.
      connect(ref->SummaryTask(), &TSummaryTask::failed, this, [this, Recording] { Done(Recording); });
      // May come after summaryReady has already ended the entry; erasing an absent key changes
      // nothing.
      connect(ref->SummaryTask(), &QObject::destroyed, this, [this, Recording] { Done(Recording); });
    }
  }
  build->second.Fraction = std::clamp(Fraction, 0.0, 1.0);
  Show();
}

void TSummaryStatus::Done(const TRecording* Recording) {
  FBuilding.erase(Recording);
  Show();
}

void TSummaryStatus::Show() {
  if (FBuilding.empty()) {
    lblSummary->hide();
    pbSummary->hide();
    return;
  }
  // The one furthest behind, of as many as are built at once.
  const auto slowest = std::min_element(FBuilding.begin(), FBuilding.end(), [](const auto& a, const auto& b) {
    return a.second.Fraction < b.second.Fraction;
  });
  // Rounded down, so 100 stands only for a full fraction: 0.999 gives 99.
  const int percent = static_cast<int>(std::floor(slowest->second.Fraction * 100));
  pbSummary->setValue(percent);
  lblSummary->setText(Format(QStringLiteral("Summarising %s: %d%%"), {slowest->second.Name, percent}));
  lblSummary->show();
  pbSummary->show();
}
