#pragma once
// Read-only mappings of whole files, and the guard that keeps a mapping readable when another
// program truncates the file underneath it.
//
// Linux, unlike the share modes of other systems, cannot stop another program from truncating a
// file that we have mapped; touching a page past the new end raises SIGBUS and would kill Kurvix.
// Every mapping is registered here. A SIGBUS inside a registered mapping replaces the mapping with
// zero pages, marks it damaged and lets the faulting load finish; the reader checks the mark after
// every load and raises EReadError, so the user gets an error message and the program lives on.
#include <QString>
#include <atomic>
#include <cstddef>
#include <cstdint>

class TMappedRegion {
 public:
  TMappedRegion() = default;
  ~TMappedRegion() { Unmap(); }
  TMappedRegion(const TMappedRegion&) = delete;
  TMappedRegion& operator=(const TMappedRegion&) = delete;

  // Maps `length` bytes of the open descriptor read-only from offset 0; raises EFOpenError naming
  // `path` on failure.
  void Map(int fd, size_t length, const QString& path);
  void Unmap() noexcept;

  const uint8_t* Base() const noexcept { return FBase; }
  size_t Length() const noexcept { return FLength; }
  bool Damaged() const noexcept { return FDamaged.load(std::memory_order_relaxed); }

 private:
  friend struct TMappedRegionRegistry;
  const uint8_t* FBase = nullptr;
  size_t FLength = 0;
  size_t FMappedLength = 0;  // page-rounded
  std::atomic<bool> FDamaged{false};
};
