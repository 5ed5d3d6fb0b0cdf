#pragma once
// The texts of the read-outs: the time and voltages under the pointer (the status line) and the
// two cursors' times, voltages and differences.
#include <QString>
#include <QStringList>
#include <cstdint>

#include "measure/CodeSummary.h"
#include "wfm/Recording.h"

// At column X of a plot box Width wide: "t = 1.234 ms   CH1: 2.5 V   CH2: −1.2 V…0.8 V". A
// column holding many samples shows their smallest…largest voltage, or the one value when both
// read the same; one between samples shows the nearest sample. Header samples (the first 15) and columns
// outside the record show "—".
QString PointerReadout(const TRecording& Recording, int32_t Width, int32_t X,
                       const TCodeSummary* Summary = nullptr);

// Cursors at the fractional sample positions A and B:
//   "A: <t(A)>   B: <t(B)>   Δt: <t(B) - t(A)>   1/Δt: <1 / Δt>"
// then per recorded channel "CHn: A <v(A)>   B <v(B)>   ΔV <v(B) - v(A)>", each voltage that of
// the sample nearest to the cursor ("—" for a header sample or outside the record). 1/Δt is "—"
// when both cursors share one instant.
QStringList CursorReadout(const TRecording& Recording, double A, double B);
