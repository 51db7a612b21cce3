// Memory for firmware images of up to hundreds of MiB. Large blocks come
// straight from the kernel, aligned to 2 MiB and marked for transparent huge
// pages, so reading the file in faults 2 MiB at a time instead of 4 KiB (on a
// virtual machine 65,536 small faults for 256 MiB took most of a second).
// Elements are left uninitialised when a vector grows (fresh pages read as
// zero anyway), since the file's bytes overwrite them at once.
#pragma once

#include <cstddef>
#include <new>
#include <utility>

namespace norvane {

// At least `bytes`; freed with FreeImageMemory and the same size. Throws
// std::bad_alloc when the kernel has no memory to give.
void* AllocateImageMemory(std::size_t bytes);
void FreeImageMemory(void* memory, std::size_t bytes) noexcept;

template <typename T>
struct ImageAllocator {
  using value_type = T;

  ImageAllocator() = default;
  template <typename U>
  ImageAllocator(const ImageAllocator<U>&) noexcept {}

  T* allocate(std::size_t n) { return static_cast<T*>(AllocateImageMemory(n * sizeof(T))); }
  void deallocate(T* p, std::size_t n) noexcept { FreeImageMemory(p, n * sizeof(T)); }

  // Growing without a value default-initialises: no pass that writes zeros.
  template <typename U>
  void construct(U* p) noexcept {
    ::new (static_cast<void*>(p)) U;
  }
  template <typename U, typename... Args>
  void construct(U* p, Args&&... args) {
    ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
  }

  template <typename U>
  bool operator==(const ImageAllocator<U>&) const noexcept {
    return true;
  }
};

}  // namespace norvane
