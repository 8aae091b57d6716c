#pragma once
// Random access to a picture's bytes, whether in a file or behind a stream, so
// that header readers fetch only what they need. A read never goes past the
// source's end: it gives fewer bytes instead.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "platform/com/interfaces.h"

namespace tavrel::gdiplus {

class ByteSource {
public:
    virtual ~ByteSource() = default;
    virtual std::uint64_t Size() const = 0;
    // Copies up to count bytes from offset on; gives how many (fewer at the end
    // or when the bytes cannot be read).
    virtual std::size_t ReadAt(std::uint64_t offset, void* out, std::size_t count) = 0;

    bool ReadExactly(std::uint64_t offset, void* out, std::size_t count) { return ReadAt(offset, out, count) == count; }
};

// A regular file; null for anything else (a folder, a device) or an unreadable one.
std::unique_ptr<ByteSource> OpenFileSource(const std::string& nativePath);
// The stream's bytes from its present position on; null when the stream cannot
// tell its size or position.
std::unique_ptr<ByteSource> OpenStreamSource(IStream* stream);

// A window of length bytes from offset on, of another source.
class SliceSource final : public ByteSource {
public:
    SliceSource(ByteSource& whole, std::uint64_t offset, std::uint64_t length);
    std::uint64_t Size() const override { return length_; }
    std::size_t ReadAt(std::uint64_t offset, void* out, std::size_t count) override;

private:
    ByteSource& whole_;
    std::uint64_t offset_;
    std::uint64_t length_;
};

// Reads a source front to back, for libraries that pull bytes in order.
class SequentialReader {
public:
    explicit SequentialReader(ByteSource& source) : source_(source) {}
    std::size_t Read(void* out, std::size_t count) {
        std::size_t read = source_.ReadAt(position_, out, count);
        position_ += read;
        return read;
    }
    void Skip(std::uint64_t count) { position_ = count > source_.Size() - Position() ? source_.Size() : position_ + count; }
    void SeekTo(std::uint64_t position) { position_ = position; }
    std::uint64_t Position() const { return position_ < source_.Size() ? position_ : source_.Size(); }
    ByteSource& Source() { return source_; }

private:
    ByteSource& source_;
    std::uint64_t position_ = 0;
};

}  // namespace tavrel::gdiplus
