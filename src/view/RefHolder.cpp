#include "RefHolder.h"

#include <emmintrin.h>

#include <QBoxLayout>
#include <QFileInfo>
#include <QLayout>
#include <QPalette>
#include <algorithm>

#include "PageGeometry.h"
#include "SampleLevel.h"
#include "canvas/QtColor.h"
#include "platform/Checked.h"
#include "platform/Logger.h"
#include "platform/SysUtils.h"

namespace {

// The smallest and largest byte in [begin, end) of the reader's file, read through the reader's
// checked loads (so a file truncated underneath us still raises its error). Sixteen bytes at a time.
struct TCodeSpan {
  uint8_t Lo = 0xFF, Hi = 0x00;
};

TCodeSpan ScanCodes(const TRigolWFMFile& rf, uint64_t begin, uint64_t end) {
  TCodeSpan span;
  __m128i lo = _mm_set1_epi8(static_cast<char>(0xFF)), hi = _mm_setzero_si128();
  uint64_t at = begin;
  for (; at + 16 <= end; at += 16) {
    const uint64_t a = rf.GetAsUINT64(static_cast<uint32_t>(at));
    const uint64_t b = rf.GetAsUINT64(static_cast<uint32_t>(at + 8));
    const __m128i v = _mm_set_epi64x(static_cast<long long>(b), static_cast<long long>(a));
    lo = _mm_min_epu8(lo, v);
    hi = _mm_max_epu8(hi, v);
  }
  alignas(16) uint8_t los[16], his[16];
  _mm_store_si128(reinterpret_cast<__m128i*>(los), lo);
  _mm_store_si128(reinterpret_cast<__m128i*>(his), hi);
  for (int k = 0; k < 16; ++k) {
    span.Lo = std::min(span.Lo, los[k]);
    span.Hi = std::max(span.Hi, his[k]);
  }
  for (; at < end; ++at) {
    const uint8_t c = rf.GetAsByte(static_cast<uint32_t>(at));
    span.Lo = std::min(span.Lo, c);
    span.Hi = std::max(span.Hi, c);
  }
  return span;
}

}  // namespace

TRefHolder::TRefHolder(QTabWidget* AParent, const QString& sFileName, TFFPaintEvent pbVoltagePaint) {
  FileName = sFileName;
  RigolFile = OpenValidRecording(FileName);
  try {
    BuildPage(AParent, std::move(pbVoltagePaint));
    FindMinMax(15);
  } catch (...) {
    // The holder never reaches the list of open files, so its page must not stay either.
    if (QWidget* page = tab.data()) {
      const int index = AParent->indexOf(page);
      if (index >= 0) AParent->removeTab(index);
      delete page;
    }
    throw;
  }
  SliderPos = 100;
}

TRefHolder::~TRefHolder() = default;

void TRefHolder::BuildPage(QTabWidget* AParent, TFFPaintEvent pbVoltagePaint) {
  // The page is complete before it is attached: children made on a page that is already shown
  // would start hidden, and a tab-change handler run by the attaching sees a whole page.
  tab = new QWidget;
  auto* pageLayout = new QHBoxLayout(tab);
  pageLayout->setContentsMargins(0, 0, 0, 0);
  pageLayout->setSpacing(0);

  pnlLeft = new QWidget(tab);
  pnlLeft->setFixedWidth(kStripPanelWidth);
  QPalette white = pnlLeft->palette();
  white.setColor(QPalette::Window, ColorToQColor(clWhite));
  pnlLeft->setPalette(white);
  pnlLeft->setAutoFillBackground(true);
  pageLayout->addWidget(pnlLeft);

  auto* leftLayout = new QVBoxLayout(pnlLeft);
  leftLayout->setContentsMargins(0, 0, 0, kStripBottomMargin);
  leftLayout->setSpacing(0);
  pbVoltage = new TFlickerFreePaintBox(pnlLeft);
  pbVoltage->SetColor(kStripColor);
  pbVoltage->SetOnPaint(std::move(pbVoltagePaint));
  pbVoltage->setStatusTip(QStringLiteral("pbVoltage"));
  leftLayout->addWidget(pbVoltage);

  Scrollbox = new TScrollBox(tab);
  Scrollbox->SetColor(clBlack);
  pageLayout->addWidget(Scrollbox, 1);

  PaintBox = new TFlickerFreePaintBox(Scrollbox);

  // Appended as the last page; addTab selects it only when it is the first page of AParent.
  // "&" doubled: a tab caption takes a single one as the mark of a mnemonic and hides it.
  AParent->addTab(tab, QFileInfo(FileName).fileName().replace(QLatin1Char('&'), QStringLiteral("&&")));

  // A page that is not shown is laid out only when it is shown, but the plot's width is taken from
  // the scroll box's width now: give the page the size of the tab widget's page area and lay it
  // out at once.
  if (QWidget* area = tab->parentWidget()) tab->setGeometry(area->contentsRect());
  pageLayout->activate();
  leftLayout->activate();

  PaintBox->SetWidth(CheckedAdd<int32_t>(Scrollbox->Width(), 1));
}

void TRefHolder::FindMinMax(int32_t Skip) {
  ScanExtremes(*RigolFile, Skip, aMin, aMax, aScanned);
  LogExtremes(aMin, aMax);
}

void LogExtremes(const TChArray<double>& aMin, const TChArray<double>& aMax) {
  for (int i = 1; i <= 2; ++i) LogMsg(QStringLiteral("Ch%d: Min/Max: %g/%g"), {i, aMin[i], aMax[i]});
}

std::unique_ptr<TRigolWFMFile> OpenValidRecording(const QString& sFileName) {
  auto file = std::make_unique<TRigolWFMFile>();
  file->Open(sFileName);
  if (!file->IsValid()) throw Exception(QStringLiteral("Error Invalid File"));
  return file;
}

void ScanExtremes(const TRigolWFMFile& rf, int32_t Skip, TChArray<double>& aMin, TChArray<double>& aMax,
                  TChArray<bool>& aScanned) {
  for (int i = 1; i <= 2; ++i) {
    const TRigolChNum ch(i);
    if (!rf.GetIsChWritten(ch)) continue;
    aMax[ch] = -4294967295.0;
    aMin[ch] = 4294967295.0;
    aScanned[ch] = false;

    const double chScaleOrig = rf.GetChScaleOrig(ch);
    const double chScale = rf.GetChScale(ch);
    const double Scale = chScaleOrig != chScale ? ToDouble(FDiv(chScaleOrig, chScale)) : 1.0;

    // The sample index is a 32-bit signed integer running Skip .. NoDatapoints - 1.
    const int32_t last = RangeCheck<int32_t>(int64_t(rf.NoDatapoints()) - 1);
    if (last < Skip) continue;
    const uint32_t first = RangeCheck<uint32_t>(Skip);

    const double chPos = rf.GetChPos(ch);
    const double chPosOrig = rf.GetChPosOrig(ch);
    const bool inverted = bool(rf.GetIsChInverted(ch));
    // A sample's displayed value depends only on its code, and it is monotonic in the code (every
    // step is: the code's division, the product with a non-negative scale, the shift, the product
    // with the non-negative Scale, each rounding, and the final negation). So the extremes of the
    // values are the values of the smallest and the largest code; they are formed exactly as the
    // reader and the plot form them.
    auto displayed = [&](uint8_t code) {
      return SampleLevel(wfm::SampleVolts(code, chScale), chPos, chPosOrig, Scale, inverted);
    };

    const uint64_t start = rf.ChannelDataOffset(ch);
    const uint64_t begin = start + first, end = start + uint64_t(last) + 1;
    const uint64_t available = std::min<uint64_t>(end, rf.Size());
    if (begin < available) {
      const TCodeSpan codes = ScanCodes(rf, begin, available);
      for (const uint8_t code : {codes.Lo, codes.Hi}) {
        const double DataPt = displayed(code);
        if (DataPt > aMax[ch]) aMax[ch] = DataPt;
        if (DataPt < aMin[ch]) aMin[ch] = DataPt;
      }
      aScanned[ch] = true;
    }
    if (available < end) {
      // The first sample the file does not hold: the reader raises its own error for it.
      const uint64_t missing = std::max(begin, available) - start;
      (void)rf.GetChannelData(ch, static_cast<uint32_t>(missing));
      throw EReadError(QStringLiteral("Sample %1 of channel %2 lies beyond the end of the file.")
                           .arg(missing)
                           .arg(int(ch)));
    }
  }
}

int32_t PlotDrawingHeight(const TFlickerFreePaintBox& PlotBox) {
  return PlotBox.Height();
}
