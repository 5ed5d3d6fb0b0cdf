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
  using Value = std::variant<long long, unsigned long long, long double, QString>;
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
  const Value& value() const { return FValue; }

 private:
  Value FValue;
};

// Formats with "%d", "%s", "%g" and the optional width and precision of "%6.3g"; "%%" is a percent
// sign. A directive that does not fit its argument, or a missing argument, raises EConvertError.
QString Format(const QString& fmt, std::initializer_list<TVarRec> args);

// The general format with P significant digits: fixed notation while the decimal exponent E of
// 0.d1d2... x 10^E lies in -3..P, else d1.d2...E-005 style with at least three exponent digits.
QString FloatToStrG(long double value, int precision = 15);

// The fewest significant digits (at most 17) that read back as exactly the same double, in the
// general layout with P = 17, and the given separator rather than the locale's: for text that
// programs read back, where every bit counts and the user's locale must not change the syntax.
QString FloatToStrShortest(double value, QChar separator);

// The decimal separator in use; it starts as the user's locale's and tests may set another.
QChar DecimalSeparator();
void SetDecimalSeparator(QChar sep);
