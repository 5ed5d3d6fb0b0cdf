#pragma once
// Which reader takes a file, by its content alone (never its name): each family's signature, then
// the reader's own layout checks when it opens the file.
#include <QString>
#include <QStringList>
#include <cstdint>
#include <memory>
#include <vector>

#include "Recording.h"

// The bytes needed to tell the families apart.
constexpr uint32_t kDetectionBytes = 16;

// A family the detection knows by its signature: its name, the test of a file's first bytes and the
// reader's open (null: a family Kurvix names but does not read yet). A new family is a row, its
// reader class and that reader's tests; nothing here switches on the family.
struct TFamilySignature {
  const char* Family;
  bool (*Matches)(const uint8_t* Head, uint32_t Size);
  std::unique_ptr<TRecording> (*Open)(const QString& FileName);
  bool Readable() const { return Open != nullptr; }
};

// The families in the order they are tried: the first whose signature matches decides.
const std::vector<TFamilySignature>& FamilySignatures();

struct TDetection {
  // The row whose signature matched (null: none did).
  const TFamilySignature* Signature = nullptr;
  // For an unreadable file whose signature names a family: the family ("DS2000").
  QString Family;
  bool Readable() const { return Signature != nullptr && Signature->Readable(); }
};

// The families a reader takes, in the order of FamilySignatures(): what the About box names.
QStringList ReadableFamilies();

// Head holds the file's first min(Size, kDetectionBytes) bytes; Table's rows are tried in order.
TDetection DetectRecording(const uint8_t* Head, uint32_t Size,
                           const std::vector<TFamilySignature>& Table = FamilySignatures());

// The message of a file no reader takes.
QString UnreadableMessage(const TDetection& Detection);

// Rows tried before FamilySignatures() by OpenRecording(FileName): none in the programs. The test kit
// puts the row of its recordings of bare codes here, so that the window and the command line's
// paths open them by name as they open a family's file. Set before any file is opened.
void SetAddedFamilies(std::vector<TFamilySignature> Rows);

// Opens the file with the reader its content asks for; a file no reader takes raises
// UnreadableMessage. The reader's own errors pass unchanged.
std::unique_ptr<TRecording> OpenRecording(const QString& FileName);
// The same with the rows of Table alone.
std::unique_ptr<TRecording> OpenRecording(const QString& FileName,
                                          const std::vector<TFamilySignature>& Table);
