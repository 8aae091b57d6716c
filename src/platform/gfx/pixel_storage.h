#pragma once
// Storage for pixels. A window's canvas and the pictures drawn in it are a few
// megabytes each, written once right after they are made, and a fresh 4 KiB page
// costs a fault on its first write: a window-sized canvas takes hundreds of them,
// several milliseconds on a virtual machine. Large storage therefore comes from
// mappings the kernel may back with 2 MiB pages, one fault each.

#include <cstddef>
#include <memory>
#include <vector>

namespace tavrel::gfx {

// Storage of at least this size comes from its own mapping.
inline constexpr std::size_t kLargePixelStorage = std::size_t{1} << 20;

// A mapping of at least `size` bytes, zero-filled, starting on a 2 MiB boundary and
// advised for huge pages; a last part of less than 2 MiB is rounded up to a whole
// huge page when that wastes at most a quarter of it. Memory exhaustion is
// answered as operator new answers it (the new handler, then std::bad_alloc).
void* AllocateLargeStorage(std::size_t size);
void FreeLargeStorage(void* data, std::size_t size);

template <class T>
struct PixelAllocator {
    using value_type = T;

    PixelAllocator() = default;
    template <class U>
    PixelAllocator(const PixelAllocator<U>&) {}

    T* allocate(std::size_t count) {
        if (count * sizeof(T) >= kLargePixelStorage) return static_cast<T*>(AllocateLargeStorage(count * sizeof(T)));
        return std::allocator<T>().allocate(count);
    }
    void deallocate(T* data, std::size_t count) {
        if (count * sizeof(T) >= kLargePixelStorage) {
            FreeLargeStorage(data, count * sizeof(T));
        } else {
            std::allocator<T>().deallocate(data, count);
        }
    }
    template <class U>
    bool operator==(const PixelAllocator<U>&) const {
        return true;
    }
};

template <class T>
using PixelVector = std::vector<T, PixelAllocator<T>>;

}  // namespace tavrel::gfx
