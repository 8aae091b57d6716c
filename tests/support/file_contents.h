#pragma once
// Whole files read and written in one go, for setting up and checking tests.

#include <filesystem>
#include <string>

#include "platform/text/text.h"

namespace tavrel {

// The file's bytes; empty when it cannot be read.
std::string ReadWhole(const std::filesystem::path& path);

// Writes the bytes as the whole file, making the folders above it first.
void WriteWhole(const std::filesystem::path& path, const std::string& contents);
void WriteWhole(const std::filesystem::path& path, const ByteBuffer& contents);

}  // namespace tavrel
