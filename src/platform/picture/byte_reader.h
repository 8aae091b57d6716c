#pragma once
// Bounded little-endian reading for the decoders and the measurement: reading past
// the end gives zeros and marks the reader failed, never touches memory outside
// the bytes.

#include <cstddef>
#include <cstdint>
#include <optional>

#include "platform/picture/picture.h"

namespace tavrel::picture {

class ByteReader {
public:
    explicit ByteReader(Bytes bytes, std::size_t position = 0) : bytes_(bytes), position_(position) {
        if (position_ > bytes_.size()) Fail();
    }

    bool Failed() const { return failed_; }
    std::size_t Position() const { return position_; }
    std::size_t Remaining() const { return failed_ ? 0 : bytes_.size() - position_; }

    std::uint8_t U8() {
        if (failed_ || position_ >= bytes_.size()) return Fail(), 0;
        return bytes_[position_++];
    }
    std::uint16_t U16() {
        const std::uint16_t low = U8();
        return static_cast<std::uint16_t>(low | (U8() << 8));
    }
    std::uint32_t U32() {
        const std::uint32_t low = U16();
        return low | (std::uint32_t{U16()} << 16);
    }
    std::int32_t I32() { return static_cast<std::int32_t>(U32()); }
    // Big-endian, as PNG stores its numbers.
    std::uint32_t U32BigEndian() {
        std::uint32_t value = 0;
        for (int i = 0; i < 4; ++i) value = (value << 8) | U8();
        return value;
    }
    void Skip(std::size_t count) {
        if (failed_ || count > Remaining()) return Fail();
        position_ += count;
    }
    // The next count bytes, or an empty span (and failure) when fewer remain.
    Bytes Take(std::size_t count) {
        if (failed_ || count > Remaining()) return Fail(), Bytes{};
        Bytes part = bytes_.subspan(position_, count);
        position_ += count;
        return part;
    }

private:
    void Fail() {
        failed_ = true;
        position_ = bytes_.size();
    }

    Bytes bytes_;
    std::size_t position_;
    bool failed_ = false;
};

// width × height when both are positive and the product stays within limit.
inline std::optional<std::size_t> PixelCount(std::int64_t width, std::int64_t height, std::size_t limit) {
    if (width <= 0 || height <= 0) return std::nullopt;
    std::size_t count = 0;
    if (__builtin_mul_overflow(static_cast<std::uint64_t>(width), static_cast<std::uint64_t>(height), &count))
        return std::nullopt;
    if (count > limit) return std::nullopt;
    return count;
}

// a × b, or nothing when it does not fit in size_t.
inline std::optional<std::size_t> CheckedMultiply(std::size_t a, std::size_t b) {
    std::size_t product = 0;
    if (__builtin_mul_overflow(a, b, &product)) return std::nullopt;
    return product;
}

}  // namespace tavrel::picture
