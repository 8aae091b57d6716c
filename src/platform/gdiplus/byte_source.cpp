/*
 * Implements the byte sources that picture header readers fetch from: a regular file read by
 * positional reads, a stream read by seeking before every read, and a window over another source.
 * Every ReadAt first cuts the count to the bytes left after the offset, so a read at the end gives
 * a short count rather than an error, and ReadExactly turns that short count into false.
 * OpenFileSource and OpenStreamSource return owning objects, while a SliceSource only refers to
 * its whole source, which must outlive it.
 */
#include "platform/gdiplus/byte_source.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <limits>

namespace tavrel::gdiplus {
namespace {

// Owns the descriptor and closes it when destroyed; copying is deleted so that two objects cannot
// close the same descriptor.
class FileSource final : public ByteSource {
public:
    FileSource(int fd, std::uint64_t size) : fd_(fd), size_(size) {}
    ~FileSource() override { ::close(fd_); }
    FileSource(const FileSource&) = delete;
    FileSource& operator=(const FileSource&) = delete;

    std::uint64_t Size() const override { return size_; }

    std::size_t ReadAt(std::uint64_t offset, void* out, std::size_t count) override {
        if (offset >= size_) return 0;
        // Example: size 100, offset 90, count 16 gives a count of 10.
        count = static_cast<std::size_t>(std::min<std::uint64_t>(count, size_ - offset));
        std::size_t done = 0;
        // pread may return fewer bytes than asked, so it repeats; zero (end of file) or an error
        // stops the loop with what was read so far.
        while (done < count) {
            ssize_t n = ::pread(fd_, static_cast<char*>(out) + done, count - done, static_cast<off_t>(offset + done));
            if (n <= 0) break;
            done += static_cast<std::size_t>(n);
        }
        return done;
    }

private:
    int fd_;
    std::uint64_t size_;
};

// Offsets are counted from start_, the stream's position when the source was opened; the stream
// pointer is only borrowed and never released here.
class StreamSource final : public ByteSource {
public:
    StreamSource(IStream* stream, std::uint64_t start, std::uint64_t size)
        : stream_(stream), start_(start), size_(size) {}

    std::uint64_t Size() const override { return size_; }

    std::size_t ReadAt(std::uint64_t offset, void* out, std::size_t count) override {
        if (offset >= size_) return 0;
        count = static_cast<std::size_t>(std::min<std::uint64_t>(count, size_ - offset));
        // Seeks before every read because the stream has one shared position, which earlier reads
        // or other users move.
        if (FAILED(stream_->Seek(static_cast<std::int64_t>(start_ + offset), StreamSeekOrigin::Set, nullptr))) return 0;
        std::size_t done = 0;
        while (done < count) {
            // Reads in chunks of at most 2^30 bytes, so each count fits Read's 32-bit argument.
            std::uint32_t chunk = static_cast<std::uint32_t>(std::min<std::size_t>(count - done, 1u << 30));
            std::uint32_t read = 0;
            // A read of zero bytes ends the loop, so a stream that stops giving bytes cannot keep
            // it spinning.
            if (FAILED(stream_->Read(static_cast<char*>(out) + done, chunk, &read)) || read == 0) break;
            done += read;
        }
        return done;
    }

private:
    IStream* stream_;
    std::uint64_t start_;
    std::uint64_t size_;
};

}  // namespace

std::unique_ptr<ByteSource> OpenFileSource(const std::string& nativePath) {
    // Non-blocking, so that naming a pipe cannot hang the caller; only regular
    // files are read.
    int fd = ::open(nativePath.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    // Opening a folder or a missing file fails here; other non-regular kinds are turned away by
    // the fstat check below.
    if (fd < 0) return nullptr;
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        return nullptr;
    }
    // The size is taken once, at open, and every read is limited to it.
    return std::make_unique<FileSource>(fd, static_cast<std::uint64_t>(info.st_size));
}

std::unique_ptr<ByteSource> OpenStreamSource(IStream* stream) {
    if (stream == nullptr) return nullptr;
    std::uint64_t start = 0;
    std::uint64_t size = 0;
    // A seek by 0 from the current position reports that position without moving it.
    if (FAILED(stream->Seek(0, StreamSeekOrigin::Current, &start)) || FAILED(stream->GetSize(&size))) return nullptr;
    // start must fit the signed 64-bit offset that ReadAt passes to Seek.
    if (start > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) return nullptr;
    // A position past the end gives an empty source rather than an underflowed size.
    return std::make_unique<StreamSource>(stream, start, size > start ? size - start : 0);
}

// Clamps the window to the whole source. Example: whole size 100, offset 90, length 50 gives
// offset 90, length 10; offset 120 gives offset 100, length 0.
SliceSource::SliceSource(ByteSource& whole, std::uint64_t offset, std::uint64_t length)
    : whole_(whole),
      offset_(std::min(offset, whole.Size())),
      length_(std::min(length, whole.Size() - std::min(offset, whole.Size()))) {}

std::size_t SliceSource::ReadAt(std::uint64_t offset, void* out, std::size_t count) {
    if (offset >= length_) return 0;
    count = static_cast<std::size_t>(std::min<std::uint64_t>(count, length_ - offset));
    return whole_.ReadAt(offset_ + offset, out, count);
}

}  // namespace tavrel::gdiplus
