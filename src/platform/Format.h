#pragma once
// The one number formatter of Kurvix: every number that reaches the log, a label or a CSV file
// goes through Format, so all of them follow the same rules and the same decimal separator.
#include <QChar>
#include <QString>
#include <cstdint>
#include <initializer_list>
#include <variant>

// One argument of Format: an integer (signed, or unsigned 64-bit so that values above 2^63 - 1 keep
// their value), a floating value (held in extended precision) or a string.
class TVarRec {
 public:
  using TValue = std::variant<long long, unsigned long long, long double, QString>;
  TVarRec(int v) : FValue(static_cast<long long>(v)) {}
  TVarRec(unsigned v) : FValue(static_cast<long long>(v)) {}
  TVarRec(long v) : FValue(static_cast<long long>(v)) {}
  TVarRec(long long v) : FValue(v) {}
  TVarRec(unsigned long v) : FValue(static_cast<unsigned long long>(v)) {}
  TVarRec(unsigned long long v) : FValue(v) {}
  TVarRec(double v) : FValue(static_cast<long double>(v)) {}
  TVarRec(long double v) : FValue(v) {}
  TVarRec(const QString& v) : FValue(v) {}
  TVarRec(const char* v) : FValue(QString::fromUtf8(v)) {}
  const TValue& value() const { return FValue; }

 private:
  TValue FValue;
};

// Formats with "%d", "%s", "%g" and the optional width and precision of "%6.3g"; "%%" is a percent
// sign. A directive that does not fit its argument, or a missing argument, raises EConvertError.
QString Format(const QString& fmt, std::initializer_list<TVarRec> args);

// The general format with P significant digits: fixed notation while the decimal exponent E of
// 0.d1d2... x 10^E lies in -3..P, else d1.d2...E-005 style with at least three exponent digits.
QString FloatToStrG(long double value, int precision = 15);

// Text for programs: the value rounded to kPlainDigits significant digits, trailing zeros dropped,
// "." as the separator whatever the locale, laid out as C's %g does (fixed from 0.0001 up to
// kPlainDigits digits before the point, else "1.3975446428571e-05"); "NAN", "INF", "-INF".
// Fourteen digits are far more than a recording's values carry (8-bit codes, 32-bit rates), and
// one fewer than a double holds exactly: the last bits that a sum or a difference of doubles gets
// wrong never reach the text (0.08000000000000007 is "0.08", 3.1199999999999997 is "3.12"), which
// fifteen digits would still show as "0.0800000000000001".
constexpr int kPlainDigits = 14;
QString FloatToStrPlain(double value);
// The same text as bytes, written at Out without a terminating zero (for exports that write a number
// per sample, a million times a second); at most kPlainMaxChars bytes. Returns the end.
constexpr int kPlainMaxChars = 24;
char* FloatToCharsPlain(double value, char* Out);
// The decimal separator in use; it starts as the user's locale's and tests may set another.
QChar DecimalSeparator();
void SetDecimalSeparator(QChar sep);
