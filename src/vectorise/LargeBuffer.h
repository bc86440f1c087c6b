#pragma once
// Memory for large buffers that are written from end to end once (a picture's
// grid, a picture file's bytes). Where the system offers huge pages they are
// asked for: with small pages most of the work of filling such a buffer is
// page faults.
#include <cstddef>

namespace plz {

void* AllocateLargeBuffer(size_t bytes);
void FreeLargeBuffer(void* buffer, size_t bytes);

template <class T>
struct LargeBufferAllocator {
    using value_type = T;
    LargeBufferAllocator() = default;
    template <class U>
    LargeBufferAllocator(const LargeBufferAllocator<U>&) {}
    T* allocate(size_t n) { return static_cast<T*>(AllocateLargeBuffer(n * sizeof(T))); }
    void deallocate(T* p, size_t n) { FreeLargeBuffer(p, n * sizeof(T)); }
    template <class U>
    bool operator==(const LargeBufferAllocator<U>&) const { return true; }
};

} // namespace plz
