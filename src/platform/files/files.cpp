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

#include "platform/files/files_testing.h"
#include "platform/memory/zeroed_bytes.h"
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

// Creates a new hidden file in folder with a short name of fixed length, so that
// it fits wherever the target's own name fits, with the permissions any new file
// gets there (0666 less the umask, or the folder's default access list). Sets
// temporary to its path.
int CreateTemporaryIn(const std::string& folder, std::string& temporary) {
    static constexpr char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    // Names only need to differ: O_EXCL refuses one that exists, and then the next is tried.
    static std::atomic<std::uint64_t> counter{0};
    // Asked once: a forked child keeps its parent's, and O_EXCL covers a clash.
    static const std::uint64_t process = static_cast<std::uint64_t>(::getpid()) << 32;
    const std::string prefix = (folder.empty() ? std::string(".") : folder) + "/.tavrel-";
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::uint64_t bits = counter.fetch_add(1, std::memory_order_relaxed) * 0x9E3779B97F4A7C15u;
        bits ^= process;
        bits ^= static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
        bits *= 0xBF58476D1CE4E5B9u;
        temporary = prefix;
        for (int i = 0; i < 8; ++i, bits >>= 6) temporary += kLetters[bits % (sizeof kLetters - 1)];
        int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0 || errno != EEXIST) return fd;
    }
    return -1;
}

enum class NewFileWrite { Written, Failed, NotThisWay };

// Writes a file that does not exist yet as an unnamed file in folder, then gives it
// its name: no temporary name to make, rename and clean up, and a crash leaves
// nothing behind. NotThisWay where the file system (or a missing /proc) does not
// allow it; the caller then writes through a named temporary. Something that took
// the name since it was looked at was never inspected, so it is left alone.
NewFileWrite WriteUnnamedThenLink(const std::string& folder, const std::string& target, std::string_view bytes) {
    FileDescriptor fd(::open(folder.empty() ? "." : folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666));
    if (fd.get() < 0) return NewFileWrite::NotThisWay;
    if (!WriteAll(fd.get(), reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size())) {
        return NewFileWrite::Failed;  // closing the descriptor frees what was written
    }
    const std::string self = "/proc/self/fd/" + std::to_string(fd.get());
    if (::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, target.c_str(), AT_SYMLINK_FOLLOW) != 0) {
        return errno == EEXIST ? NewFileWrite::Failed : NewFileWrite::NotThisWay;
    }
    if (::close(fd.release()) != 0) {
        ::unlink(target.c_str());  // named by us a moment ago, and not written whole
        return NewFileWrite::Failed;
    }
    return NewFileWrite::Written;
}

// The folder part of a native path ("" for a bare name, "/" for the root).
std::string FolderOf(const std::string& nativePath) {
    const std::size_t slash = nativePath.rfind('/');
    if (slash == std::string::npos) return {};
    return slash == 0 ? std::string("/") : nativePath.substr(0, slash);
}

// The path that links at nativePath lead to, followed one by one (a relative
// link from its own folder); the path itself when it is no link. Nothing for a
// loop or a link that cannot be read.
std::optional<std::string> FollowLinks(std::string path) {
    for (int hop = 0; hop < 40; ++hop) {
        struct stat info {};
        if (::lstat(path.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) return path;
        std::string target(PATH_MAX, '\0');
        const ssize_t length = ::readlink(path.c_str(), target.data(), target.size());
        if (length <= 0 || static_cast<std::size_t>(length) >= target.size()) return std::nullopt;
        target.resize(static_cast<std::size_t>(length));
        if (target.front() != '/') {
            const std::string folder = FolderOf(path);
            target = (folder.empty() ? std::string(".") : folder) + "/" + target;
        }
        path = std::move(target);
    }
    return std::nullopt;
}

// What stands at a write's target: nothing, something to replace (with the mode
// and owner a regular file had), or something the write must leave alone.
struct TargetState {
    bool refused = false;
    bool absent = false;
    std::optional<struct stat> regularFile;
};

TargetState InspectTarget(const std::string& target) {
    struct stat info {};
    if (::lstat(target.c_str(), &info) != 0) return {.refused = errno != ENOENT, .absent = errno == ENOENT};
    if (S_ISLNK(info.st_mode)) return {};  // the link itself is replaced
    if (!S_ISREG(info.st_mode)) return {.refused = true};
    // A file without any write bit is read-only for everyone, root included; one
    // the user may not write would refuse a direct create.
    if ((info.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0 || ::access(target.c_str(), W_OK) != 0) {
        return {.refused = true};
    }
    return {.regularFile = info};
}

Text& ExecutablePathOverride() {
    static Text path;
    return path;
}

Text ExecutablePath() {
    if (!ExecutablePathOverride().empty()) return ExecutablePathOverride();
    std::error_code error;
    std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", error);
    return error ? Text{} : AnsiFromSystemName(exe.string());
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

std::optional<std::string> NativePath(const Text& path) {
    // The system reads a path up to its first zero byte, and no path reaches
    // PATH_MAX (which counts that zero). No native byte takes more than four bytes
    // of program text (an escape), so a longer text, such as a whole picture read
    // as text, names no file: it is refused before any conversion, which would
    // cost work and memory in proportion to the text.
    const std::size_t length = ::strnlen(path.c_str(), 4 * PATH_MAX);
    if (length == 4 * PATH_MAX) return std::nullopt;
    const std::string_view text(path.data(), length);
    std::string native;
    native.reserve(text.size());
    std::size_t nameStart = 0;
    const auto addName = [&](std::size_t end) {
        if (end == nameStart) return true;
        std::optional<std::string> name = ExactUtf8FromAnsi(text.substr(nameStart, end - nameStart));
        // An escape may spell any byte; a "/" or zero byte would change what the path names.
        if (!name || name->find_first_of(std::string_view("/\0", 2)) != std::string::npos) return false;
        native += *name;
        return true;
    };
    std::size_t i = 0;
    while (i < text.size()) {
        if (IsSeparator(text[i])) {
            if (!addName(i)) return std::nullopt;
            if (native.empty() || native.back() != '/') native += '/';
            nameStart = ++i;
            continue;
        }
        i += IsLeadByte(static_cast<unsigned char>(text[i])) ? 2 : 1;
    }
    if (!addName(std::min(i, text.size()))) return std::nullopt;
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
    ByteBuffer bytes = NewZeroedBytes(static_cast<std::size_t>(info.st_size));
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
    const std::optional<std::string> native = NativePath(path);
    if (!native) return {};
    return ReadNativeRegularFile(*native).value_or(ByteBuffer{});
}

bool WriteNativeFileAtomically(const std::string& nativePath, std::string_view bytes, LinkPolicy links) {
    if (nativePath.empty() || nativePath.back() == '/') return false;
    std::string target = nativePath;
    if (links == LinkPolicy::WriteThrough) {
        std::optional<std::string> followed = FollowLinks(nativePath);
        if (!followed) return false;
        target = std::move(*followed);
    }
    const TargetState state = InspectTarget(target);
    if (state.refused) return false;
    if (state.absent) {
        const NewFileWrite result = WriteUnnamedThenLink(FolderOf(target), target, bytes);
        if (result != NewFileWrite::NotThisWay) return result == NewFileWrite::Written;
    }

    // A hidden name beside the target, so the final rename stays on one file system.
    std::string temporary;
    FileDescriptor fd(CreateTemporaryIn(FolderOf(target), temporary));
    if (fd.get() < 0) return false;
    bool written = true;
    if (state.regularFile) {
        // The replacement is the same file to its user: same owner where the user
        // may give it (the group, usually), then the same permission bits.
        const struct stat& old = *state.regularFile;
        if (old.st_uid != ::geteuid() || old.st_gid != ::getegid()) {
            if (::fchown(fd.get(), old.st_uid, old.st_gid) != 0) (void)::fchown(fd.get(), -1, old.st_gid);
        }
        written = ::fchmod(fd.get(), old.st_mode & 07777) == 0;
    }
    // Replacing a file must not lose the old contents to a crash, so the new ones are
    // on disk before the rename. A new file replaces nothing; it skips the wait.
    written = written && WriteAll(fd.get(), reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()) &&
              (!state.regularFile || ::fdatasync(fd.get()) == 0);
    written = (::close(fd.release()) == 0) && written;
    if (!written || ::rename(temporary.c_str(), target.c_str()) != 0) {
        ::unlink(temporary.c_str());
        return false;
    }
    return true;
}

bool RtWriteFile(const Text& path, const ByteBuffer& bytes) {
    if (path.empty()) return false;
    const std::optional<std::string> native = NativePath(path);
    if (!native) return false;
    return WriteNativeFileAtomically(
        *native, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), LinkPolicy::ReplaceLink);
}

bool RtCreateFolder(const Text& path) {
    if (path.empty()) return false;
    const std::optional<std::string> native = NativePath(path);
    return native && ::mkdir(native->c_str(), 0777) == 0;
}

int PathIsDirectoryA(const Text& path) {
    if (path.empty()) return 0;
    const std::optional<std::string> native = NativePath(path);
    struct stat info {};
    return native && ::stat(native->c_str(), &info) == 0 && S_ISDIR(info.st_mode) ? FILE_ATTRIBUTE_DIRECTORY : 0;
}

int PathFileExistsA(const Text& path) {
    if (path.empty()) return 0;
    const std::optional<std::string> native = NativePath(path);
    return native && ::access(native->c_str(), F_OK) == 0 ? 1 : 0;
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
