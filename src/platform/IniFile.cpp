#include "IniFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QStringDecoder>
#include <QStringEncoder>
#include <cerrno>
#include <utility>

#include "Errors.h"
#include "FileNames.h"
#include "SafeWrite.h"

namespace {

// Spaces and every control character, as the platform's Trim takes them.
bool IsBlank(QChar c) {
  return c.unicode() <= 0x20;
}

QString Strip(QStringView s) {
  qsizetype b = 0, e = s.size();
  while (b < e && IsBlank(s[b])) ++b;
  while (e > b && IsBlank(s[e - 1])) --e;
  return s.mid(b, e - b).toString();
}

bool SameName(const QString& a, const QString& b) {
  return a.compare(b, Qt::CaseInsensitive) == 0;
}

// Reads the whole file with POSIX calls, so the reason of a failure is the system's own. Only a
// regular file is read, and only up to kMaxSettingsFileSize: a named pipe would block the start
// until a writer comes, a link to a device would be read without end. Returns false when the file
// does not exist.
bool ReadWholeFile(const QString& path, QByteArray& bytes) {
  const QByteArray native = EncodeFileName(path);
  const int fd = ::open(native.constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) {
    const int err = errno;
    if (err == ENOENT) return false;
    throw EFOpenError(path, SysErrorMessage(err));
  }
  struct TFdCloser {
    int fd;
    ~TFdCloser() { ::close(fd); }
  } closer{fd};
  struct stat st {};
  if (::fstat(fd, &st) != 0) throw EFOpenError(path, SysErrorMessage(errno));
  if (S_ISDIR(st.st_mode)) throw EFOpenError(path, SysErrorMessage(EISDIR));
  if (!S_ISREG(st.st_mode)) throw EFOpenError(path, QStringLiteral("Not a regular file."));
  const auto tooLarge = [&] {
    return EFOpenError(path,
                       QStringLiteral("The file is larger than %1 bytes.").arg(TMemIniFile::kMaxFileSize));
  };
  if (st.st_size > TMemIniFile::kMaxFileSize) throw tooLarge();
  bytes.clear();
  char buf[65536];
  for (;;) {
    const ssize_t n = ::read(fd, buf, sizeof buf);
    if (n == 0) break;
    if (n < 0) {
      if (errno == EINTR) continue;
      throw EReadError(QStringLiteral("Cannot read file \"%1\". %2").arg(path, SysErrorMessage(errno)));
    }
    if (bytes.size() + n > TMemIniFile::kMaxFileSize) throw tooLarge();
    bytes.append(buf, n);
  }
  return true;
}

}  // namespace

TMemIniFile::TMemIniFile(const QString& FileName) : FFileName(FileName) {
  QByteArray bytes;
  if (!ReadWholeFile(FFileName, bytes)) return;
  QString text;
  if (bytes.startsWith("\xEF\xBB\xBF")) {
    FEncoding = TEncoding::Utf8Bom;
    text = QString::fromUtf8(bytes.constData() + 3, bytes.size() - 3);
  } else if (bytes.startsWith("\xFF\xFE")) {
    FEncoding = TEncoding::Utf16LE;
    QStringDecoder dec(QStringConverter::Utf16LE, QStringConverter::Flag::Stateless);
    text = dec.decode(QByteArrayView(bytes).sliced(2));
  } else if (bytes.startsWith("\xFE\xFF")) {
    FEncoding = TEncoding::Utf16BE;
    QStringDecoder dec(QStringConverter::Utf16BE, QStringConverter::Flag::Stateless);
    text = dec.decode(QByteArrayView(bytes).sliced(2));
  } else {
    FEncoding = TEncoding::System;
    QStringDecoder dec(QStringConverter::System, QStringConverter::Flag::Stateless);
    text = dec.decode(bytes);
    // Bytes the system's code page does not take (a Latin-1 file edited by hand, in a UTF-8
    // locale) would become U+FFFD and be lost at the next write: such a file is read one byte to a
    // character and written back the same way, so every line the program leaves alone keeps its
    // bytes.
    QStringEncoder back(QStringConverter::System, QStringConverter::Flag::Stateless);
    if (dec.hasError() || QByteArray(back.encode(text)) != bytes) {
      FEncoding = TEncoding::Bytes;
      text = QString::fromLatin1(bytes);
    }
  }
  SetText(text);
}

TMemIniFile::TMemIniFile(const QString& FileName, const QString& Text) : FFileName(FileName) {
  SetText(Text);
}

void TMemIniFile::SetText(const QString& text) {
  FSections.clear();
  FSectionIndex.clear();
  TSection* current = nullptr;
  auto takeLine = [&](QStringView raw) {
    const QString s = Strip(raw);
    if (s.isEmpty() || s.startsWith(QLatin1Char(';'))) return;
    if (s.startsWith(QLatin1Char('[')) && s.endsWith(QLatin1Char(']'))) {
      const QString name = Strip(QStringView(s).mid(1, s.size() - 2));
      // A section that appears twice is one section, in the place of its first appearance.
      current = FindSection(name);
      if (!current) current = &AddSection(name);
      return;
    }
    if (!current) return;
    const qsizetype eq = s.indexOf(QLatin1Char('='));
    if (eq >= 0)
      current->Lines.push_back(
          TLine{Strip(QStringView(s).left(eq)), Strip(QStringView(s).mid(eq + 1)), true});
    else
      current->Lines.push_back(TLine{QString(), s, false});
  };
  // Lines end at CR LF, CR or LF.
  const QStringView all(text);
  qsizetype start = 0;
  for (qsizetype i = 0; i < all.size(); ++i) {
    const QChar c = all[i];
    if (c != QLatin1Char('\r') && c != QLatin1Char('\n')) continue;
    takeLine(all.mid(start, i - start));
    if (c == QLatin1Char('\r') && i + 1 < all.size() && all[i + 1] == QLatin1Char('\n')) ++i;
    start = i + 1;
  }
  if (start < all.size()) takeLine(all.mid(start));
}

// Section names are compared without regard to case through their case-folded form, looked up in
// a hash: a file of many sections is read in linear time.
const TMemIniFile::TSection* TMemIniFile::FindSection(const QString& Section) const {
  const auto it = FSectionIndex.constFind(Section.toCaseFolded());
  return it == FSectionIndex.constEnd() ? nullptr : &FSections[size_t(*it)];
}

TMemIniFile::TSection& TMemIniFile::AddSection(const QString& Section) {
  FSectionIndex.insert(Section.toCaseFolded(), qsizetype(FSections.size()));
  FSections.push_back(TSection{Section, {}});
  return FSections.back();
}

TMemIniFile::TSection* TMemIniFile::FindSection(const QString& Section) {
  return const_cast<TSection*>(std::as_const(*this).FindSection(Section));
}

const TMemIniFile::TLine* TMemIniFile::FindLine(const TSection& s, const QString& Ident) {
  for (const TLine& l : s.Lines)
    if (l.HasName && SameName(l.Name, Ident)) return &l;
  return nullptr;
}

QString TMemIniFile::ReadString(const QString& Section, const QString& Ident, const QString& Default) const {
  const TSection* s = FindSection(Section);
  if (!s) return Default;
  const TLine* l = FindLine(*s, Ident);
  return l ? l->Value : Default;
}

bool TMemIniFile::TryStrToInt(const QString& str, int32_t& value) {
  QStringView s(str);
  bool negative = false;
  if (!s.isEmpty() && (s[0] == QLatin1Char('-') || s[0] == QLatin1Char('+'))) {
    negative = s[0] == QLatin1Char('-');
    s = s.mid(1);
  }
  int base = 10;
  if (s.startsWith(QLatin1Char('$'))) {
    base = 16;
    s = s.mid(1);
  } else if (s.startsWith(QLatin1String("0x")) || s.startsWith(QLatin1String("0X"))) {
    base = 16;
    s = s.mid(2);
  }
  if (s.isEmpty()) return false;
  uint64_t magnitude = 0;
  for (QChar c : s) {
    int digit;
    const char16_t u = c.unicode();
    if (u >= u'0' && u <= u'9')
      digit = u - u'0';
    else if (base == 16 && u >= u'a' && u <= u'f')
      digit = u - u'a' + 10;
    else if (base == 16 && u >= u'A' && u <= u'F')
      digit = u - u'A' + 10;
    else
      return false;
    magnitude = magnitude * static_cast<uint64_t>(base) + static_cast<uint64_t>(digit);
    if (magnitude > 0xFFFFFFFFull) return false;  // beyond 32 bits, and no overflow of the sum
  }
  if (base == 16) {
    // Hexadecimal spells the 32 bits themselves.
    const uint32_t bits = static_cast<uint32_t>(magnitude);
    value = static_cast<int32_t>(negative ? 0u - bits : bits);
    return true;
  }
  const int64_t v = negative ? -static_cast<int64_t>(magnitude) : static_cast<int64_t>(magnitude);
  if (v < INT32_MIN || v > INT32_MAX) return false;
  value = static_cast<int32_t>(v);
  return true;
}

int32_t TMemIniFile::ReadInteger(const QString& Section, const QString& Ident, int32_t Default) const {
  int32_t v;
  return TryStrToInt(ReadString(Section, Ident, QString()), v) ? v : Default;
}

bool TMemIniFile::ReadBool(const QString& Section, const QString& Ident, bool Default) const {
  return ReadInteger(Section, Ident, Default ? 1 : 0) != 0;
}

bool TMemIniFile::CanStoreValue(const QString& Value) const {
  // It must come back as one line, unstripped, in the file's own encoding. A lone surrogate is a
  // byte of a file name that no text encoding holds.
  for (qsizetype i = 0; i < Value.size(); ++i) {
    const char16_t u = Value[i].unicode();
    if (u < 0x20 || u == 0x7F) return false;
    if (QChar::isHighSurrogate(u) && i + 1 < Value.size() && QChar::isLowSurrogate(Value[i + 1].unicode())) {
      ++i;
      continue;
    }
    if (QChar::isSurrogate(u)) return false;
  }
  if (Strip(Value) != Value) return false;
  switch (FEncoding) {
    case TEncoding::Bytes:
      for (const QChar c : Value)
        if (c.unicode() > 0xFF) return false;
      return true;
    case TEncoding::System: {
      QStringEncoder enc(QStringConverter::System, QStringConverter::Flag::Stateless);
      const QByteArray bytes = enc.encode(Value);
      if (enc.hasError()) return false;
      QStringDecoder dec(QStringConverter::System, QStringConverter::Flag::Stateless);
      return QString(dec.decode(bytes)) == Value && !dec.hasError();
    }
    case TEncoding::Utf8Bom:
    case TEncoding::Utf16LE:
    case TEncoding::Utf16BE:
      return true;
  }
  return true;
}

void TMemIniFile::WriteString(const QString& Section, const QString& Ident, const QString& Value) {
  // A line break in a value would start lines of its own at the next reading: settings a name made.
  for (const QString* part : {&Section, &Ident, &Value})
    for (const QChar c : *part)
      if (c == QLatin1Char('\r') || c == QLatin1Char('\n'))
        throw EConvertError(QStringLiteral("A line break cannot be stored in the settings file."));
  TSection* s = FindSection(Section);
  if (!s) s = &AddSection(Section);
  if (TLine* l = const_cast<TLine*>(FindLine(*s, Ident))) {
    l->Name = Ident;
    l->Value = Value;
  } else {
    s->Lines.push_back(TLine{Ident, Value, true});
  }
}

void TMemIniFile::WriteInteger(const QString& Section, const QString& Ident, int32_t Value) {
  WriteString(Section, Ident, QString::number(Value));
}

void TMemIniFile::WriteBool(const QString& Section, const QString& Ident, bool Value) {
  WriteString(Section, Ident, Value ? QStringLiteral("1") : QStringLiteral("0"));
}

void TMemIniFile::DeleteKey(const QString& Section, const QString& Ident) {
  TSection* s = FindSection(Section);
  if (!s) return;
  std::erase_if(s->Lines, [&](const TLine& l) { return l.HasName && SameName(l.Name, Ident); });
}

bool TMemIniFile::SectionExists(const QString& Section) const {
  return FindSection(Section) != nullptr;
}

bool TMemIniFile::ValueExists(const QString& Section, const QString& Ident) const {
  const TSection* s = FindSection(Section);
  return s && FindLine(*s, Ident);
}

QStringList TMemIniFile::ReadSections() const {
  QStringList names;
  for (const TSection& s : FSections) names << s.Name;
  return names;
}

QStringList TMemIniFile::ReadSection(const QString& Section) const {
  QStringList keys;
  if (const TSection* s = FindSection(Section))
    for (const TLine& l : s->Lines)
      if (l.HasName) keys << l.Name;
  return keys;
}

QString TMemIniFile::Text() const {
  const QString crlf = QStringLiteral("\r\n");
  QString text;
  for (const TSection& s : FSections) {
    text += QLatin1Char('[') + s.Name + QLatin1Char(']') + crlf;
    for (const TLine& l : s.Lines) text += (l.HasName ? l.Name + QLatin1Char('=') + l.Value : l.Value) + crlf;
    text += crlf;
  }
  return text;
}

void TMemIniFile::UpdateFile() const {
  const QString text = Text();
  QByteArray bytes;
  switch (FEncoding) {
    case TEncoding::Utf8Bom:
      bytes = QByteArray("\xEF\xBB\xBF") + text.toUtf8();
      break;
    case TEncoding::Utf16LE: {
      QStringEncoder enc(QStringConverter::Utf16LE, QStringConverter::Flag::Stateless);
      bytes = QByteArray("\xFF\xFE") + QByteArray(enc.encode(text));
      break;
    }
    case TEncoding::Utf16BE: {
      QStringEncoder enc(QStringConverter::Utf16BE, QStringConverter::Flag::Stateless);
      bytes = QByteArray("\xFE\xFF") + QByteArray(enc.encode(text));
      break;
    }
    case TEncoding::Bytes:
      bytes = text.toLatin1();
      break;
    case TEncoding::System: {
      QStringEncoder enc(QStringConverter::System, QStringConverter::Flag::Stateless);
      bytes = enc.encode(text);
      break;
    }
  }
  TSafeFileWriter f(FFileName);
  try {
    f.Write(bytes);
    f.Commit();
  } catch (const EFCreateError&) {
    throw;
  } catch (const EInOutError&) {
    throw EFCreateError(FFileName, f.LastReason());
  }
}
