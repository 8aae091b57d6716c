#pragma once
// The registry's classes root, kept in a hive file of our own.
//
// The hive lives at $TAVREL_REGISTRY_FILE when that is set, else at
// $XDG_DATA_HOME/tavrel/registry.hive (~/.local/share/tavrel/registry.hive).
// Key and value names compare without regard to ASCII case and keep the case in
// which they were first written. Every write replaces the whole hive through a
// temporary file and a rename, so a crash never leaves a half-written hive, and
// a hive that cannot be read or understood is never written over.
//
// When a write completes a file-type association in the classes root (an
// extension key whose default value names a class that has a
// "shell\open\command"), the association is exported to the desktop as well;
// see platform/shell/file_type_export.h.

#include <cstdint>
#include <optional>
#include <string>

#include "platform/text/text.h"

namespace tavrel {

inline constexpr int HKEY_CLASSES_ROOT = 1;

inline constexpr std::uint32_t REG_SZ = 1;
inline constexpr std::uint32_t REG_DWORD = 4;

// Stores a value in root (only HKEY_CLASSES_ROOT exists). The path is split at
// its last backslash that is not the second byte of a two-byte character: the
// key before it (missing keys are created), the value name after it (empty: the
// key's default value); a path without a backslash names a value of the root
// itself. An integer is stored as REG_DWORD, a text as REG_SZ. True exactly when
// the value was stored; false, with nothing written, for another root, a key
// path with an empty part, or a hive that cannot be read, understood or written.
bool RtWriteRegistryValue(int root, const Text& path, std::int32_t value);
bool RtWriteRegistryValue(int root, const Text& path, const Text& value);

struct RegistryValue {
    std::uint32_t type = REG_SZ;  // REG_SZ or REG_DWORD
    Text text;                    // REG_SZ
    std::uint32_t number = 0;     // REG_DWORD
};

// The value of key (a backslash-separated key path, empty for the root) named
// valueName (empty for the default value); nothing when the hive, the key or
// the value is missing, or the hive cannot be read.
std::optional<RegistryValue> ReadRegistryValue(int root, const Text& key, const Text& valueName);

// True when the key exists.
bool RegistryKeyExists(int root, const Text& key);

// The hive file's native path; empty when no home folder is known.
std::string RegistryHivePath();

}  // namespace tavrel
