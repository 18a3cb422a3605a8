#pragma once

#include <sys/mman.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>

namespace tervane {

// An allocator for tables of megabytes that are filled at once and then
// read at random: it asks the kernel for huge pages (where transparent huge
// pages are enabled, "madvise" or "always"), so that a 4 MiB table costs
// two page faults instead of a thousand. Smaller requests take the usual
// heap.
template <typename T>
class HugePageAllocator {
 public:
  using value_type = T;

  HugePageAllocator() = default;
  template <typename U>
  HugePageAllocator(const HugePageAllocator<U>&) noexcept {}

  T* allocate(size_t n) {
    if (n > SIZE_MAX / sizeof(T)) throw std::bad_array_new_length();
    const size_t bytes = n * sizeof(T);
    if (bytes < kThreshold) return std::allocator<T>().allocate(n);
    // Mapped with a huge page's worth to spare, so that the table can start
    // on a huge page's boundary; the spare ends are given back.
    const size_t mapped = Rounded(bytes) + kHugePage;
    void* region = ::mmap(nullptr, mapped, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (region == MAP_FAILED) throw std::bad_alloc();
    const auto start = reinterpret_cast<uintptr_t>(region);
    const uintptr_t aligned = (start + kHugePage - 1) & ~(kHugePage - 1);
    if (aligned > start) ::munmap(region, aligned - start);
    const uintptr_t end = start + mapped, tableEnd = aligned + Rounded(bytes);
    if (end > tableEnd) ::munmap(reinterpret_cast<void*>(tableEnd), end - tableEnd);
    ::madvise(reinterpret_cast<void*>(aligned), Rounded(bytes),
              MADV_HUGEPAGE);  // a hint: refusal is harmless
    return reinterpret_cast<T*>(aligned);
  }

  void deallocate(T* p, size_t n) noexcept {
    const size_t bytes = n * sizeof(T);
    if (bytes < kThreshold)
      std::allocator<T>().deallocate(p, n);
    else
      ::munmap(p, Rounded(bytes));
  }

  template <typename U>
  bool operator==(const HugePageAllocator<U>&) const noexcept {
    return true;
  }

 private:
  static constexpr size_t kHugePage = size_t(2) << 20;
  static constexpr size_t kThreshold = size_t(1) << 20;
  static size_t Rounded(size_t bytes) { return (bytes + kHugePage - 1) & ~(kHugePage - 1); }
};

}  // namespace tervane
