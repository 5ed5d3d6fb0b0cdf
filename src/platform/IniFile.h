#pragma once
// TMemIniFile: an INI file held whole in memory. The file is read once when the object is made and
// written once by UpdateFile; every read and write in between works on memory only.
//
// Rules kept (QSettings keeps none of them):
//  - section and key names are compared without regard to case; the order of sections and of the
//    lines inside a section is kept;
//  - a byte-order mark (UTF-8, UTF-16 LE or BE) decides the decoding and is written back; a file
//    without one is read and written in the system's code page, or, when its bytes are not text in
//    that code page, one byte to a character, so that they come back unchanged;
//  - lines are stripped of spaces and control characters at both ends; empty lines, comment lines
//    (";") and lines before the first section are dropped; key and value are stripped around the
//    first "=";
//  - every line written ends with CR LF, and each section is followed by one empty line;
//  - writing a key the section holds rewrites that line in place with the new spelling of the key
//    (the section keeps its own spelling); a new key goes to the end of its section, a new section
//    after all others. Sections and keys nobody asks for survive untouched.
#include <QHash>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <vector>

class TMemIniFile {
 public:
  // Bytes: no mark and not text in the system's code page; each byte is read as the character of
  // that number (Latin-1) and written back as that byte.
  enum class TEncoding { System, Utf8Bom, Utf16LE, Utf16BE, Bytes };

  // The largest settings file read; a larger one is refused as unreadable.
  static constexpr qint64 kMaxFileSize = 4 * 1024 * 1024;

  // Reads `FileName` if it exists. A missing file gives an empty object; a file that exists but
  // cannot be read raises EFOpenError (or EReadError when reading fails half-way): so does anything
  // that is not a regular file (a named pipe, a device) and a file above kMaxFileSize.
  explicit TMemIniFile(const QString& FileName);
  // An object for `FileName` holding `Text` as if read from it; the disk is not touched.
  TMemIniFile(const QString& FileName, const QString& Text);

  const QString& FileName() const { return FFileName; }
  TEncoding Encoding() const { return FEncoding; }

  // The value as stored, or `Default` when the section or key is missing.
  QString ReadString(const QString& Section, const QString& Ident, const QString& Default) const;
  // Decimal, or hexadecimal after "$", "0x" or "0X" (an optional sign first); a missing, empty,
  // malformed or out-of-32-bit value gives `Default`. Hexadecimal takes all 32 bits, so $FFFFFFFF
  // reads as -1.
  int32_t ReadInteger(const QString& Section, const QString& Ident, int32_t Default) const;
  // An integer: 0 is false, anything else true; not a number gives `Default`.
  bool ReadBool(const QString& Section, const QString& Ident, bool Default) const;

  // A value that holds a line break raises EConvertError: it would break the file's lines.
  void WriteString(const QString& Section, const QString& Ident, const QString& Value);
  // Whether Value reads back as itself once written: one line, nothing stripped at its ends, every
  // character held by the file's encoding. Callers that store text from outside (file names) ask
  // first.
  bool CanStoreValue(const QString& Value) const;
  void WriteInteger(const QString& Section, const QString& Ident, int32_t Value);
  void WriteBool(const QString& Section, const QString& Ident, bool Value);

  // Removes the key's line; the section stays, even when it is left empty.
  void DeleteKey(const QString& Section, const QString& Ident);

  bool SectionExists(const QString& Section) const;
  bool ValueExists(const QString& Section, const QString& Ident) const;
  QStringList ReadSections() const;
  // The keys of Section in the file's order; none for a missing section.
  QStringList ReadSection(const QString& Section) const;

  // The file's text as UpdateFile writes it (before encoding).
  QString Text() const;
  // Writes the whole object to FileName(). The text goes to a temporary file beside the target
  // that then replaces it, so a failed write leaves the previous file whole. Raises EFCreateError
  // naming the path and the reason.
  void UpdateFile() const;

  // Parses `text` as the file's contents would be; exposed so the rules can be checked without disk.
  void SetText(const QString& text);

  // Decimal or hexadecimal integer as ReadInteger takes it; false when it is not one.
  static bool TryStrToInt(const QString& s, int32_t& value);

 private:
  struct TLine {
    QString Name;   // the key; empty for a line without "="
    QString Value;  // the value; the whole line for a line without "="
    bool HasName = false;
  };
  struct TSection {
    QString Name;
    std::vector<TLine> Lines;
  };

  const TSection* FindSection(const QString& Section) const;
  TSection* FindSection(const QString& Section);
  TSection& AddSection(const QString& Section);
  static const TLine* FindLine(const TSection& s, const QString& Ident);

  QString FFileName;
  TEncoding FEncoding = TEncoding::System;
  std::vector<TSection> FSections;
  // Case-folded section name -> its index in FSections.
  QHash<QString, qsizetype> FSectionIndex;
};
