#include "Format.h"

#include <QLocale>
#include <charconv>
#include <cmath>

#include "SysUtils.h"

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

QString FloatToStrG(long double value, int precision) {
  if (precision < 1) precision = 1;
  if (precision > 18) precision = 18;
  if (std::isnan(value)) return QStringLiteral("NAN");
  if (std::isinf(value)) return value < 0 ? QStringLiteral("-INF") : QStringLiteral("INF");
  if (value == 0.0L) return QStringLiteral("0");

  // Correctly rounded digits d1.d2...dP e+X of |value|.
  char buf[64];
  auto res = std::to_chars(buf, buf + sizeof buf, fabsl(value), std::chars_format::scientific, precision - 1);
  const char* p = buf;
  std::string digits;
  while (p < res.ptr && *p != 'e') {
    if (*p >= '0' && *p <= '9') digits.push_back(*p);
    ++p;
  }
  int exp10 = 0;
  if (p < res.ptr && *p == 'e') std::from_chars(p + (p[1] == '+' ? 2 : 1), res.ptr, exp10);
  while (digits.size() > 1 && digits.back() == '0') digits.pop_back();
  const int E = exp10 + 1;  // value = 0.d1d2... x 10^E
  const int n = static_cast<int>(digits.size());
  const QChar sep = DecimalSeparator();

  QString out;
  if (value < 0) out += QLatin1Char('-');
  if (E >= -3 && E <= precision) {
    if (E <= 0) {
      out += QLatin1Char('0');
      out += sep;
      out += QString(-E, QLatin1Char('0'));
      out += QString::fromLatin1(digits.data(), n);
    } else {
      for (int k = 0; k < E; ++k) out += QLatin1Char(k < n ? digits[k] : '0');
      if (n > E) {
        out += sep;
        out += QString::fromLatin1(digits.data() + E, n - E);
      }
    }
  } else {
    out += QLatin1Char(digits[0]);
    if (n > 1) {
      out += sep;
      out += QString::fromLatin1(digits.data() + 1, n - 1);
    }
    out += QLatin1Char('E');
    const int e = E - 1;
    if (e < 0) out += QLatin1Char('-');
    out += QString::number(std::abs(e)).rightJustified(3, QLatin1Char('0'));
  }
  return out;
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
    const TVarRec::Value& v = arg->value();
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
