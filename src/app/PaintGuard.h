#pragma once
// A paint of an open file's box that cannot fail twice in a row on the user: a recording that
// cannot be drawn fails the same way on every repaint, so its error is shown once per file (not once
// per repaint) and the box keeps its plain colour instead of a half-drawn picture.
#include <functional>

class QObject;
class TCanvas;
class TFlickerFreePaintBox;
class TRefHolder;

// Runs Paint on Canvas, the canvas of Sender, a box of Ref's page (Ref may be none). On an error the
// clip is filled with Sender's colour and, the first time for Ref's page (or for Sender without a
// holder), the error is shown once the paint has ended, from Context's thread.
void GuardedPaint(QObject* Context, const TRefHolder* Ref, TFlickerFreePaintBox* Sender, TCanvas& Canvas,
                  const std::function<void()>& Paint);
