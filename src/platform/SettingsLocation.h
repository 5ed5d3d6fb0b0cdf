#pragma once
// Where the settings file lives. Widget-free, so the window and the command line choose the same
// file.
//
// Beside the executable, named after it with ".ini" in place of its extension (Kurvix ->
// Kurvix.ini), when that file already exists, or when the executable's folder may be written and is
// not a folder of installed programs: the portable case (a build tree, an unpacked folder) keeps its
// file beside the program. Otherwise (an installed program: /usr/bin, /usr/local/bin, the build's
// own installation folder) the file is "Kurvix.ini" in the per-user config folder,
// ~/.config/Kurvix (QStandardPaths::AppConfigLocation of the application Kurvix). A program under
// /usr never writes there, even when run by root, who may write everywhere.
#include <QString>
#include <QStringList>
#include <functional>

// The name of the file in the per-user folder.
inline constexpr char kUserSettingsFileName[] = "Kurvix.ini";

// The file beside the executable: its folder, its file name without the extension, ".ini".
QString SettingsFileBeside(const QString& ExePath);

// What the choice looks at: the executable, the per-user folder, and the folders of installed
// programs (the executable's folder counts as installed when it is one of them or lies below one).
struct TSettingsPlaces {
  QString ExePath;
  QString UserFolder;
  QStringList InstalledFolders;
};
using TPathTest = std::function<bool(const QString& path)>;

// The choice itself, with the file system's answers passed in: whether a file exists, whether a
// folder may be written by this process.
QString ChooseSettingsFile(const TSettingsPlaces& Places, const TPathTest& FileExists,
                           const TPathTest& FolderWritable);

// The per-user folder: QStandardPaths' config folder (XDG_CONFIG_HOME, ~/.config) with "Kurvix"
// appended, whatever name the running application was given.
QString UserSettingsFolder();
// The folders of installed programs: /usr, /bin, /sbin and the installation folder this build was
// configured for.
QStringList InstalledProgramFolders();
// The choice for the executable at ExePath, asking the file system.
QString SettingsFileFor(const QString& ExePath);

// The program the user started: the command `kurvix` hands its window and its pictures to a second
// program of its own (cli/WindowProgram.h), which keeps the settings of the command that started
// it, named in the environment as KURVIX_PROGRAM. Otherwise the running executable.
QString StartedProgramPath();
// SettingsFileFor the program the user started.
QString SettingsFileOfStartedProgram();

// Makes the folder of SettingsFile when it is missing (the per-user folder at the first exit).
// A folder that cannot be made is left to the write, whose error names the file and the reason.
void MakeSettingsFolder(const QString& SettingsFile);
