/*
 * Replaces every global new and delete form, so all heap traffic passes through one allocate
 * function and one release function. These count calls only on a thread whose CountingScope has
 * set the thread-local flag. The counters are process-wide atomics that a new scope sets back to
 * zero. Plain forms pass an alignment of 0 and go to malloc; over-aligned forms go to
 * aligned_alloc.
 */
#include "counting_allocator.hpp"

#include <atomic>
#include <cstddef>
#include <cstdlib>
#include <new>

namespace {

// The flag is per thread, so allocations made by other threads during a scope are not counted.
thread_local bool counting = false;
std::atomic<long> allocations{0};
std::atomic<long> releases{0};

void* allocate(std::size_t size, std::size_t align) {
  // The call is counted before the allocation, so a request that then fails still counts.
  if (counting) allocations.fetch_add(1, std::memory_order_relaxed);
  // malloc(0) may return null, which would be thrown as bad_alloc. A 1-byte request avoids that.
  if (size == 0) size = 1;
  // aligned_alloc needs the size to be a multiple of the alignment, so size 10 at alignment 64 is
  // rounded up to 64.
  void* p = align > alignof(std::max_align_t) ? std::aligned_alloc(align, (size + align - 1) / align * align)
                                              : std::malloc(size);
  if (p == nullptr) throw std::bad_alloc();
  return p;
}

// The no-throw forms reuse the throwing path and turn bad_alloc into a null result.
void* allocate_nothrow(std::size_t size, std::size_t align) noexcept {
  try {
    return allocate(size, align);
  } catch (...) {
    return nullptr;
  }
}

void release(void* p) noexcept {
  // Deleting null is not counted, so releases match only real frees.
  if (p == nullptr) return;
  if (counting) releases.fetch_add(1, std::memory_order_relaxed);
  // free accepts memory from both malloc and aligned_alloc, which is why every delete form,
  // aligned or not, can share this path.
  std::free(p);
}

std::size_t of(std::align_val_t a) { return static_cast<std::size_t>(a); }

}  // namespace

namespace counting_allocator {

// The counters are zeroed before the flag goes on, so the scope's own setup is not counted.
CountingScope::CountingScope() {
  ::allocations = 0;
  ::releases = 0;
  counting = true;
}
CountingScope::~CountingScope() { counting = false; }
long CountingScope::allocations() const { return ::allocations.load(); }
long CountingScope::releases() const { return ::releases.load(); }

}  // namespace counting_allocator

void* operator new(std::size_t n) { return allocate(n, 0); }
void* operator new[](std::size_t n) { return allocate(n, 0); }
void* operator new(std::size_t n, std::align_val_t a) { return allocate(n, of(a)); }
void* operator new[](std::size_t n, std::align_val_t a) { return allocate(n, of(a)); }
void* operator new(std::size_t n, const std::nothrow_t&) noexcept { return allocate_nothrow(n, 0); }
void* operator new[](std::size_t n, const std::nothrow_t&) noexcept { return allocate_nothrow(n, 0); }
void* operator new(std::size_t n, std::align_val_t a, const std::nothrow_t&) noexcept {
  return allocate_nothrow(n, of(a));
}
void* operator new[](std::size_t n, std::align_val_t a, const std::nothrow_t&) noexcept {
  return allocate_nothrow(n, of(a));
}
void operator delete(void* p) noexcept { release(p); }
void operator delete[](void* p) noexcept { release(p); }
void operator delete(void* p, std::size_t) noexcept { release(p); }
void operator delete[](void* p, std::size_t) noexcept { release(p); }
void operator delete(void* p, std::align_val_t) noexcept { release(p); }
void operator delete[](void* p, std::align_val_t) noexcept { release(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { release(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { release(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { release(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { release(p); }
void operator delete(void* p, std::align_val_t, const std::nothrow_t&) noexcept { release(p); }
void operator delete[](void* p, std::align_val_t, const std::nothrow_t&) noexcept { release(p); }
