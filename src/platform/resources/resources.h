#pragma once
// Files of resources/, compiled into the executable. The bottom of the platform:
// it includes nothing of ours, so any facility may read its resources.

#include <optional>
#include <span>
#include <string_view>

namespace tavrel {

struct EmbeddedResource {
    std::string_view name;  // file name inside resources/
    std::span<const unsigned char> bytes;
};

std::span<const EmbeddedResource> EmbeddedResources();

// The bytes of resources/<name>, or nothing when no such file was embedded.
std::optional<std::span<const unsigned char>> FindEmbeddedResource(std::string_view name);

}  // namespace tavrel
