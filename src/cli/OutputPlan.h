#pragma once
// Outputs of one command-line run, worked out before anything is written. Files are exported side by
// side, so two inputs that name the same output (d1/x.wfm and d2/x.wfm into one folder, a.wfm and
// ./a.wfm, a.wfm and a.WFM) would race for it and one result would be lost without a word; and an
// input named like its own output (rec.png exported as PNG) would be replaced by it.
#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

// The output file of an input path as given; empty for a mode that writes no file.
using TOutputOf = std::function<QString(const QString& Input)>;

// For each of Inputs, empty when its export may go ahead, else the reason it must not (the text
// after "path: " of its error line):
//  - its output is also the output of an earlier input: `the output "OUT" is also written for "FIRST"`
//    (the earlier one is written);
//  - its output is one of the run's inputs: `the output "OUT" is one of the inputs`;
//  - with NoClobber, its output exists already: `the output "OUT" exists already (--no-clobber)`.
// Outputs are compared as the file system resolves them: the real path of their folder, and the
// file itself (device and inode) where it exists.
std::vector<QString> RefusedOutputs(const QStringList& Inputs, const TOutputOf& OutputOf, bool NoClobber);
