// libFuzzer target: the settings file. Each input is a settings file read as the window and the
// command line read theirs (its encoding worked out from its bytes), then the values the program
// asks of it (colours, trace width, switches, recent files), then written back as text and read
// again: a value written must come back as written.
#include <cstdint>
#include <cstdlib>

#include "FuzzSupport.h"
#include "app/RecentFiles.h"
#include "picture/ColorSchemes.h"
#include "platform/Errors.h"
#include "platform/IniFile.h"

extern "C" int LLVMFuzzerInitialize(int*, char*** argv) {
  InitFuzzTarget((*argv)[0], false);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const QString& path = WriteFuzzInput(data, size);
  try {
    TMemIniFile ini(path);
    for (const TColorPreset p : {TColorPreset::Current, TColorPreset::Program, TColorPreset::RigolStandard,
                                 TColorPreset::RigolInverted, TColorPreset::User})
      (void)ReadColorScheme(ini, p);
    (void)ReadTraceLineWidth(ini);
    (void)ini.ReadBool(QStringLiteral("View"), QStringLiteral("Measurements"), false);
    QStringList recent = ReadRecentFiles(ini);
    // A name from the file itself, stored only when it can be held as itself.
    const QString name = recent.isEmpty() ? QString::fromUtf8(reinterpret_cast<const char*>(data),
                                                              qsizetype(std::min<size_t>(size, 64)))
                                          : recent.front();
    if (ini.CanStoreValue(name)) {
      WriteRecentFiles(ini, WithRecentFile(recent, name));
      const TMemIniFile again(path, ini.Text());
      if (ReadRecentFiles(again).value(0) != name) std::abort();
    }
  } catch (const Exception&) {
  }
  return 0;
}
