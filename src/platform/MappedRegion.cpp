/*
 * Keeps a process-wide table of live file mappings so that a SIGBUS can be traced to one of them.
 * Map fills in the fields and then registers the object, installing the handler on first use;
 * Unmap withdraws it before releasing the pages. Faults outside the registered mappings go to the
 * earlier handler, if there was one.
 */
#include "MappedRegion.h"

#include <signal.h>
#include <sys/mman.h>
#include <unistd.h>

#include <array>
#include <cerrno>

#include "Errors.h"

struct TMappedRegionRegistry {
  // A fixed table keeps the signal handler free of locks and allocation.
  static constexpr size_t kSlots = 16384;
  static std::array<std::atomic<TMappedRegion*>, kSlots> table;
  static struct sigaction previous;
  static std::atomic<bool> installed;

  static void Install() {
    bool expected = false;
    if (!installed.compare_exchange_strong(expected, true)) return;
    struct sigaction sa = {};
    sa.sa_sigaction = &Handler;
    sa.sa_flags = SA_SIGINFO | SA_NODEFER;
    sigemptyset(&sa.sa_mask);
    sigaction(SIGBUS, &sa, &previous);
  }

  static void Handler(int sig, siginfo_t* info, void* ctx) {
    const auto* addr = static_cast<const uint8_t*>(info->si_addr);
    for (auto& slot : table) {
      TMappedRegion* r = slot.load(std::memory_order_acquire);
      if (!r || !r->FBase || addr < r->FBase || addr >= r->FBase + r->FMappedLength) continue;
      // Zero pages in place of the lost ones: the faulting load completes and reads 0.
      void* p = mmap(const_cast<uint8_t*>(r->FBase), r->FMappedLength, PROT_READ,
                     MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED, -1, 0);
      // On success the whole mapping reads as zeros, even pages the file still backs.
      if (p != MAP_FAILED) {
        r->FDamaged.store(true, std::memory_order_relaxed);
        return;
      }
      break;
    }
    // Not ours: hand it to whoever handled SIGBUS before us, or let it be fatal.
    if (previous.sa_flags & SA_SIGINFO) {
      if (previous.sa_sigaction) {
        previous.sa_sigaction(sig, info, ctx);
        return;
      }
    } else if (previous.sa_handler != SIG_DFL && previous.sa_handler != SIG_IGN && previous.sa_handler) {
      previous.sa_handler(sig);
      return;
    }
    // Returning reruns the faulting load, which now raises SIGBUS under the default action and
    // ends the process.
    signal(SIGBUS, SIG_DFL);
  }

  static void Add(TMappedRegion* r) {
    Install();
    for (auto& slot : table) {
      // Reset for each slot, because a failed exchange overwrites it with the pointer found there.
      TMappedRegion* expected = nullptr;
      if (slot.compare_exchange_strong(expected, r, std::memory_order_acq_rel)) return;
    }
    throw EInOutError(QStringLiteral("Too many open files"));
  }

  static void Remove(TMappedRegion* r) noexcept {
    for (auto& slot : table) {
      TMappedRegion* expected = r;
      if (slot.compare_exchange_strong(expected, nullptr, std::memory_order_acq_rel)) return;
    }
  }
};

std::array<std::atomic<TMappedRegion*>, TMappedRegionRegistry::kSlots> TMappedRegionRegistry::table{};
struct sigaction TMappedRegionRegistry::previous = {};
std::atomic<bool> TMappedRegionRegistry::installed{false};

void TMappedRegion::Map(int fd, size_t length, const QString& path) {
  Unmap();
  if (length == 0) throw EFOpenError(path, QStringLiteral("The file is empty."));
  void* p = mmap(nullptr, length, PROT_READ, MAP_SHARED, fd, 0);
  if (p == MAP_FAILED) throw EFOpenError(path, SysErrorMessage(errno));
  const size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
  FBase = static_cast<const uint8_t*>(p);
  FLength = length;
  // Mappings consist of whole pages, so the range to replace or release is rounded up: with
  // 4096-byte pages, 5000 bytes give 9095 / 4096 = 2 pages, 8192 bytes.
  FMappedLength = (length + page - 1) / page * page;
  FDamaged.store(false, std::memory_order_relaxed);
  try {
    // Comes last, because once the slot is filled the handler may read FBase and FMappedLength.
    TMappedRegionRegistry::Add(this);
  } catch (...) {
    Unmap();
    throw;
  }
}

void TMappedRegion::Unmap() noexcept {
  if (!FBase) return;
  // Must precede munmap: the kernel may reuse the addresses at once, and a handler still finding
  // this entry would lay zero pages over unrelated memory.
  TMappedRegionRegistry::Remove(this);
  munmap(const_cast<uint8_t*>(FBase), FMappedLength);
  FBase = nullptr;
  FLength = FMappedLength = 0;
}
