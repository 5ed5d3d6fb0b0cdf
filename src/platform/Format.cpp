#include "Format.h"

#include <QLocale>
#include <charconv>
#include <cmath>
#include <cstdlib>

#include "Errors.h"

namespace {

QChar& SeparatorSlot() {
  static QChar sep = [] {
    QString p = QLocale::system().decimalPoint();
    return p.isEmpty() ? QChar(u'.') : p.at(0);
  }();
  return sep;
}

[[noreturn]] void RaiseFormatError(const QString& fmt) {
  throw EConvertError(QStringLiteral("Format '%1' invalid or incompatible with argument").arg(fmt));
}

}  // namespace

QChar DecimalSeparator() {
  return SeparatorSlot();
}
void SetDecimalSeparator(QChar sep) {
  SeparatorSlot() = sep;
}

namespace {

// The general layout of |value| = 0.d1d2...dn x 10^E (digits without trailing zeros): fixed while
// -3 <= E <= precision, else d1.d2...E-005 style. Laid out in place and turned into a string once:
// this runs for every sample text of a CSV. Longest text: sign, "0", separator, three zeros and 18
// digits; or 18 digits, separator, "E-" and a four-digit exponent.
QString LayOutG(bool negative, const char* digits, int n, int E, int precision, char16_t sep) {
  char16_t text[40];
  int len = 0;
  if (negative) text[len++] = u'-';
  if (E >= -3 && E <= precision) {
    if (E <= 0) {
      text[len++] = u'0';
      text[len++] = sep;
      for (int k = 0; k < -E; ++k) text[len++] = u'0';
      for (int k = 0; k < n; ++k) text[len++] = static_cast<char16_t>(digits[k]);
    } else {
      for (int k = 0; k < E; ++k) text[len++] = static_cast<char16_t>(k < n ? digits[k] : '0');
      if (n > E) {
        text[len++] = sep;
        for (int k = E; k < n; ++k) text[len++] = static_cast<char16_t>(digits[k]);
      }
    }
  } else {
    text[len++] = static_cast<char16_t>(digits[0]);
    if (n > 1) {
      text[len++] = sep;
      for (int k = 1; k < n; ++k) text[len++] = static_cast<char16_t>(digits[k]);
    }
    text[len++] = u'E';
    const int e = E - 1;
    if (e < 0) text[len++] = u'-';
    char exp[8];
    auto er = std::to_chars(exp, exp + sizeof exp, std::abs(e));
    for (int k = static_cast<int>(er.ptr - exp); k < 3; ++k) text[len++] = u'0';
    for (const char* q = exp; q < er.ptr; ++q) text[len++] = static_cast<char16_t>(*q);
  }
  return QString(reinterpret_cast<const QChar*>(text), len);
}

// The digits and the exponent E of 0.d1d2... x 10^E from std::to_chars' scientific text, trailing
// zeros dropped.
int ScientificDigits(const char* p, const char* end, char (&digits)[20], int& E) {
  int n = 0;
  while (p < end && *p != 'e') {
    if (*p >= '0' && *p <= '9' && n < 19) digits[n++] = *p;
    ++p;
  }
  int exp10 = 0;
  if (p < end && *p == 'e') std::from_chars(p + (p[1] == '+' ? 2 : 1), end, exp10);
  while (n > 1 && digits[n - 1] == '0') --n;
  E = exp10 + 1;
  return n;
}

}  // namespace

QString FloatToStrG(long double value, int precision) {
  if (precision < 1) precision = 1;
  if (precision > 18) precision = 18;
  if (std::isnan(value)) return QStringLiteral("NAN");
  if (std::isinf(value)) return value < 0 ? QStringLiteral("-INF") : QStringLiteral("INF");
  if (value == 0.0L) return QStringLiteral("0");

  // Correctly rounded digits d1.d2...dP e+X of |value|.
  // A value that a double holds exactly (the times of a CSV's column A, one per sample) takes the
  // double's conversion: the same real number gives the same correctly rounded digits, and the
  // library converts doubles many times faster than extended values.
  char buf[64];
  const long double magnitude = fabsl(value);
  const double narrow = static_cast<double>(magnitude);
  auto res =
      static_cast<long double>(narrow) == magnitude
          ? std::to_chars(buf, buf + sizeof buf, narrow, std::chars_format::scientific, precision - 1)
          : std::to_chars(buf, buf + sizeof buf, magnitude, std::chars_format::scientific, precision - 1);
  char digits[20];
  int E = 0;
  const int n = ScientificDigits(buf, res.ptr, digits, E);
  return LayOutG(value < 0, digits, n, E, precision, DecimalSeparator().unicode());
}

char* FloatToCharsPlain(double value, char* out) {
  const auto put = [&out](const char* text) {
    while (*text) *out++ = *text++;
    return out;
  };
  if (std::isnan(value)) return put("NAN");
  if (std::isinf(value)) return put(value < 0 ? "-INF" : "INF");
  if (value == 0.0) return put("0");
  // The shortest digits that read back as the value, when there are at most kPlainDigits of them,
  // are the value rounded to kPlainDigits (the rounding's boundaries lie far outside the half unit of
  // the last place that separates the two), and they come several times faster: the exports write
  // a time per sample, and most times of a recording are short. Not so for a subnormal value, whose
  // last place is no longer small against its digits ("5e-324" reads back as 4.94e-324).
  char buf[64];
  char digits[20];
  int E = 0;
  int n = kPlainDigits + 1;
  std::to_chars_result res{};
  if (std::isnormal(value)) {
    res = std::to_chars(buf, buf + sizeof buf, std::fabs(value), std::chars_format::scientific);
    n = ScientificDigits(buf, res.ptr, digits, E);
  }
  if (n > kPlainDigits) {
    res = std::to_chars(buf, buf + sizeof buf, std::fabs(value), std::chars_format::scientific,
                        kPlainDigits - 1);
    n = ScientificDigits(buf, res.ptr, digits, E);
  }
  if (value < 0) *out++ = '-';
  // As C's %g lays out: fixed for exponents -4 .. 14 of d1.d2..., else d1.d2...e-05.
  const int e = E - 1;
  if (e >= -4 && e < kPlainDigits) {
    if (E <= 0) {
      *out++ = '0';
      *out++ = '.';
      for (int k = 0; k < -E; ++k) *out++ = '0';
      for (int k = 0; k < n; ++k) *out++ = digits[k];
    } else {
      for (int k = 0; k < E; ++k) *out++ = k < n ? digits[k] : '0';
      if (n > E) {
        *out++ = '.';
        for (int k = E; k < n; ++k) *out++ = digits[k];
      }
    }
    return out;
  }
  *out++ = digits[0];
  if (n > 1) {
    *out++ = '.';
    for (int k = 1; k < n; ++k) *out++ = digits[k];
  }
  *out++ = 'e';
  *out++ = e < 0 ? '-' : '+';
  const int a = std::abs(e);
  if (a < 10) *out++ = '0';
  return std::to_chars(out, out + 8, a).ptr;
}

QString FloatToStrPlain(double value) {
  char text[kPlainMaxChars];
  return QString::fromLatin1(text, FloatToCharsPlain(value, text) - text);
}

QString Format(const QString& fmt, std::initializer_list<TVarRec> args) {
  QString out;
  out.reserve(fmt.size() + 16);
  auto arg = args.begin();
  const qsizetype len = fmt.size();
  for (qsizetype i = 0; i < len; ++i) {
    const QChar c = fmt.at(i);
    if (c != QLatin1Char('%')) {
      out += c;
      continue;
    }
    if (++i >= len) RaiseFormatError(fmt);
    if (fmt.at(i) == QLatin1Char('%')) {
      out += QLatin1Char('%');
      continue;
    }
    bool leftAlign = false;
    if (fmt.at(i) == QLatin1Char('-')) {
      leftAlign = true;
      if (++i >= len) RaiseFormatError(fmt);
    }
    int width = -1, prec = -1;
    auto readNumber = [&](int& target) {
      int v = 0;
      bool any = false;
      while (i < len && fmt.at(i).isDigit()) {
        v = v * 10 + fmt.at(i).digitValue();
        if (v > 10000) RaiseFormatError(fmt);
        any = true;
        ++i;
      }
      if (any) target = v;
    };
    readNumber(width);
    if (i < len && fmt.at(i) == QLatin1Char('.')) {
      ++i;
      prec = 0;
      readNumber(prec);
    }
    if (i >= len || arg == args.end()) RaiseFormatError(fmt);
    const QChar type = fmt.at(i).toLower();
    const TVarRec::TValue& v = arg->value();
    ++arg;
    QString text;
    if (type == QLatin1Char('d')) {
      bool neg = false;
      if (const long long* iv = std::get_if<long long>(&v)) {
        text = QString::number(*iv);
        neg = *iv < 0;
      } else if (const unsigned long long* uv = std::get_if<unsigned long long>(&v)) {
        text = QString::number(*uv);
      } else {
        RaiseFormatError(fmt);
      }
      if (prec > 0) {  // precision of %d is a minimum digit count
        QString digits = neg ? text.mid(1) : text;
        if (digits.size() < prec) digits = digits.rightJustified(prec, QLatin1Char('0'));
        text = neg ? QLatin1Char('-') + digits : digits;
      }
    } else if (type == QLatin1Char('g')) {
      if (const long double* fv = std::get_if<long double>(&v))
        text = FloatToStrG(*fv, prec < 0 ? 15 : prec);
      else
        RaiseFormatError(fmt);
    } else if (type == QLatin1Char('s')) {
      const QString* sv = std::get_if<QString>(&v);
      if (!sv) RaiseFormatError(fmt);
      text = prec >= 0 ? sv->left(prec) : *sv;
    } else {
      RaiseFormatError(fmt);
    }
    if (width > text.size())
      text = leftAlign ? text.leftJustified(width, QLatin1Char(' '))
                       : text.rightJustified(width, QLatin1Char(' '));
    out += text;
  }
  return out;
}
