#include "platform/files/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstring>
#include <filesystem>
#include <limits>
#include <optional>
#include <utility>

#include "platform/text/codepage.h"

namespace tavrel {
namespace {

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

// A file descriptor closed on scope exit.
class FileDescriptor {
public:
    explicit FileDescriptor(int fd) : fd_(fd) {}
    ~FileDescriptor() {
        if (fd_ >= 0) ::close(fd_);
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    int get() const { return fd_; }
    int release() { return std::exchange(fd_, -1); }

private:
    int fd_;
};

bool WriteAll(int fd, const std::uint8_t* data, std::size_t size) {
    while (size > 0) {
        ssize_t written = ::write(fd, data, size);
        if (written < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        data += written;
        size -= static_cast<std::size_t>(written);
    }
    return true;
}

// Creates a new hidden file beside target, named "." + its name + six random
// characters, with the permissions any new file gets there (0666 less the umask,
// or the folder's default access list). Sets temporary to its path.
int CreateTemporaryBeside(const std::filesystem::path& target, std::string& temporary) {
    static constexpr char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    // Names only need to differ: O_EXCL refuses one that exists, and then the next is tried.
    static std::atomic<std::uint64_t> counter{0};
    const std::filesystem::path folder = target.parent_path();
    std::string prefix = ((folder.empty() ? std::filesystem::path(".") : folder) / ".").string();
    prefix += target.filename().string();
    prefix += '.';
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::uint64_t bits = counter.fetch_add(1, std::memory_order_relaxed) * 0x9E3779B97F4A7C15u;
        bits ^= static_cast<std::uint64_t>(::getpid()) << 32;
        bits ^= static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
        bits *= 0xBF58476D1CE4E5B9u;
        temporary = prefix;
        for (int i = 0; i < 6; ++i, bits >>= 6) temporary += kLetters[bits % (sizeof kLetters - 1)];
        int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0 || errno != EEXIST) return fd;
    }
    return -1;
}

Text& ExecutablePathOverride() {
    static Text path;
    return path;
}

Text ExecutablePath() {
    if (!ExecutablePathOverride().empty()) return ExecutablePathOverride();
    std::error_code error;
    std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", error);
    return error ? Text{} : AnsiFromUtf8(exe.string());
}

// Index of the last separator of path, or npos.
std::size_t LastSeparator(const Text& path) {
    std::size_t last = Text::npos;
    for (std::size_t i = 0; i < path.size(); i += IsLeadByte(static_cast<unsigned char>(path[i])) ? 2 : 1) {
        if (IsSeparator(path[i])) last = i;
    }
    return last;
}

}  // namespace

std::string NativePath(const Text& path) {
    // The system reads a path up to its first zero byte; converting what follows
    // would be wasted, and texts that are whole files (a picture measured as a
    // possible path) are large.
    std::string native = Utf8FromAnsi(std::string_view(path).substr(0, path.find('\0')));
    for (char& c : native) {
        if (c == '\\') c = '/';
    }
    return native;
}

std::optional<ByteBuffer> ReadNativeRegularFile(const std::string& nativePath) {
    // Non-blocking, so that naming a pipe cannot hang the caller; only regular files
    // are read, and for them the flag changes nothing.
    FileDescriptor fd(::open(nativePath.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
    if (fd.get() < 0) return std::nullopt;
    struct stat info {};
    if (::fstat(fd.get(), &info) != 0 || !S_ISREG(info.st_mode)) return std::nullopt;
    if (info.st_size > std::numeric_limits<std::int32_t>::max()) return std::nullopt;
    ByteBuffer bytes(static_cast<std::size_t>(info.st_size));
    std::size_t filled = 0;
    while (filled < bytes.size()) {
        ssize_t got = ::read(fd.get(), bytes.data() + filled, bytes.size() - filled);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) break;  // a short read keeps what was read
        filled += static_cast<std::size_t>(got);
    }
    bytes.resize(filled);
    return bytes;
}

ByteBuffer RtReadFile(const Text& path) {
    if (path.empty()) return {};
    return ReadNativeRegularFile(NativePath(path)).value_or(ByteBuffer{});
}

bool WriteNativeFileAtomically(const std::string& nativePath, std::string_view bytes) {
    std::filesystem::path target(nativePath);
    if (!target.has_filename()) return false;
    // A hidden name beside the target, so the final rename stays on one file system.
    std::string temporary;
    FileDescriptor fd(CreateTemporaryBeside(target, temporary));
    if (fd.get() < 0) return false;
    // Replacing a file must not lose the old contents to a crash, so the new ones are
    // on disk before the rename. A new file replaces nothing; it skips the wait.
    const bool replaces = ::access(target.c_str(), F_OK) == 0;
    bool written = WriteAll(fd.get(), reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()) &&
                   (!replaces || ::fdatasync(fd.get()) == 0);
    written = (::close(fd.release()) == 0) && written;
    if (!written || ::rename(temporary.c_str(), target.c_str()) != 0) {
        ::unlink(temporary.c_str());
        return false;
    }
    return true;
}

bool RtWriteFile(const Text& path, const ByteBuffer& bytes) {
    if (path.empty()) return false;
    return WriteNativeFileAtomically(
        NativePath(path), std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

bool RtCreateFolder(const Text& path) {
    if (path.empty()) return false;
    return ::mkdir(NativePath(path).c_str(), 0777) == 0;
}

int PathIsDirectoryA(const Text& path) {
    if (path.empty()) return 0;
    struct stat info {};
    return ::stat(NativePath(path).c_str(), &info) == 0 && S_ISDIR(info.st_mode) ? FILE_ATTRIBUTE_DIRECTORY : 0;
}

int PathFileExistsA(const Text& path) {
    if (path.empty()) return 0;
    // No path reaches PATH_MAX (it counts the terminating zero), so a longer text,
    // such as a whole picture read as text, names no file: answered before any
    // conversion, which would cost work and memory in proportion to the text.
    if (::strnlen(path.c_str(), PATH_MAX) == PATH_MAX) return 0;
    return ::access(NativePath(path).c_str(), F_OK) == 0 ? 1 : 0;
}

const char* PathFindFileNameA(const char* path) {
    if (path == nullptr) return nullptr;
    const char* name = path;
    for (const char* p = path; *p != '\0'; p += (IsLeadByte(static_cast<unsigned char>(*p)) && p[1] != '\0') ? 2 : 1) {
        if (IsSeparator(*p) && p[1] != '\0' && !IsSeparator(p[1])) name = p + 1;
    }
    return name;
}

const char* PathFindExtensionA(const char* path) {
    if (path == nullptr) return nullptr;
    const char* dot = nullptr;
    const char* p = path;
    for (; *p != '\0'; p += (IsLeadByte(static_cast<unsigned char>(*p)) && p[1] != '\0') ? 2 : 1) {
        if (IsSeparator(*p)) {
            dot = nullptr;
        } else if (*p == '.') {
            dot = p;
        }
    }
    return dot != nullptr ? dot : p;
}

Text RtGetRunDirectory() {
    Text path = ExecutablePath();
    std::size_t separator = LastSeparator(path);
    return separator == Text::npos ? Text{} : path.substr(0, separator);
}

Text RtGetExecutableName() {
    Text path = ExecutablePath();
    std::size_t separator = LastSeparator(path);
    return separator == Text::npos ? path : path.substr(separator + 1);
}

void SetExecutablePathForTesting(const Text& path) { ExecutablePathOverride() = path; }

}  // namespace tavrel
