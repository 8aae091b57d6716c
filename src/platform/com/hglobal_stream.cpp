/*
 * Implements a read-only IStream over a global memory block. Read copies bytes through
 * ReadGlobalMemory from a position private to the stream and advances it by what was copied. Seek
 * moves that position from the start, the current place or the block's GlobalSize at the moment of
 * the seek, and GetSize reports GlobalSize. The destructor frees the block only when
 * deleteOnRelease was set.
 */
#include "platform/com/hglobal_stream.h"

#include <new>

namespace tavrel {
namespace {

class HGlobalStream final : public RefCounted<IStream> {
public:
    HGlobalStream(HGLOBAL block, bool deleteOnRelease) : block_(block), deleteOnRelease_(deleteOnRelease) {}
    ~HGlobalStream() override {
        if (deleteOnRelease_) GlobalFree(block_);
    }

    HRESULT Read(void* buffer, std::uint32_t count, std::uint32_t* read) override {
        if (read != nullptr) *read = 0;
        // A null buffer is accepted only for a read of zero bytes.
        if (buffer == nullptr && count != 0) return E_POINTER;
        std::size_t copied = 0;
        // On a read fault the position stays where it was and *read stays 0.
        if (!ReadGlobalMemory(block_, position_, buffer, count, &copied)) return STG_E_READFAULT;
        position_ += copied;
        if (read != nullptr) *read = static_cast<std::uint32_t>(copied);
        // For example, a request for 10 bytes that copies 4 advances the position by 4, reports 4
        // and answers S_FALSE.
        return copied == count ? S_OK : S_FALSE;
    }

    HRESULT Seek(std::int64_t move, StreamSeekOrigin origin, std::uint64_t* newPosition) override {
        std::int64_t base = 0;
        switch (origin) {
            case StreamSeekOrigin::Set: base = 0; break;
            case StreamSeekOrigin::Current: base = static_cast<std::int64_t>(position_); break;
            // End is measured against the block's size at the time of the seek.
            case StreamSeekOrigin::End: base = static_cast<std::int64_t>(GlobalSize(block_)); break;
        }
        std::int64_t target = 0;
        // Both a signed overflow and a negative target are refused, leaving the position
        // unchanged; a target past the end is accepted. For example, move -20 from Current at 10
        // gives -10 and fails.
        if (__builtin_add_overflow(base, move, &target) || target < 0) return STG_E_INVALIDFUNCTION;
        position_ = static_cast<std::uint64_t>(target);
        if (newPosition != nullptr) *newPosition = position_;
        return S_OK;
    }

    HRESULT GetSize(std::uint64_t* size) override {
        if (size == nullptr) return E_POINTER;
        *size = GlobalSize(block_);
        return S_OK;
    }

private:
    HGLOBAL block_;
    bool deleteOnRelease_;
    std::uint64_t position_ = 0;
};

}  // namespace

HRESULT CreateStreamOnHGlobal(HGLOBAL block, bool deleteOnRelease, IStream** stream) {
    if (stream == nullptr) return E_POINTER;
    *stream = nullptr;
    std::size_t ignored = 0;
    char probe = 0;
    // A zero-byte read at offset 0 serves as the test that the handle names a block, before any
    // object is allocated.
    if (block == nullptr || !ReadGlobalMemory(block, 0, &probe, 0, &ignored)) return E_INVALIDARG;
    *stream = new (std::nothrow) HGlobalStream(block, deleteOnRelease);
    return *stream != nullptr ? S_OK : E_OUTOFMEMORY;
}

}  // namespace tavrel
