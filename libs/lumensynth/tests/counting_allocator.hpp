// A replacement of every global operator new and delete (plain, array,
// over-aligned, sized and no-throw forms) that counts the calls made on a
// thread while a CountingScope is alive there. Linked only into the tests that
// prove a path never touches the heap; each runs as its own executable.
#pragma once

namespace counting_allocator {

class CountingScope {
 public:
  CountingScope();  // starts counting on this thread from zero
  ~CountingScope();
  CountingScope(const CountingScope&) = delete;
  CountingScope& operator=(const CountingScope&) = delete;
  long allocations() const;
  long releases() const;
};

}  // namespace counting_allocator
