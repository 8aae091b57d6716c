/*
 * Serves the classes-root registry from one hive file, and only that root: every other root is
 * refused. A write takes an exclusive lock, reads the whole hive, sets one value, and stores the
 * whole hive again; only after the lock is released does it check whether that write completed a
 * file-type association and export it. Reads load the whole file each call without taking the
 * lock. A test hook can make chosen writes fail before anything is touched.
 */
#include "platform/registry/registry.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <utility>

#include "platform/files/files.h"
#include "platform/registry/hive.h"
#include "platform/registry/registry_testing.h"
#include "platform/shell/file_type_export.h"
#include "platform/shell/xdg_paths.h"

namespace tavrel {
namespace {

using registry::Hive;
using registry::HiveKey;
using registry::SameName;

// An exclusive lock on a file beside the hive, held for one read-change-write so
// that two running copies of the program never lose each other's values.
class HiveLock {
public:
    // The lock file sits beside the hive and is created with mode 0600 when missing; flock is
    // retried while a signal interrupts it.
    explicit HiveLock(const std::string& hivePath)
        : fd_(::open((hivePath + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600)) {
        if (fd_ >= 0) {
            int rc;
            do {
                rc = ::flock(fd_, LOCK_EX);
            } while (rc != 0 && errno == EINTR);
            locked_ = rc == 0;
        }
    }
    ~HiveLock() {
        if (fd_ >= 0) ::close(fd_);  // closing releases the lock
    }
    HiveLock(const HiveLock&) = delete;
    HiveLock& operator=(const HiveLock&) = delete;
    bool Held() const { return locked_; }

private:
    // Stays negative when the lock file could not be opened, and then Held() is false.
    int fd_;
    bool locked_ = false;
};

// The hive in the file: an empty hive when there is no file yet, nothing when
// the file cannot be read or is not a hive.
std::optional<Hive> LoadHive(const std::string& path) {
    // The stat tells a missing file, which is a fresh hive with just the root, from any other
    // failure, which gives nothing. A caller that gets nothing then writes nothing, so an
    // unreadable hive is never replaced by an empty one.
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) {
        if (errno == ENOENT) return Hive();
        return std::nullopt;
    }
    const std::optional<ByteBuffer> contents = ReadNativeRegularFile(path);
    if (!contents) return std::nullopt;
    return Hive::Parse(std::string_view(reinterpret_cast<const char*>(contents->data()), contents->size()));
}

// The hive may be a link the user keeps into a folder of their own: the file it
// leads to is replaced, and the link stays.
bool StoreHive(const std::string& path, const Hive& hive) {
    return WriteNativeFileAtomically(path, hive.Format(), LinkPolicy::WriteThrough);
}

// Only a REG_SZ value counts: a default value stored as REG_DWORD gives nullptr, just like a
// missing key or value.
const Text* DefaultString(const Hive& hive, const Text& key, const Text& name = {}) {
    const HiveKey* found = hive.FindKey(key);
    if (found == nullptr) return nullptr;
    const RegistryValue* value = Hive::FindValue(*found, name);
    return value != nullptr && value->type == REG_SZ ? &value->text : nullptr;
}

// Exactly one part that begins with '.'; front() is safe because SplitKeyPath gives no empty
// parts.
bool IsExtensionKey(const std::vector<Text>& parts) { return parts.size() == 1 && parts[0].front() == '.'; }

// Matches "<class>\shell\open\command" with any class name in parts[0], ignoring ASCII case.
bool IsOpenCommandKey(const std::vector<Text>& parts) {
    return parts.size() == 4 && SameName(parts[1], "shell") && SameName(parts[2], "open") &&
           SameName(parts[3], "command");
}

// An empty class name counts as no association. The icon is optional and is added only when the
// class has a REG_SZ DefaultIcon default.
void ExportIfComplete(const Hive& hive, const Text& extension) {
    const Text* className = DefaultString(hive, extension);
    if (className == nullptr || className->empty()) return;
    const Text* command = DefaultString(hive, *className + "\\shell\\open\\command");
    if (command == nullptr) return;
    FileTypeAssociation association;
    association.extension = extension;
    association.className = *className;
    association.command = *command;
    if (const Text* icon = DefaultString(hive, *className + "\\DefaultIcon")) association.icon = *icon;
    ExportFileTypeAssociation(association);
}

// The desktop learns of a file type when its association is complete: the
// extension's default value names a class, and that class has an open command.
// Either of those two writes may be the one that completes it.
void ExportAssociationsTouchedBy(const Hive& hive, const std::vector<Text>& parts, const Text& valueName) {
    // Only a default value can complete an association, so writes to named values export nothing.
    if (!valueName.empty()) return;
    if (IsExtensionKey(parts)) {
        // Passes the stored key's path, in the case first written, rather than the caller's
        // spelling.
        ExportIfComplete(hive, hive.FindKey(parts[0])->path);
    } else if (IsOpenCommandKey(parts)) {
        // One class may serve several extensions, so every extension key whose default names this
        // class, ignoring case, is checked again.
        for (const HiveKey& key : hive.Keys()) {
            auto keyParts = registry::SplitKeyPath(key.path);
            if (!keyParts || !IsExtensionKey(*keyParts)) continue;
            const Text* className = DefaultString(hive, key.path);
            if (className != nullptr && SameName(*className, parts[0])) ExportIfComplete(hive, key.path);
        }
    }
}

// An empty function means no fault; once set, it stays until a test replaces it.
std::function<bool(int, const Text&)>& WriteFault() {
    static std::function<bool(int, const Text&)> fails;
    return fails;
}

bool WriteValue(int root, const Text& path, RegistryValue value) {
    // Checked before the root and before the file, so a faulted write touches nothing.
    if (WriteFault() && WriteFault()(root, path)) return false;
    if (root != HKEY_CLASSES_ROOT) return false;
    std::int32_t separator = RtFindTextReverse(path, "\\");
    Text keyPath = separator < 0 ? Text() : path.substr(0, static_cast<std::size_t>(separator - 1));
    Text valueName = separator < 0 ? path : path.substr(static_cast<std::size_t>(separator));
    auto parts = registry::SplitKeyPath(keyPath);
    if (!parts) return false;

    std::string file = RegistryHivePath();
    if (file.empty()) return false;
    std::error_code ignored;
    // Errors are ignored here; a folder that cannot be made fails later, at the lock or the read.
    std::filesystem::create_directories(std::filesystem::path(file).parent_path(), ignored);

    // Declared outside the block so that the hive as stored outlives the lock and can be used for
    // the export after the lock is released.
    std::optional<Hive> hive;
    {
        HiveLock lock(file);
        if (!lock.Held()) return false;
        hive = LoadHive(file);
        if (!hive) return false;
        // CreateKey makes any missing parents, and SetValue keeps the case of a value name written
        // earlier.
        Hive::SetValue(hive->CreateKey(*parts), valueName, std::move(value));
        if (!StoreHive(file, *hive)) return false;
    }
    ExportAssociationsTouchedBy(*hive, *parts, valueName);
    return true;
}

}  // namespace

std::string RegistryHivePath() {
    // A non-empty TAVREL_REGISTRY_FILE wins; when it is set but empty, the XDG location is used.
    if (const char* file = std::getenv("TAVREL_REGISTRY_FILE"); file != nullptr && file[0] != '\0') return file;
    std::string data = XdgDataHome();
    return data.empty() ? std::string() : data + "/tavrel/registry.hive";
}

void SetRegistryWriteFaultForTesting(std::function<bool(int root, const Text& path)> fails) {
    WriteFault() = std::move(fails);
}

bool RtWriteRegistryValue(int root, const Text& path, std::int32_t value) {
    RegistryValue stored;
    stored.type = REG_DWORD;
    // A negative number keeps its bits: -1 is stored as 0xFFFFFFFF.
    stored.number = static_cast<std::uint32_t>(value);
    return WriteValue(root, path, std::move(stored));
}

bool RtWriteRegistryValue(int root, const Text& path, const Text& value) {
    RegistryValue stored;
    stored.type = REG_SZ;
    stored.text = value;
    return WriteValue(root, path, std::move(stored));
}

std::optional<RegistryValue> ReadRegistryValue(int root, const Text& key, const Text& valueName) {
    if (root != HKEY_CLASSES_ROOT) return std::nullopt;
    std::string file = RegistryHivePath();
    if (file.empty()) return std::nullopt;
    auto hive = LoadHive(file);
    if (!hive) return std::nullopt;
    const HiveKey* found = hive->FindKey(key);
    if (found == nullptr) return std::nullopt;
    const RegistryValue* value = Hive::FindValue(*found, valueName);
    if (value == nullptr) return std::nullopt;
    return *value;
}

bool RegistryKeyExists(int root, const Text& key) {
    if (root != HKEY_CLASSES_ROOT) return false;
    std::string file = RegistryHivePath();
    // A missing file counts as a fresh hive, while an empty path or an unreadable hive gives
    // false.
    auto hive = file.empty() ? std::nullopt : LoadHive(file);
    return hive && hive->FindKey(key) != nullptr;
}

}  // namespace tavrel
