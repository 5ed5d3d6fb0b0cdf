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
