// The number formatter's rules, as one table of format, arguments and expected text.
#include <gtest/gtest.h>

#include <QString>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "platform/Errors.h"
#include "platform/Format.h"
#include "support/SeparatorScope.h"

namespace {

struct TFormatCase {
  const char* name;
  std::function<QString()> run;
  const char* expected;
};

// Values computed at run time, so that the formatter sees exactly what the program's arithmetic
// produces (0.1 + 0.2 is not 0.3 in binary).
double Runtime(double v) {
  volatile double x = v;
  return x;
}

const TFormatCase kFormatCases[] = {
    {"one ten-thousandth is fixed", [] { return Format("%g", {0.0001}); }, "0.0001"},
    {"five hundred-thousandths is scientific", [] { return Format("%g", {0.00005}); }, "5E-005"},
    {"P=3 exponent above P", [] { return Format("%6.3g", {1234.0}); }, "1.23E003"},
    {"negative fixed", [] { return Format("%g", {-2.5}); }, "-2.5"},
    {"negative scientific", [] { return Format("%g", {-0.00005}); }, "-5E-005"},
    {"negative P=3", [] { return Format("%6.3g", {-1234.0}); }, "-1.23E003"},
    {"zero", [] { return Format("%g", {0.0}); }, "0"},
    {"negative zero", [] { return Format("%g", {-0.0}); }, "0"},
    {"zero with width", [] { return Format("%6.3g", {0.0}); }, "     0"},
    {"0.1+0.2 rounds at 15 digits", [] { return Format("%g", {Runtime(0.1) + Runtime(0.2)}); }, "0.3"},
    {"1/3 has 15 digits", [] { return Format("%g", {Runtime(1.0) / Runtime(3.0)}); }, "0.333333333333333"},
    {"2/3 rounds the 15th digit up", [] { return Format("%g", {Runtime(2.0) / Runtime(3.0)}); },
     "0.666666666666667"},
    {"18 digits become 15 and scientific", [] { return Format("%g", {123456789012345678.0}); },
     "1.23456789012346E017"},
    {"rounding carries into the exponent", [] { return Format("%6.3g", {9996.0}); }, " 1E004"},
    {"rounding carries into fixed", [] { return Format("%6.3g", {0.99951}); }, "     1"},
    // Boundaries of fixed notation: 0.d x 10^E with -3 <= E <= P.
    {"E=-3 fixed", [] { return Format("%g", {0.000123}); }, "0.000123"},
    {"E=-4 scientific", [] { return Format("%g", {0.0000123}); }, "1.23E-005"},
    {"E=0 fixed", [] { return Format("%g", {0.5}); }, "0.5"},
    {"E=1 fixed", [] { return Format("%g", {1.0}); }, "1"},
    {"E=P fixed, P=15", [] { return Format("%g", {123456789012345.0}); }, "123456789012345"},
    {"E=P+1 scientific, P=15", [] { return Format("%g", {1234567890123456.0}); }, "1.23456789012346E015"},
    {"E=P+1 exact power", [] { return Format("%g", {1e15}); }, "1E015"},
    {"E=P fixed, P=3", [] { return Format("%6.3g", {123.0}); }, "   123"},
    {"E=P fixed padded with zeros, P=3", [] { return Format("%6.3g", {120.0}); }, "   120"},
    {"E=P+1 scientific, P=3", [] { return Format("%6.3g", {1000.0}); }, " 1E003"},
    {"E=-3 fixed, P=3", [] { return Format("%6.3g", {0.000125}); }, "0.000125"},
    {"E=-4 scientific, P=3", [] { return Format("%6.3g", {0.0000125}); }, "1.25E-005"},
    {"large exponent", [] { return Format("%g", {1.5e300}); }, "1.5E300"},
    {"four-digit exponent", [] { return Format("%g", {2e-1000L}); }, "2E-1000"},
    {"fraction after integer digits", [] { return Format("%g", {1234.5678}); }, "1234.5678"},
    // Width pads on the left.
    {"width pads 5", [] { return Format("%6.3g", {Runtime(0.5) * 10}); }, "     5"},
    {"width pads negative", [] { return Format("%6.3g", {-0.25}); }, " -0.25"},
    {"text longer than width", [] { return Format("%6.3g", {-0.000125}); }, "-0.000125"},
    {"width on %d", [] { return Format("%5d", {42}); }, "   42"},
    {"left aligned", [] { return Format("[%-5d]", {42}); }, "[42   ]"},
    // Integers and strings.
    {"%d positive", [] { return Format("%d", {1234}); }, "1234"},
    {"%d negative", [] { return Format("%d", {-1234}); }, "-1234"},
    {"%d int minimum", [] { return Format("%d", {std::numeric_limits<int>::min()}); }, "-2147483648"},
    {"%d 64-bit negative", [] { return Format("%d", {std::numeric_limits<long long>::min()}); },
     "-9223372036854775808"},
    {"%d unsigned 32-bit", [] { return Format("%d", {4294967295u}); }, "4294967295"},
    {"%d unsigned 64-bit keeps its value",
     [] { return Format("%d", {std::numeric_limits<uint64_t>::max()}); }, "18446744073709551615"},
    {"%d precision is a digit count", [] { return Format("%.4d", {-7}); }, "-0007"},
    {"%s", [] { return Format("File: %s", {QStringLiteral("a b.wfm")}); }, "File: a b.wfm"},
    {"%s empty", [] { return Format("<%s>", {QString()}); }, "<>"},
    {"%s from char*",
     [] {
       return Format("%s=%d", {"x", 1});
     },
     "x=1"},
    {"percent sign", [] { return Format("100%%", {}); }, "100%"},
    {"upper-case directive", [] { return Format("%G", {0.5}); }, "0.5"},
    {"log line of the extremes",
     [] {
       return Format("Ch%d: Min/Max: %g/%g", {1, 4294967295.0, -4294967295.0});
     },
     "Ch1: Min/Max: 4294967295/-4294967295"},
    {"several floats",
     [] {
       return Format("%g;%g;%g", {Runtime(0.1) * 3, -0.00005, 1.0 / Runtime(1024.0)});
     },
     "0.3;-5E-005;0.0009765625"},
    // The decimal separator of the user's locale.
    {"comma separator fixed",
     [] {
       TSeparatorScope comma(QLatin1Char(','));
       return Format("%g", {-2.5});
     },
     "-2,5"},
    {"comma separator scientific",
     [] {
       TSeparatorScope comma(QLatin1Char(','));
       return Format("%6.3g", {1234.0});
     },
     "1,23E003"},
    {"comma separator small",
     [] {
       TSeparatorScope comma(QLatin1Char(','));
       return Format("%g", {0.0001});
     },
     "0,0001"},
};

TEST(FormatTest, Table) {
  // The table is written with a point; the user's locale may have another separator.
  TSeparatorScope point(QLatin1Char('.'));
  for (const TFormatCase& c : kFormatCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.run().toStdString(), c.expected);
  }
}

TEST(FormatTest, SeparatorIsRestoredAfterComma) {
  const QChar before = DecimalSeparator();
  {
    TSeparatorScope comma(QLatin1Char(','));
    EXPECT_EQ(DecimalSeparator(), QLatin1Char(','));
  }
  EXPECT_EQ(DecimalSeparator(), before);
  TSeparatorScope point(QLatin1Char('.'));
  EXPECT_EQ(Format("%g", {0.5}).toStdString(), "0.5");
}

struct TBadFormatCase {
  const char* name;
  std::function<QString()> run;
};

const TBadFormatCase kBadFormatCases[] = {
    {"%d with a float", [] { return Format("%d", {1.5}); }},
    {"%d with a string", [] { return Format("%d", {"1"}); }},
    {"%g with an integer", [] { return Format("%g", {1}); }},
    {"%g with a string", [] { return Format("%g", {"1.5"}); }},
    {"%s with an integer", [] { return Format("%s", {1}); }},
    {"%s with a float", [] { return Format("%s", {1.0}); }},
    {"missing argument", [] { return Format("%d %d", {1}); }},
    {"no argument at all", [] { return Format("%g", {}); }},
    {"unknown directive", [] { return Format("%q", {1}); }},
    {"percent at the end", [] { return Format("50%", {1}); }},
    {"width without directive", [] { return Format("%6.3", {1.0}); }},
};

TEST(FormatTest, FormatThatDoesNotFitRaisesEConvertError) {
  for (const TBadFormatCase& c : kBadFormatCases) {
    SCOPED_TRACE(c.name);
    try {
      c.run();
      ADD_FAILURE() << "no error raised";
    } catch (const EConvertError& e) {
      EXPECT_TRUE(e.Message().contains(QStringLiteral("invalid or incompatible with argument")))
          << e.Message().toStdString();
    }
  }
}

TEST(FormatTest, FloatToStrGPrecisions) {
  TSeparatorScope point(QLatin1Char('.'));
  struct {
    long double value;
    int precision;
    const char* expected;
  } const cases[] = {
      {1.0L / 3.0L, 18, "0.333333333333333333"},  // extended precision holds 18 digits
      {1.0L / 3.0L, 1, "0.3"},
      {0.96L, 1, "1"},
      {123.0L, 2, "1.2E002"},
      {-123.0L, 3, "-123"},
      {1.125L, 3, "1.12"},   // an exact decimal tie rounds to the even digit
      {1.1251L, 3, "1.13"},  // just above the tie
      // The widest texts: four-digit exponents at both ends of the extended range.
      {LDBL_MAX, 18, "1.18973149535723177E4932"},
      {-LDBL_TRUE_MIN, 18, "-3.6451995318824746E-4951"},
      {-static_cast<long double>(DBL_MAX), 18, "-1.79769313486231571E308"},
      {-0.000123456789012345678L, 18, "-0.000123456789012345678"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.expected);
    EXPECT_EQ(FloatToStrG(c.value, c.precision).toStdString(), c.expected);
  }
}

}  // namespace

namespace {

// The significant digits and the decimal exponent of a text of FloatToStrG with "." as separator:
// "-0.00125" gives {"125", -3}, "1.5E-005" gives {"15", -6}.
std::pair<std::string, int> DigitsOf(const QString& text) {
  std::string s = text.toStdString();
  if (!s.empty() && s[0] == '-') s.erase(0, 1);
  int exp = 0;
  if (const size_t e = s.find('E'); e != std::string::npos) {
    exp = std::stoi(s.substr(e + 1));
    s.erase(e);
  }
  const size_t dot = s.find('.');
  const int intDigits = static_cast<int>(dot == std::string::npos ? s.size() : dot);
  if (dot != std::string::npos) s.erase(dot, 1);
  int lead = 0;
  while (lead < static_cast<int>(s.size()) - 1 && s[static_cast<size_t>(lead)] == '0') ++lead;
  s.erase(0, static_cast<size_t>(lead));
  while (s.size() > 1 && s.back() == '0') s.pop_back();
  return {s, exp + intDigits - lead - 1};
}

// The same from the C library's extended conversion, the reference for every value.
std::pair<std::string, int> ReferenceDigits(long double v, int precision) {
  char buf[80];
  std::snprintf(buf, sizeof buf, "%.*Le", precision - 1, fabsl(v));
  std::string s(buf);
  const size_t e = s.find('e');
  const int exp = std::stoi(s.substr(e + 1));
  s.erase(e);
  s.erase(1, 1);  // the point after the first digit
  while (s.size() > 1 && s.back() == '0') s.pop_back();
  return {s, exp};
}

}  // namespace

// Values a double holds exactly take a faster conversion: its digits must be the extended ones.
TEST(FormatTest, DoubleValuesGiveTheExtendedDigits) {
  SetDecimalSeparator(QLatin1Char('.'));
  std::vector<long double> values;
  // Times of samples as a CSV's column A has them, and values across the whole range.
  for (uint32_t j = 0; j < 2000; j += 7) values.push_back((static_cast<double>(j) - 1024.0) / 3e7 + 7e-12);
  uint64_t x = 88172645463325252ull;
  for (int i = 0; i < 5000; ++i) {
    x ^= x << 13;
    x ^= x >> 7;
    x ^= x << 17;
    double d;
    std::memcpy(&d, &x, sizeof d);
    if (std::isfinite(d) && d != 0.0) values.push_back(d);
  }
  values.push_back(0.1);
  values.push_back(5e-324);
  values.push_back(DBL_MAX);
  values.push_back(0.1L);  // no double: the extended conversion
  for (const long double v : values) {
    for (const int precision : {15, 3}) {
      const QString text = FloatToStrG(v, precision);
      if (DigitsOf(text) != ReferenceDigits(v, precision)) {
        ADD_FAILURE() << "value " << static_cast<double>(v) << " precision " << precision << ": "
                      << text.toStdString();
        return;
      }
    }
  }
}

TEST(FormatTest, PlainTextHasFourteenDigitsAndOneExponentStyle) {
  // The locale's separator must not leak into text meant for programs.
  TSeparatorScope comma(QLatin1Char(','));
  struct {
    double value;
    const char* expected;
  } const cases[] = {
      {1000.00004, "1000.00004"},
      {0.1, "0.1"},
      {-3.04, "-3.04"},
      {0.08000000000000007, "0.08"},  // binary noise of a sum is not printed
      {3.1199999999999997, "3.12"},
      {1.3975446428571432E-005, "1.3975446428571e-05"},
      {2e-7, "2e-07"},
      {0.0001, "0.0001"},  // the smallest fixed layout
      {0.000123, "0.000123"},
      {1.0 / 3.0, "0.33333333333333"},
      {9999999999999.9, "9999999999999.9"},
      {99999999999999.0, "99999999999999"},  // fourteen digits before the point: still fixed
      {1e14, "1e+14"},
      {123456789012345680.0, "1.2345678901235e+17"},
      {-2.5e-300, "-2.5e-300"},
      {0.0, "0"},
      {-0.0, "0"},
      {5e-324, "4.9406564584125e-324"},
      {std::numeric_limits<double>::quiet_NaN(), "NAN"},
      {-std::numeric_limits<double>::infinity(), "-INF"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.expected);
    const QString text = FloatToStrPlain(c.value);
    EXPECT_EQ(text.toStdString(), c.expected);
    if (std::isfinite(c.value)) {
      // Read back, the text is the value to fourteen digits.
      const double back = text.toDouble();
      EXPECT_LE(std::fabs(back - c.value), std::fabs(c.value) * 5e-14);
    }
  }
}

// The plain text takes the shortest digits when they are few enough: it must still be C's "%.14g" of
// the value, whatever the value, as it is when the fourteen digits are always formed in full.
TEST(FormatTest, PlainCharsAreCsPercentG14ForAnyDouble) {
  uint64_t state = 0x9E3779B97F4A7C15ull;
  const auto next = [&state] {
    state ^= state << 13;
    state ^= state >> 7;
    state ^= state << 17;
    return state;
  };
  std::vector<double> values;
  for (int i = 0; i < 200000; ++i) {
    double bits;
    const uint64_t r = next();
    std::memcpy(&bits, &r, sizeof bits);
    if (std::isfinite(bits)) values.push_back(bits);
    // Times of samples, as the exports write them: short decimals, and long ones of odd rates.
    values.push_back((double(int64_t(r % 2000001) - 1000000)) / 6826.67 + 1.2e-4);
    values.push_back((double(int64_t(r % 2000001) - 1000000)) / 1e6);
    values.push_back(double(r % 1000) * 0.04 - 20.0);
  }
  for (const double v : values) {
    char ours[kPlainMaxChars + 1];
    *FloatToCharsPlain(v, ours) = 0;
    char theirs[64];
    std::snprintf(theirs, sizeof theirs, "%.14g", v);
    if (v == 0) std::strcpy(theirs, "0");
    ASSERT_STREQ(ours, theirs) << std::hexfloat << v;
    ASSERT_EQ(FloatToStrPlain(v).toStdString(), std::string(theirs));
  }
}
