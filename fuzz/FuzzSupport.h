#pragma once
// What the fuzz targets share: each input goes through a file (the readers map files), one in
// memory where the machine has a memory file system, and the toolkit's application object that the
// text and picture code needs, on the offscreen platform.
#include <QByteArray>
#include <QString>
#include <cstddef>
#include <cstdint>

// Writes the input to the target's one file and returns its path.
const QString& WriteFuzzInput(const uint8_t* Data, size_t Size);
// The application object (QGuiApplication when Pictures, else QCoreApplication) and a log that
// goes nowhere; called from LLVMFuzzerInitialize.
void InitFuzzTarget(char* Program, bool Pictures);

// The fuzzers run one part of a target per input, as the input asks, to keep each input cheap; the
// replay programs run every part of each input they are given, so that an input that once failed
// in one part keeps being checked there whatever its bytes pick.
#ifdef KURVIX_FUZZ_REPLAY
inline constexpr bool kEveryFuzzPart = true;
#else
inline constexpr bool kEveryFuzzPart = false;
#endif
