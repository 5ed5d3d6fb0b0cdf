/*
 * Converts file names between Linux bytes and QString without loss, and builds the path helpers on
 * that conversion. Decoding checks each UTF-8 sequence itself and stores a byte that fits none as
 * a lone low surrogate; encoding turns that surrogate back into the byte. The helpers that ask the
 * file system encode the name just before the call and decode what comes back, while the splitting
 * of paths works on text alone.
 */
#include "FileNames.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <cerrno>
#include <cstring>
#include <memory>
#include <vector>

namespace {

constexpr char16_t kEscapeBase = 0xDC00;

// Bytes below 0x80 are valid UTF-8 by themselves, so decoding makes escapes only for 0x80..0xFF,
// that is U+DC80..U+DCFF.
bool IsEscapedByte(char16_t c) {
  return c >= 0xDC80 && c <= 0xDCFF;
}

// The length of the well-formed UTF-8 sequence at p (at most n bytes), 0 when there is none: no
// overlong forms, no encoded surrogates, nothing above U+10FFFF.
int Utf8SequenceLength(const unsigned char* p, qsizetype n, char32_t& cp) {
  // The first byte is read before n is looked at, so n must be at least 1. On a result of 0, cp
  // may hold a partial value and must not be used.
  const unsigned char b0 = p[0];
  if (b0 < 0x80) {
    cp = b0;
    return 1;
  }
  int len;
  char32_t min;
  // C0 and C1 could only begin overlong forms, and F5 upwards only values above U+10FFFF, so
  // neither counts as a lead byte.
  if (b0 >= 0xC2 && b0 <= 0xDF) {
    len = 2;
    cp = b0 & 0x1F;
    min = 0x80;
  } else if (b0 >= 0xE0 && b0 <= 0xEF) {
    len = 3;
    cp = b0 & 0x0F;
    min = 0x800;
  } else if (b0 >= 0xF0 && b0 <= 0xF4) {
    len = 4;
    cp = b0 & 0x07;
    min = 0x10000;
  } else {
    return 0;
  }
  if (n < len) return 0;
  for (int k = 1; k < len; ++k) {
    if ((p[k] & 0xC0) != 0x80) return 0;
    cp = (cp << 6) | (p[k] & 0x3F);
  }
  // The lead byte alone does not rule out every bad form: E0 80 80 passes the loop with cp 0,
  // which is below the minimum 0x800.
  if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
  return len;
}

void AppendUtf8(QByteArray& out, char32_t cp) {
  if (cp < 0x80) {
    out += char(cp);
  } else if (cp < 0x800) {
    out += char(0xC0 | (cp >> 6));
    out += char(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += char(0xE0 | (cp >> 12));
    out += char(0x80 | ((cp >> 6) & 0x3F));
    out += char(0x80 | (cp & 0x3F));
  } else {
    out += char(0xF0 | (cp >> 18));
    out += char(0x80 | ((cp >> 12) & 0x3F));
    out += char(0x80 | ((cp >> 6) & 0x3F));
    out += char(0x80 | (cp & 0x3F));
  }
}

QString HexEscape(unsigned value) {
  static const char digits[] = "0123456789abcdef";
  QString s = QStringLiteral("\\x");
  s += QLatin1Char(digits[(value >> 4) & 0xF]);
  s += QLatin1Char(digits[value & 0xF]);
  return s;
}

}  // namespace

QString DecodeFileName(const QByteArray& Bytes) {
  QString out;
  out.reserve(Bytes.size());
  const auto* p = reinterpret_cast<const unsigned char*>(Bytes.constData());
  const qsizetype n = Bytes.size();
  for (qsizetype i = 0; i < n;) {
    char32_t cp = 0;
    const int len = Utf8SequenceLength(p + i, n - i, cp);
    if (len == 0) {
      // Only one byte is consumed, so decoding resumes at the very next one. A cut-off E2 82 at
      // the end becomes U+DCE2 U+DC82.
      out += QChar(char16_t(kEscapeBase + p[i]));
      ++i;
      continue;
    }
    if (cp >= 0x10000) {
      // QString holds UTF-16, so U+1F600 gives v = 0xF600 and the pair D83D DE00.
      const char32_t v = cp - 0x10000;
      out += QChar(char16_t(0xD800 + (v >> 10)));
      out += QChar(char16_t(0xDC00 + (v & 0x3FF)));
    } else {
      out += QChar(char16_t(cp));
    }
    i += len;
  }
  return out;
}

QString DecodeFileName(const char* Bytes) {
  return DecodeFileName(QByteArray(Bytes ? Bytes : ""));
}

QByteArray EncodeFileName(const QString& Name) {
  QByteArray out;
  out.reserve(Name.size());
  const qsizetype n = Name.size();
  for (qsizetype i = 0; i < n; ++i) {
    const char16_t c = Name[i].unicode();
    // Pairs must be tested before escapes, since the low half of a real pair can lie in the escape
    // range: U+1F480 is D83D DC80, and its second half is no stored byte.
    if (QChar::isHighSurrogate(c) && i + 1 < n && QChar::isLowSurrogate(Name[i + 1].unicode())) {
      AppendUtf8(out, QChar::surrogateToUcs4(c, Name[i + 1].unicode()));
      ++i;
    } else if (IsEscapedByte(c)) {
      out += char(c - kEscapeBase);
    } else if (QChar::isSurrogate(c)) {
      AppendUtf8(out, 0xFFFD);
    } else {
      AppendUtf8(out, c);
    }
  }
  return out;
}

QString PrintableText(const QString& Text) {
  QString out;
  out.reserve(Text.size());
  for (const QChar ch : Text) {
    const char16_t c = ch.unicode();
    if (c == u'\n') {
      out += QStringLiteral("\\n");
    } else if (c == u'\t') {
      out += QStringLiteral("\\t");
    } else if (c == u'\r') {
      out += QStringLiteral("\\r");
    } else if (c < 0x20 || c == 0x7F || (c >= 0x80 && c < 0xA0)) {
      out += HexEscape(c);
    } else if (IsEscapedByte(c)) {
      out += HexEscape(c - kEscapeBase);
    } else if (c == 0x2028 || c == 0x2029) {
      // Line and paragraph separators end a line for some readers.
      out += QStringLiteral("\\u%1").arg(unsigned(c), 4, 16, QLatin1Char('0'));
    } else {
      out += ch;
    }
  }
  return out;
}

QByteArray PrintableBytes(const QString& Text) {
  return PrintableText(Text).toUtf8();
}

QString AbsoluteFileName(const QString& Path) {
  if (Path.startsWith(QLatin1Char('/'))) return QDir::cleanPath(Path);
  std::vector<char> buf(4096);
  // ERANGE means the buffer is too small, so it doubles and tries again; any other failure falls
  // back to Qt's idea of the current folder.
  while (!::getcwd(buf.data(), buf.size())) {
    if (errno != ERANGE) return QDir::cleanPath(QDir::currentPath() + QLatin1Char('/') + Path);
    buf.resize(buf.size() * 2);
  }
  const QString cwd = DecodeFileName(buf.data());
  if (Path.isEmpty()) return QDir::cleanPath(cwd);
  return QDir::cleanPath(cwd + QLatin1Char('/') + Path);
}

QString FolderOf(const QString& Path) {
  const qsizetype slash = Path.lastIndexOf(QLatin1Char('/'));
  if (slash < 0) return QStringLiteral(".");
  // Left(0) would turn "/a" into an empty folder, so the root is named explicitly.
  if (slash == 0) return QStringLiteral("/");
  return Path.left(slash);
}

QString NameOf(const QString& Path) {
  return Path.mid(Path.lastIndexOf(QLatin1Char('/')) + 1);
}

bool IsRegularFile(const QString& Path) {
  struct stat st {};
  return ::stat(EncodeFileName(Path).constData(), &st) == 0 && S_ISREG(st.st_mode);
}

QString RecoverLossyFileName(const QString& Path) {
  if (!Path.contains(QChar(0xFFFD))) return Path;
  struct stat st {};
  // lstat does not follow links, so a dangling link counts as existing, and a name that truly
  // contains U+FFFD is kept.
  if (::lstat(EncodeFileName(Path).constData(), &st) == 0) return Path;
  const QString folder = FolderOf(Path);
  const QString wanted = NameOf(Path);
  std::unique_ptr<DIR, int (*)(DIR*)> dir(::opendir(EncodeFileName(folder).constData()), ::closedir);
  if (!dir) return Path;
  QString found;
  int matches = 0;
  while (const dirent* e = ::readdir(dir.get())) {
    const QByteArray name(e->d_name);
    // The entry is decoded Qt's lossy way for the comparison only; the result is built from the
    // exact decoding.
    if (QString::fromUtf8(name) != wanted) continue;
    found = DecodeFileName(name);
    ++matches;
  }
  // Names ending in the bytes FE and FF can look the same once decoded lossily, and with two
  // candidates no choice is made.
  if (matches != 1) return Path;
  // The root is left out so that the result does not start with "//"; a bare name comes back with
  // "./" in front.
  return (folder == QStringLiteral("/") ? QString() : folder) + QLatin1Char('/') + found;
}
