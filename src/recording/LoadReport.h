#pragma once
// The load report: the block of lines that describes a file just opened, written to the message log
// line by line as each is made, so that an error leaves the lines before it in the log. Each family
// writes its own (TRecording::WriteLoadReport).
class TRecording;

void WriteLoadReport(const TRecording& Recording);
