#pragma once
// The main window's image list: four 16 x 16 pictures drawn in code.
#include <QIcon>
#include <QPixmap>

enum TMainImage { imgOpen = 0, imgExportCSV = 1, imgColors = 2, imgLightColors = 3 };
constexpr int kMainImageCount = 4;

// Picture `index` (0 open, 1 CSV export, 2 colour commands, 3 light colour preset), 16 x 16 with a
// transparent background.
QPixmap MainImage(int index);
QIcon MainIcon(int index);

// The window's icon: a scope screen with a trace.
QIcon AppIcon();
