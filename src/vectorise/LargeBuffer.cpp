/*
 * Serves Linux requests of 2 MiB or more from aligned_alloc with huge pages advised, and
 * everything else from operator new.
 */
#include "vectorise/LargeBuffer.h"

#include <cstdlib>
#include <new>

#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace plz {

namespace {
constexpr size_t HugePage = size_t{2} << 20;
} // namespace

void* AllocateLargeBuffer(size_t bytes) {
#if defined(__linux__)
    if (bytes >= HugePage) {
        // Rounded up to a multiple of the alignment: 3 MiB becomes 4 MiB.
        const size_t rounded = (bytes + HugePage - 1) / HugePage * HugePage;
        void* buffer = std::aligned_alloc(HugePage, rounded);
        if (!buffer) throw std::bad_alloc();
        ::madvise(buffer, rounded, MADV_HUGEPAGE);  // a wish: small pages work as well
        return buffer;
    }
#endif
    return ::operator new(bytes);
}

void FreeLargeBuffer(void* buffer, size_t bytes) {
#if defined(__linux__)
    // The size must be the one allocated with, since it alone picks the matching release.
    if (bytes >= HugePage) {
        std::free(buffer);
        return;
    }
#endif
    ::operator delete(buffer);
}

} // namespace plz
