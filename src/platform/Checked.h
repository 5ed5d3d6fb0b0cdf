#pragma once
// Checked integer arithmetic, narrowing conversions and floating-point steps. Each raises the
// run-time library's error instead of wrapping or producing an infinity or not-a-number.
#include <cmath>
#include <cstdint>
#include <limits>
#include <type_traits>

#include "Errors.h"

[[noreturn]] void RaiseIntOverflow();
[[noreturn]] void RaiseRangeError();
[[noreturn]] void RaiseZeroDivide();
[[noreturn]] void RaiseInvalidOp();
[[noreturn]] void RaiseOverflow();

template <class T>
inline T CheckedAdd(T a, T b) {
  T r;
  if (__builtin_add_overflow(a, b, &r)) [[unlikely]]
    RaiseIntOverflow();
  return r;
}
template <class T>
inline T CheckedSub(T a, T b) {
  T r;
  if (__builtin_sub_overflow(a, b, &r)) [[unlikely]]
    RaiseIntOverflow();
  return r;
}
template <class T>
inline T CheckedMul(T a, T b) {
  T r;
  if (__builtin_mul_overflow(a, b, &r)) [[unlikely]]
    RaiseIntOverflow();
  return r;
}

// Integer narrowing: a value that the target type cannot hold is a range error.
template <class To, class From>
inline To RangeCheck(From v) {
  static_assert(std::is_integral_v<To> && std::is_integral_v<From>);
  To r;
  if (__builtin_add_overflow(v, From(0), &r)) [[unlikely]]
    RaiseRangeError();
  return r;
}

// A floating result must be finite: an infinity is an overflow, a NaN an invalid operation.
inline long double CheckFloat(long double v) {
  if (std::isnan(v)) [[unlikely]]
    RaiseInvalidOp();
  if (std::isinf(v)) [[unlikely]]
    RaiseOverflow();
  return v;
}

// a / b in extended precision: 0/0 is invalid, x/0 a division by zero.
inline long double FDiv(long double a, long double b) {
  if (b == 0.0L) [[unlikely]] {
    if (a == 0.0L || std::isnan(a)) RaiseInvalidOp();
    RaiseZeroDivide();
  }
  return CheckFloat(a / b);
}

// Rounds an extended value to double; a value beyond the double range overflows.
inline double ToDouble(long double v) {
  CheckFloat(v);
  double d = static_cast<double>(v);
  if (std::isinf(d)) [[unlikely]]
    RaiseOverflow();
  return d;
}

// v rounded to an integer, halves to even: what nearbyintl gives in the default rounding mode, which
// this program never leaves. The FPU's own rounding does it in one instruction; nearbyintl saves and
// restores the FPU's environment around it, which costs more than all the rest of a conversion and
// shows in paints that convert hundreds of values. Only the sticky inexact flag differs, and nothing
// here reads the flags.
inline long double RoundToNearestEven(long double v) {
#if defined(__x86_64__) || defined(__i386__)
  asm("frndint" : "+t"(v));
  return v;
#else
  return nearbyintl(v);
#endif
}

// RoundToNearestEven straight into a 64-bit integer, for values known to fit: the FPU's store rounds
// in the default mode, so the rounding and the conversion are one instruction.
inline int64_t RoundToNearestEvenInt64(long double v) {
#if defined(__x86_64__) || defined(__i386__)
  int64_t r;
  asm("fistpll %0" : "=m"(r) : "t"(v) : "st");
  return r;
#else
  return static_cast<int64_t>(nearbyintl(v));
#endif
}

// Truncation toward zero to a 64-bit integer; beyond that range the conversion is invalid.
inline int64_t TruncToInt64(long double v) {
  CheckFloat(v);
  long double t = truncl(v);
  if (t < -9223372036854775808.0L || t >= 9223372036854775808.0L) [[unlikely]]
    RaiseInvalidOp();
  return static_cast<int64_t>(t);
}

// Round to nearest, ties to even (the default rounding mode), to a 64-bit integer.
inline int64_t RoundEvenToInt64(long double v) {
  CheckFloat(v);
  long double t = RoundToNearestEven(v);
  if (t < -9223372036854775808.0L || t >= 9223372036854775808.0L) [[unlikely]]
    RaiseInvalidOp();
  return static_cast<int64_t>(t);
}

// Truncation toward zero to a narrower integer: beyond 64 bits invalid, beyond To a range error.
template <class To>
inline To TruncTo(long double v) {
  return RangeCheck<To>(TruncToInt64(v));
}
