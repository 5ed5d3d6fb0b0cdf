/*
 * Works out which inputs must not be exported because their outputs would collide. A first pass
 * gathers the file identity and resolved name of each input; a second, in input order, tests each
 * output against those, then against outputs already accepted, then against what is on disk.
 * Resolved names catch clashes between files that do not exist yet, while device and inode catch
 * one file reached under two names.
 */
#include "OutputPlan.h"

#include <stdlib.h>
#include <sys/stat.h>

#include <QHash>
#include <memory>
#include <optional>

#include "platform/FileNames.h"

namespace {

struct TFileId {
  dev_t Dev = 0;
  ino_t Ino = 0;
  bool operator==(const TFileId&) const = default;
};

// Any failed stat gives nullopt, whether the file is missing or its folder cannot be searched, and
// RefusedOutputs then sees no match.
std::optional<TFileId> IdOf(const QString& path, bool followLink) {
  struct stat st {};
  const QByteArray native = EncodeFileName(path);
  const int rc = followLink ? ::stat(native.constData(), &st) : ::lstat(native.constData(), &st);
  if (rc != 0) return std::nullopt;
  return TFileId{st.st_dev, st.st_ino};
}

// The path with its folder resolved (links, "..", "."), the last part as it is: the name the
// file system will give the new file.
QString ResolvedName(const QString& path) {
  const QString absolute = AbsoluteFileName(path);
  const QByteArray folder = EncodeFileName(FolderOf(absolute));
  std::unique_ptr<char, decltype(&::free)> real(::realpath(folder.constData(), nullptr), &::free);
  // realpath fails when the folder does not exist, so the unresolved absolute path serves as the
  // name.
  if (!real) return absolute;
  QString resolved = DecodeFileName(real.get());
  if (!resolved.endsWith(QLatin1Char('/'))) resolved += QLatin1Char('/');
  return resolved + NameOf(absolute);
}

}  // namespace

std::vector<QString> RefusedOutputs(const QStringList& Inputs, const TOutputOf& OutputOf, bool NoClobber) {
  std::vector<QString> refused(size_t(Inputs.size()));
  if (!OutputOf) return refused;
  std::vector<std::optional<TFileId>> inputIds;
  QHash<QString, qsizetype> inputNames;
  for (qsizetype i = 0; i < Inputs.size(); ++i) {
    inputIds.push_back(IdOf(Inputs[i], true));
    inputNames.insert(ResolvedName(Inputs[i]), i);
  }
  QHash<QString, qsizetype> written;  // resolved output name -> the input that writes it
  for (qsizetype i = 0; i < Inputs.size(); ++i) {
    const QString output = OutputOf(Inputs[i]);
    if (output.isEmpty()) continue;
    const QString resolved = ResolvedName(output);
    // A link at the output is not followed: it counts by its own inode, and even a dangling one
    // exists for NoClobber.
    const std::optional<TFileId> outputId = IdOf(output, false);
    bool isInput = inputNames.contains(resolved);
    for (const std::optional<TFileId>& id : inputIds)
      isInput = isInput || (id && outputId && *id == *outputId);
    QString& reason = refused[size_t(i)];
    if (isInput) {
      reason = QStringLiteral("the output \"%1\" is one of the inputs").arg(output);
    } else if (const auto it = written.constFind(resolved); it != written.constEnd()) {
      reason = QStringLiteral("the output \"%1\" is also written for \"%2\"").arg(output, Inputs[*it]);
    } else if (NoClobber && outputId) {
      reason = QStringLiteral("the output \"%1\" exists already (--no-clobber)").arg(output);
    }
    // Only an accepted output claims its name, so a later clash names the input that really writes
    // the file.
    if (reason.isEmpty()) written.insert(resolved, i);
  }
  return refused;
}
