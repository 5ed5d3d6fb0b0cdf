// Checked arithmetic: each operation either gives its exact result or raises the run-time
// library's error with its fixed text.
#include <gtest/gtest.h>

#include <QString>
#include <cstdint>
#include <functional>
#include <limits>

#include "platform/Checked.h"
#include "platform/Errors.h"

namespace {

// The cases step exactly one past these bounds. int64_t(kI32Max) + 1 is 2147483648, and the cast
// comes first because the same sum in int32_t would itself overflow, which is undefined.
constexpr int32_t kI32Max = std::numeric_limits<int32_t>::max();
constexpr int32_t kI32Min = std::numeric_limits<int32_t>::min();
constexpr int64_t kI64Max = std::numeric_limits<int64_t>::max();
constexpr int64_t kI64Min = std::numeric_limits<int64_t>::min();
constexpr uint32_t kU32Max = std::numeric_limits<uint32_t>::max();

// Keeps the optimiser from folding the operands into constants.
template <class T>
T Opaque(T v) {
  // The volatile store and load must both be carried out, so the value returned is unknown at
  // compile time even after inlining.
  volatile T x = v;
  return x;
}

// A row checks only whether run raises and with which text. Its result is thrown away;
// ResultsThatFit checks the values.
struct TRaiseCase {
  const char* name;
  std::function<void()> run;
  const char* message;  // nullptr: must not raise
};

// Most rows sit right at a limit. 65536*32768 is 2^31, one above kI32Max, while 46340^2 is
// 2147395600 and fits; 46341^2 would not. TruncTo drops the fraction before it tests the range, so
// 2147483647.9 fits in int32_t. A value outside the narrower target is a range check error, but
// 2^63 in the conversions to int64_t is an invalid operation. A nonzero value over zero is a
// division by zero, whatever the signs, yet 0/0 is invalid. The 1e4000L operands need a long
// double with the x87 exponent range.
const TRaiseCase kRaiseCases[] = {
    // Integer overflow.
    {"add i32 max+1", [] { CheckedAdd<int32_t>(Opaque(kI32Max), 1); }, "Integer overflow"},
    {"add i32 min+(-1)", [] { CheckedAdd<int32_t>(Opaque(kI32Min), -1); }, "Integer overflow"},
    {"add u32 max+1", [] { CheckedAdd<uint32_t>(Opaque(kU32Max), 1u); }, "Integer overflow"},
    {"add i64 max+1", [] { CheckedAdd<int64_t>(Opaque(kI64Max), 1); }, "Integer overflow"},
    {"add u32 max+0 fits", [] { CheckedAdd<uint32_t>(Opaque(kU32Max), 0u); }, nullptr},
    {"sub i32 min-1", [] { CheckedSub<int32_t>(Opaque(kI32Min), 1); }, "Integer overflow"},
    {"sub u32 0-1", [] { CheckedSub<uint32_t>(Opaque(0u), 1u); }, "Integer overflow"},
    {"sub i64 min-1", [] { CheckedSub<int64_t>(Opaque(kI64Min), 1); }, "Integer overflow"},
    {"sub i32 0-min", [] { CheckedSub<int32_t>(0, Opaque(kI32Min)); }, "Integer overflow"},
    {"mul i32 65536*32768", [] { CheckedMul<int32_t>(Opaque(65536), 32768); }, "Integer overflow"},
    {"mul i32 min*-1", [] { CheckedMul<int32_t>(Opaque(kI32Min), -1); }, "Integer overflow"},
    {"mul u32 65536*65536", [] { CheckedMul<uint32_t>(Opaque(65536u), 65536u); }, "Integer overflow"},
    {"mul i64 2^32*2^31", [] { CheckedMul<int64_t>(Opaque(int64_t(1) << 32), int64_t(1) << 31); },
     "Integer overflow"},
    {"mul i32 46340^2 fits", [] { CheckedMul<int32_t>(Opaque(46340), 46340); }, nullptr},
    // Narrowing.
    {"i64 2^31 to i32", [] { RangeCheck<int32_t>(Opaque(int64_t(kI32Max) + 1)); }, "Range check error"},
    {"i64 -2^31-1 to i32", [] { RangeCheck<int32_t>(Opaque(int64_t(kI32Min) - 1)); }, "Range check error"},
    {"i32 -1 to u32", [] { RangeCheck<uint32_t>(Opaque(-1)); }, "Range check error"},
    {"u32 max to i32", [] { RangeCheck<int32_t>(Opaque(kU32Max)); }, "Range check error"},
    {"i32 256 to u8", [] { RangeCheck<uint8_t>(Opaque(256)); }, "Range check error"},
    {"i32 -1 to u8", [] { RangeCheck<uint8_t>(Opaque(-1)); }, "Range check error"},
    {"u64 max to i64", [] { RangeCheck<int64_t>(Opaque(std::numeric_limits<uint64_t>::max())); },
     "Range check error"},
    {"i32 255 to u8 fits", [] { RangeCheck<uint8_t>(Opaque(255)); }, nullptr},
    {"trunc -2^31-1 to i32", [] { TruncTo<int32_t>(Opaque(-2147483649.0L)); }, "Range check error"},
    {"trunc 2147483647.9 to i32 fits", [] { TruncTo<int32_t>(Opaque(2147483647.9L)); }, nullptr},
    {"trunc 2^63 to i64", [] { TruncToInt64(Opaque(9223372036854775808.0L)); },
     "Invalid floating point operation"},
    {"round 2^63 to i64", [] { RoundEvenToInt64(Opaque(9223372036854775808.0L)); },
     "Invalid floating point operation"},
    // Floating point.
    {"1/0", [] { FDiv(Opaque(1.0L), 0.0L); }, "Floating point division by zero"},
    {"-1/0", [] { FDiv(Opaque(-1.0L), 0.0L); }, "Floating point division by zero"},
    {"0/0", [] { FDiv(Opaque(0.0L), 0.0L); }, "Invalid floating point operation"},
    {"1/-0", [] { FDiv(Opaque(1.0L), -0.0L); }, "Floating point division by zero"},
    {"extended overflow", [] { FDiv(Opaque(1e4000L), 1e-4000L); }, "Floating point overflow"},
    {"extended to double overflow", [] { ToDouble(Opaque(1e309L)); }, "Floating point overflow"},
    {"NaN is invalid", [] { CheckFloat(Opaque(std::numeric_limits<long double>::quiet_NaN())); },
     "Invalid floating point operation"},
    {"infinity overflows", [] { CheckFloat(Opaque(std::numeric_limits<long double>::infinity())); },
     "Floating point overflow"},
    {"ToDouble of max double fits", [] { ToDouble(Opaque<long double>(std::numeric_limits<double>::max())); },
     nullptr},
};

TEST(CheckedTest, OverflowAndRangeRaise) {
  for (const TRaiseCase& c : kRaiseCases) {
    SCOPED_TRACE(c.name);
    // Only the Exception family is caught. Anything else leaves the loop, so the test fails and
    // the rows after it are not run.
    try {
      c.run();
      // ADD_FAILURE records the failure without throwing, so the handler below is not entered and
      // the loop goes on to the next row.
      if (c.message) ADD_FAILURE() << "expected \"" << c.message << "\", nothing raised";
    } catch (const Exception& e) {
      // The null test has to come before the comparison, because comparing a std::string with a
      // null char pointer is undefined.
      if (!c.message)
        ADD_FAILURE() << "unexpected \"" << e.what() << "\"";
      else
        EXPECT_EQ(e.Message().toStdString(), c.message);
    }
  }
}

// The table test catches the base class and compares texts, so an error of the wrong type with the
// right text would pass there. EXPECT_THROW also accepts classes derived from the one named, which
// is what lets the last check ask for the base.
TEST(CheckedTest, ErrorKinds) {
  EXPECT_THROW(CheckedAdd<int32_t>(Opaque(kI32Max), 1), EIntOverflow);
  EXPECT_THROW(RangeCheck<uint8_t>(Opaque(300)), ERangeError);
  EXPECT_THROW(FDiv(Opaque(1.0L), 0.0L), EZeroDivide);
  EXPECT_THROW(FDiv(Opaque(0.0L), 0.0L), EInvalidOp);
  EXPECT_THROW(ToDouble(Opaque(1e309L)), EOverflow);
  // Every kind belongs to the program's exception family.
  EXPECT_THROW(RangeCheck<uint8_t>(Opaque(300)), Exception);
}

TEST(CheckedTest, ResultsThatFit) {
  // 4294967000 + 295 is 4294967295, the largest uint32_t, so the sum reaches the limit without
  // crossing it.
  EXPECT_EQ(CheckedAdd<uint32_t>(Opaque(4294967000u), 295u), kU32Max);
  EXPECT_EQ(CheckedSub<int32_t>(Opaque(-5), 7), -12);
  // 3037000499 is the largest integer whose square fits in int64_t. The square is 5928526806 below
  // the maximum, and that of 3037000500 is already above it.
  EXPECT_EQ(CheckedMul<int64_t>(Opaque(int64_t(3037000499)), 3037000499), int64_t(9223372030926249001));
  EXPECT_EQ(RangeCheck<int16_t>(Opaque(-32768)), -32768);
  EXPECT_EQ(RangeCheck<uint32_t>(Opaque(int64_t(kU32Max))), kU32Max);
  EXPECT_EQ(FDiv(Opaque(1.0L), 4.0L), 0.25L);
  EXPECT_EQ(ToDouble(Opaque(0.1L)), 0.1);  // rounds the extended value to the nearest double
  // Truncation goes towards zero: -2.9 gives -2, where rounding down would give -3.
  EXPECT_EQ(TruncToInt64(Opaque(-2.9L)), -2);
  EXPECT_EQ(TruncTo<int32_t>(Opaque(2147483647.9L)), kI32Max);
  EXPECT_EQ(TruncTo<int16_t>(Opaque(-7.99L)), -7);
}

TEST(CheckedTest, RoundEvenToInt64TiesToEven) {
  // A tie goes to the even neighbour on both sides of zero: 2.5 gives 2, 3.5 gives 4 and -2.5
  // gives -2. The rows with 2.4 and 2.6 show that other values go to the nearest integer. The last
  // row is the lowest int64_t, which must convert without raising.
  const struct {
    long double value;
    int64_t expected;
  } cases[] = {
      {2.5L, 2},
      {-0.5L, 0},
      {-1.5L, -2},
      {7.5L, 8},
      {0.5L, 0},
      {1.5L, 2},
      {3.5L, 4},
      {-2.5L, -2},
      {2.4L, 2},
      {2.6L, 3},
      {-2.6L, -3},
      {0.0L, 0},
      {-0.49L, 0},
      {4503599627370497.5L, 4503599627370498},  // beyond double's integer precision, held in extended
      {-9223372036854775808.0L, std::numeric_limits<int64_t>::min()},
  };
  for (const auto& c : cases) {
    // The cast to double serves the label only; the conversion below gets the full long double.
    SCOPED_TRACE(testing::Message() << static_cast<double>(c.value));
    EXPECT_EQ(RoundEvenToInt64(Opaque(c.value)), c.expected);
  }
}

}  // namespace

namespace {

// The x87 roundings stand in for nearbyintl in the default mode: the same integer for every value,
// halves to even, both signs.
TEST(CheckedTest, RoundingToNearestEvenIsNearbyintl) {
  // 0.49999999999999999L lies just below a half in extended precision but would be exactly 0.5 as
  // a double. 2147483647.5 rounds to 2147483648, past int32_t, and 9e18 is close to the top of
  // int64_t.
  const long double cases[] = {0.0L,          0.5L,          1.5L,           2.5L,
                               -0.5L,         -1.5L,         -2.5L,          0.49999999999999999L,
                               1e15L + 0.5L,  -1e15L - 0.5L, 123456.75L,     -7.25L,
                               4.0000000001L, 2147483647.5L, -2147483648.5L, 9e18L};
  for (const long double v : cases) {
    SCOPED_TRACE(static_cast<double>(v));
    // nearbyintl follows the current rounding mode, so the comparison holds only while the process
    // is in the default one, to nearest even.
    EXPECT_EQ(RoundToNearestEven(v), nearbyintl(v));
    // Values added to the list must stay within int64_t once rounded, since the cast of a larger
    // one is undefined.
    EXPECT_EQ(RoundToNearestEvenInt64(v), static_cast<int64_t>(nearbyintl(v)));
  }
  // Every quarter step over a range: no value rounds another way.
  for (long double v = -1000; v <= 1000; v += 0.25L) {
    // ASSERT stops at the first mismatch, where EXPECT could report thousands of the 8001 values.
    ASSERT_EQ(RoundToNearestEven(v), nearbyintl(v)) << static_cast<double>(v);
    ASSERT_EQ(RoundToNearestEvenInt64(v), static_cast<int64_t>(nearbyintl(v))) << static_cast<double>(v);
  }
}

}  // namespace
