/*
 * Finds embedded resources by an exact, case-sensitive name, scanning the list in order; the first
 * match wins.
 */
#include "platform/resources/resources.h"

namespace tavrel {

std::optional<std::span<const unsigned char>> FindEmbeddedResource(std::string_view name) {
    for (const EmbeddedResource& resource : EmbeddedResources()) {
        if (resource.name == name) return resource.bytes;
    }
    return std::nullopt;
}

}  // namespace tavrel
