#include "update/ImageAllocator.h"

#include <sys/mman.h>

#include <cstdint>

namespace norvane {

namespace {

constexpr std::size_t kHugePage = 2 << 20;
// Below this a block is an ordinary allocation: huge pages would only waste memory.
constexpr std::size_t kLargeBlock = 4 * kHugePage;

std::size_t RoundUp(std::size_t bytes, std::size_t unit) { return (bytes + unit - 1) / unit * unit; }

}  // namespace

void* AllocateImageMemory(std::size_t bytes) {
  if (bytes < kLargeBlock) return ::operator new(bytes);
  const std::size_t length = RoundUp(bytes, kHugePage);
  // Map a huge page more than needed and give back the unaligned ends.
  void* mapped = ::mmap(nullptr, length + kHugePage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (mapped == MAP_FAILED) throw std::bad_alloc();
  const auto start = reinterpret_cast<std::uintptr_t>(mapped);
  const std::uintptr_t aligned = RoundUp(start, kHugePage);
  if (aligned > start) ::munmap(mapped, aligned - start);
  const std::uintptr_t end = start + length + kHugePage;
  if (end > aligned + length) ::munmap(reinterpret_cast<void*>(aligned + length), end - (aligned + length));
  // Only advice: where huge pages are off, the block works with small ones.
  ::madvise(reinterpret_cast<void*>(aligned), length, MADV_HUGEPAGE);
  return reinterpret_cast<void*>(aligned);
}

void FreeImageMemory(void* memory, std::size_t bytes) noexcept {
  if (memory == nullptr) return;
  if (bytes < kLargeBlock) {
    ::operator delete(memory);
    return;
  }
  ::munmap(memory, RoundUp(bytes, kHugePage));
}

}  // namespace norvane
