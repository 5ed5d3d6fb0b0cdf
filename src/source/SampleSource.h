#pragma once
// Where a recording's samples come from. A reader has one source; everything above the readers
// reads samples through it and never through the file's bytes. The source hands a channel's codes
// over a range of samples in spans, in order, unsigned and in the host's byte order (CodeFormat.h),
// and counts samples in 64 bits so that no family's depth is cut.
//
// Two kinds: mapped (MappedSource.h), where the codes lie in the file at an offset and a stride and
// are handed straight from the mapping or gathered in pieces, and decoded (DecodedSource.h), where
// blocks of codes are decoded on demand into a bounded cache.
#include <cstddef>
#include <cstdint>
#include <span>
#include <type_traits>
#include <utility>

#include "CodeFormat.h"

// A callable passed by reference without a copy or an allocation: the type-erased callback of the
// visits. It must not outlive the callable it refers to.
template <class TSignature>
class TFunctionRef;

template <class R, class... A>
class TFunctionRef<R(A...)> {
 public:
  template <class F>
  requires(!std::is_same_v<std::remove_cvref_t<F>, TFunctionRef> && std::is_invocable_r_v<R, F&, A...>)
      TFunctionRef(F&& f)  // NOLINT: converts any callable, as a function parameter takes it
      : FObject(const_cast<void*>(static_cast<const void*>(std::addressof(f)))),
        FCall([](void* o, A... a) -> R {
          return (*static_cast<std::remove_reference_t<F>*>(o))(std::forward<A>(a)...);
        }) {}
  R operator()(A... a) const { return FCall(FObject, std::forward<A>(a)...); }

 private:
  void* FObject;
  R (*FCall)(void*, A...);
};

class TMappedSource;

class TSampleSource {
 public:
  // A span of codes and the index of its first sample; false stops the walk.
  template <class T>
  using TSpanVisit = TFunctionRef<bool(std::span<const T>, uint64_t)>;

  virtual ~TSampleSource() = default;

  // How channel Ch's codes are stored (its width says which of Visit8 and Visit16 reads it).
  virtual TCodeFormat Format(int Ch) const = 0;
  // The samples of channel Ch the file holds: a visit that reaches beyond them raises the reader's
  // error for the first one missing, before any sample is visited.
  virtual uint64_t Held(int Ch) const = 0;
  // Whether the file is no longer what was opened: its length differs, or a read met a page it lost
  // (whose samples then read as zeros).
  virtual bool Changed() const = 0;

  // Hands the Count codes of channel Ch from sample First on to Visit, in spans in order; for every
  // span but the first, span.data()[-1] is the code of the sample before it. Visit must not keep the
  // span. A channel of the other width raises an error before any visit.
  virtual void Visit8(int Ch, uint64_t First, uint64_t Count, TSpanVisit<uint8_t> Visit) const = 0;
  virtual void Visit16(int Ch, uint64_t First, uint64_t Count, TSpanVisit<uint16_t> Visit) const = 0;

  // The mapped source this is, for the folds that read several interleaved channels in place; none
  // for a source whose codes do not lie in a mapping.
  virtual const TMappedSource* Mapped() const { return nullptr; }

  // The code of sample j of channel Ch, of either width.
  uint16_t CodeAt(int Ch, uint64_t j) const;
};

// The typed visit: Fn(std::span<const T> codes, uint64_t first) for T uint8_t or uint16_t, as the
// channel's format says; an Fn that returns bool stops the walk by returning false.
template <class T, class F>
void Visit(const TSampleSource& Source, int Ch, uint64_t First, uint64_t Count, F&& Fn) {
  static_assert(std::is_same_v<T, uint8_t> || std::is_same_v<T, uint16_t>);
  auto call = [&](std::span<const T> codes, uint64_t first) -> bool {
    if constexpr (std::is_same_v<decltype(Fn(codes, first)), bool>)
      return Fn(codes, first);
    else
      return Fn(codes, first), true;
  };
  if constexpr (std::is_same_v<T, uint8_t>)
    Source.Visit8(Ch, First, Count, call);
  else
    Source.Visit16(Ch, First, Count, call);
}

// Raises the error of a visit of one width on a channel stored in the other.
[[noreturn]] void RaiseWrongCodeWidth(int Ch, int Bits, int Asked);
// The error of samples the file does not hold, where the reader gives none of its own.
[[noreturn]] void RaiseSamplesMissing(int Ch, uint64_t FirstMissing);
