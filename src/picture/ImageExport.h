#pragma once
// The image export: a recording's voltage strip and plot side by side, written as a PNG or JPEG file
// beside the waveform file.
//
// Layout of the composite, S the strip's width and P, H the plot's width and height: S + P wide,
// H high; the strip at column 0 (cut at H, white below a shorter strip), column S white, the plot
// from column S + 1 without its last column.
//
// The pictures come from the program's own drawing routines, passed in as painters, so this unit
// knows nothing of the window, the holders or the paint boxes.
#include <QFont>
#include <QImage>
#include <QString>
#include <cstdint>
#include <functional>

#include "canvas/Canvas.h"
#include "export/DataExport.h"
#include "export/ExportNames.h"
#include "geometry/ImageLimits.h"
#include "platform/Errors.h"

class TRecording;

// A picture of a logical size, drawn by `Paint`. The canvas handed to Paint starts white, with the
// canvas's initial pen and brush and with `Font`; it may cover only part of the picture (its
// ClipRect, in the picture's own coordinates), where Paint must draw exactly what it would draw on a
// canvas of the whole picture. So a plot can be as wide as its logical width at the current zoom,
// wider than any widget.
struct TPicture {
  int32_t Width = 0;
  int32_t Height = 0;
  QFont Font;
  std::function<void(TCanvas&)> Paint;
};

// A composite that cannot be written: empty, too large, or in a format this system cannot encode.
class EImageError : public Exception {
  using Exception::Exception;
};

struct TImageSize {
  int64_t Width = 0, Height = 0;
};
TImageSize CompositeSize(const TPicture& Strip, const TPicture& Plot);

// Raises EImageError naming the size when a composite of that size cannot be written in `Format`:
// a side of 0 (or less), a side above kMaxImageSide (JPEG) or kMaxPngSide (PNG), more than
// kMaxImagePixels pixels, or a format the installed image plug-ins cannot write.
void CheckImageSize(TImageSize Size, TImageFormat Format);

// Draws the composite: the plot first, then the strip, each straight into its place. Checks the size
// (as for PNG) before allocating anything; errors of the painters pass through. With Progress, the
// plot is drawn in slices of columns, the columns done reported before each (the same pixels: a
// picture draws any part as it draws the whole), and a cancel raises EExportCancelled.
QImage ComposeImage(const TPicture& Strip, const TPicture& Plot, const TExportProgress& Progress = {});

// Exports the picture of the recording read by `Recording`: checks the size, draws the composite,
// writes it to ImageFileName of the reader's FileName, in Folder when one is given (PNG, or JPEG at
// quality 90), replacing an
// existing file, then logs "File Saved as PNG: %s" or "File Saved as JPG: %s" with the path and
// returns it. Does nothing and returns an empty string for no reader or a reader whose file is not
// valid. Any error leaves no new file and no log line; an earlier file of that name stays as it was.
// Progress as ComposeImage takes it.
QString SaveFileAsImage(const TRecording* Recording, const TPicture& Strip, const TPicture& Plot,
                        TImageFormat Format, const QString& Folder = QString(),
                        const TExportProgress& Progress = {});
