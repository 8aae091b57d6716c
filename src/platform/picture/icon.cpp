// Icons and cursors: a directory of images, each a PNG or a bitmap with a mask. The
// largest image (then the deepest) that decodes is shown; a window's icon takes
// them all.

#include <algorithm>
#include <cstdint>
#include <vector>

#include "platform/picture/byte_reader.h"
#include "platform/picture/loaders.h"

namespace tavrel::picture {
namespace {

struct Entry {
    int width = 0;
    int height = 0;
    unsigned depth = 0;
    Bytes data;
};

bool IsPng(Bytes data) {
    static constexpr std::uint8_t kSignature[] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    return data.size() >= sizeof kSignature && std::equal(std::begin(kSignature), std::end(kSignature), data.begin());
}

// The directory's images that lie inside the file, in the file's order; nothing
// with a reason when the header or directory is damaged.
const char* ReadDirectory(Bytes bytes, std::vector<Entry>& entries) {
    ByteReader reader(bytes);
    const std::uint16_t reserved = reader.U16();
    const std::uint16_t type = reader.U16();
    const std::uint16_t count = reader.U16();
    if (reader.Failed() || reserved != 0 || (type != 1 && type != 2) || count == 0) return "bad icon header";

    for (unsigned i = 0; i < count; ++i) {
        Entry entry;
        entry.width = reader.U8();
        entry.height = reader.U8();
        if (entry.width == 0) entry.width = 256;
        if (entry.height == 0) entry.height = 256;
        const unsigned colours = reader.U8();
        reader.Skip(3);  // reserved; planes or the cursor's hot spot x
        const unsigned bitCount = reader.U16();  // or the cursor's hot spot y
        const std::uint32_t size = reader.U32();
        const std::uint32_t offset = reader.U32();
        if (reader.Failed()) return "truncated icon directory";
        entry.depth = type == 1 && bitCount != 0 ? bitCount : (colours == 0 ? 32 : colours);
        if (offset >= bytes.size() || size > bytes.size() - offset) continue;  // lies outside the file
        entry.data = bytes.subspan(offset, size);
        entries.push_back(entry);
    }
    return nullptr;
}

Decoded DecodeEntry(const Entry& entry, const DecodeOptions& options) {
    return IsPng(entry.data) ? DecodePng(entry.data, options) : DecodeDib(entry.data, std::nullopt, true, options);
}

// A few tries: a hostile directory may list one costly, broken image many times.
constexpr std::size_t kMaxTries = 8;
// More images than an icon of every common size and depth holds.
constexpr std::size_t kMaxImages = 32;

}  // namespace

Decoded DecodeIcon(Bytes bytes, const DecodeOptions& options) {
    std::vector<Entry> entries;
    if (const char* reason = ReadDirectory(bytes, entries)) return Decoded::Fail(reason);
    std::stable_sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
        const long areaA = long{a.width} * a.height, areaB = long{b.width} * b.height;
        return areaA != areaB ? areaA > areaB : a.depth > b.depth;
    });
    for (std::size_t i = 0; i < std::min(entries.size(), kMaxTries); ++i) {
        Decoded decoded = DecodeEntry(entries[i], options);
        if (decoded.Ok()) return decoded;
    }
    return Decoded::Fail("no icon image decodes");
}

std::vector<gfx::Image> DecodeIconImages(Bytes bytes, const DecodeOptions& options) {
    std::vector<gfx::Image> images;
    std::vector<Entry> entries;
    if (ReadDirectory(bytes, entries) != nullptr) return images;
    entries.resize(std::min(entries.size(), kMaxImages));
    for (const Entry& entry : entries) {
        Decoded decoded = DecodeEntry(entry, options);
        if (decoded.Ok()) images.push_back(std::move(decoded.picture.frames.front().image));
    }
    return images;
}

}  // namespace tavrel::picture
