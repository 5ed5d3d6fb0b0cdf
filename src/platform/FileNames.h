#pragma once
// File names as Linux has them: bytes, not text. Qt's QFile::encodeName and decodeName read a name
// as UTF-8 and turn every byte that is not UTF-8 into U+FFFD, so "bad\xffname.wfm" would come back
// as a name that does not exist. Kurvix keeps such a byte inside a QString as the lone surrogate
// U+DC00 + byte (the "surrogate escape" Python uses for the same problem): decoding and encoding
// give back the very bytes, and every other character is ordinary text. Every name that reaches the
// file system goes through EncodeFileName, every name that comes from it through DecodeFileName.
#include <QByteArray>
#include <QString>

// The bytes as text: UTF-8 where they are UTF-8, each other byte as U+DC00 + byte.
QString DecodeFileName(const QByteArray& Bytes);
QString DecodeFileName(const char* Bytes);
// The inverse of DecodeFileName for any string it made; other text is encoded as UTF-8 (a lone
// surrogate that no decoding made becomes U+FFFD).
QByteArray EncodeFileName(const QString& Name);

// Text that names files as a terminal or a log line shows it safely: every control character
// (C0, DEL, C1) as an escape ("\n", "\t", "\r", "\x1b") and every byte a name held that was not
// UTF-8 as "\xff"; a backslash stays as it is. A name can then neither forge a line nor send an
// escape sequence to the terminal.
QString PrintableText(const QString& Text);
// PrintableText as bytes for a terminal (UTF-8).
QByteArray PrintableBytes(const QString& Text);

// Path made absolute against the working folder (read as bytes, so a folder whose name is not
// UTF-8 stays what it is); "." and ".." are resolved as text, as QFileInfo does.
QString AbsoluteFileName(const QString& Path);
// The name's folder part and the last part, as text (no file system access).
QString FolderOf(const QString& Path);
QString NameOf(const QString& Path);

// Whether Path is a regular file (following symbolic links), asked with the name's own bytes.
bool IsRegularFile(const QString& Path);

// A name that a toolkit dialog or a drop decoded with U+FFFD in place of bytes that are not UTF-8
// names no file. When Path does not exist but exactly one entry of its folder decodes (the toolkit's
// way) to its last part, that entry's true name is returned; else Path unchanged.
QString RecoverLossyFileName(const QString& Path);
