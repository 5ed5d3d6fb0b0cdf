#pragma once
// Which reader takes a file, by its content alone (never its name): each family's signature, then
// the reader's own layout checks when it opens the file.
#include <QString>
#include <QStringList>
#include <cstdint>
#include <memory>
#include <vector>

#include "Recording.h"

enum class TRecordingKind {
  Ds1000ED,  // the DS1000E/D reader, with the messages it has always given
  Ds1000Z,
  Unreadable,  // no reader takes it
};

struct TDetection {
  TRecordingKind Kind = TRecordingKind::Unreadable;
  // For an unreadable file whose signature names a family: the family ("DS2000").
  QString Family;
};

// The bytes needed to tell the families apart.
constexpr uint32_t kDetectionBytes = 16;

// A family the detection knows by its signature: its name, the reader that takes it (Unreadable: a
// family Kurvix names but does not read yet) and the test of a file's first bytes.
struct TFamilySignature {
  const char* Family;
  TRecordingKind Kind;
  bool (*Matches)(const uint8_t* Head, uint32_t Size);
};

// The families in the order they are tried: the first whose signature matches decides.
const std::vector<TFamilySignature>& FamilySignatures();

// The families a reader takes, in the order of FamilySignatures(): what the About box names.
QStringList ReadableFamilies();

// Head holds the file's first min(Size, kDetectionBytes) bytes.
TDetection DetectRecording(const uint8_t* Head, uint32_t Size);

// The message of a file no reader takes.
QString UnreadableMessage(const TDetection& Detection);

// Opens the file with the reader its content asks for; a file no reader takes raises
// UnreadableMessage. The reader's own errors pass unchanged.
std::unique_ptr<TRecording> OpenRecording(const QString& FileName);
