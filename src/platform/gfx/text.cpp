/*
 * Text drawing with FreeType faces chosen through fontconfig. Font::Open caches fonts by face name
 * and pixel size through weak pointers and builds them in OpenUncached, which matches a primary
 * face and keeps the rest of fontconfig's sorted list as a fallback chain of files with their
 * character sets. A FreeTypeFont renders each code point once into an 8-bit coverage glyph, opens
 * fallback faces only when a character first needs them, and blends glyphs into images; one mutex
 * guards its mutable caches.
 */
#include "platform/gfx/text.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace tavrel::gfx {
namespace {

// One FreeType library for the process; every face keeps it alive.
class FreeTypeLibrary {
public:
    static std::shared_ptr<FreeTypeLibrary> Get() {
        static std::mutex mutex;
        // The weak pointer lets the library be torn down when its last holder goes and initialised
        // again on the next call; a failed initialisation returns null and is tried again next
        // time.
        static std::weak_ptr<FreeTypeLibrary> shared;
        std::lock_guard lock(mutex);
        auto library = shared.lock();
        if (!library) {
            FT_Library handle = nullptr;
            if (FT_Init_FreeType(&handle) != 0) return nullptr;
            library = std::shared_ptr<FreeTypeLibrary>(new FreeTypeLibrary(handle));
            shared = library;
        }
        return library;
    }
    ~FreeTypeLibrary() { FT_Done_FreeType(handle_); }
    FT_Library Handle() const { return handle_; }

private:
    explicit FreeTypeLibrary(FT_Library handle) : handle_(handle) {}
    FT_Library handle_;
};

class Face {
public:
    static std::unique_ptr<Face> Open(std::shared_ptr<FreeTypeLibrary> library, const std::string& file, int index,
                                      int pixelSize) {
        FT_Face face = nullptr;
        if (FT_New_Face(library->Handle(), file.c_str(), index, &face) != 0) return nullptr;
        // Wrapped before the size is set, so a face whose size cannot be selected is freed by
        // ~Face on the early return.
        std::unique_ptr<Face> result(new Face(std::move(library), face));
        if (!SelectSize(face, pixelSize)) return nullptr;
        return result;
    }
    // face_ is freed in the body, before library_ is released, so the FT_Library outlives every
    // face made from it.
    ~Face() { FT_Done_Face(face_); }
    FT_Face Handle() const { return face_; }
    bool HasChar(char32_t c) const { return FT_Get_Char_Index(face_, c) != 0; }

private:
    Face(std::shared_ptr<FreeTypeLibrary> library, FT_Face face) : library_(std::move(library)), face_(face) {}

    // A scalable face is set to the pixel size; its embedded bitmaps for that size are
    // then used by FreeType on its own. A bitmap-only face takes its nearest strike.
    static bool SelectSize(FT_Face face, int pixelSize) {
        if (FT_IS_SCALABLE(face)) return FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(pixelSize)) == 0;
        if (face->num_fixed_sizes <= 0) return false;
        // Ties keep the earlier strike: strikes of 12 and 16 for size 14 give 12.
        int best = 0;
        for (int i = 1; i < face->num_fixed_sizes; ++i) {
            if (std::abs(face->available_sizes[i].height - pixelSize) <
                std::abs(face->available_sizes[best].height - pixelSize))
                best = i;
        }
        return FT_Select_Size(face, best) == 0;
    }

    std::shared_ptr<FreeTypeLibrary> library_;
    FT_Face face_;
};

struct Glyph {
    int width = 0;
    int height = 0;
    int left = 0;     // from the pen to the bitmap's left edge
    int top = 0;      // from the baseline up to the bitmap's top edge
    int advance = 0;  // pixels
    std::vector<std::uint8_t> coverage;  // width * height, 0…255
};

// Decodes one UTF-8 sequence at text[i], advancing i; malformed bytes give U+FFFD.
char32_t NextCodePoint(std::string_view text, std::size_t& i) {
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
    const unsigned char lead = byte(i++);
    if (lead < 0x80) return lead;
    int extra = 0;
    char32_t c = 0;
    // Lead bytes 110…, 1110… and 11110… announce 1, 2 or 3 continuation bytes; a stray
    // continuation byte or a byte of 0xF8 and above gives U+FFFD after consuming one byte.
    // Example: C3 A9 gives (0x03 << 6) | 0x29 = U+00E9.
    if ((lead & 0xE0) == 0xC0) { extra = 1; c = lead & 0x1F; }
    else if ((lead & 0xF0) == 0xE0) { extra = 2; c = lead & 0x0F; }
    else if ((lead & 0xF8) == 0xF0) { extra = 3; c = lead & 0x07; }
    else return 0xFFFD;
    for (int k = 0; k < extra; ++k) {
        // A missing or wrong continuation byte stops here without being consumed, so it is read
        // again as the next lead byte.
        if (i >= text.size() || (byte(i) & 0xC0) != 0x80) return 0xFFFD;
        c = (c << 6) | (byte(i++) & 0x3F);
    }
    return c > 0x10FFFF ? 0xFFFD : c;
}

// Family names the layouts use that fontconfig knows under their Latin names.
std::string FamilyFor(std::string_view faceUtf8) {
    if (faceUtf8 == "\xE5\xAE\x8B\xE4\xBD\x93") return "SimSun";  // 宋体
    if (faceUtf8 == "\xE9\xBB\x91\xE4\xBD\x93") return "SimHei";  // 黑体
    return std::string(faceUtf8);
}

class FreeTypeFont final : public Font {
public:
    FreeTypeFont(std::unique_ptr<Face> primary, std::vector<std::pair<std::string, int>> fallbacks,
                 std::vector<FcCharSet*> fallbackCharsets, int pixelSize)
        : pixelSize_(pixelSize), fallbackFiles_(std::move(fallbacks)), fallbackCharsets_(std::move(fallbackCharsets)) {
        faces_.push_back(std::move(primary));
        const FT_Size_Metrics& metrics = faces_[0]->Handle()->size->metrics;
        // Metrics are 26.6 fixed point; adding 63 before the shift rounds up, so an ascender of
        // 14.25 px (912) becomes 15.
        ascender_ = static_cast<int>((metrics.ascender + 63) >> 6);
        lineHeight_ = static_cast<int>((metrics.height + 63) >> 6);
        if (lineHeight_ <= 0) lineHeight_ = pixelSize;
        // An ascender that is missing or taller than the line falls back to four fifths of the
        // line height, 16 for a 20-pixel line.
        if (ascender_ <= 0 || ascender_ > lineHeight_) ascender_ = lineHeight_ * 4 / 5;
        // openedFallbacks_, fallbackFiles_ and fallbackCharsets_ share one index; the charsets are
        // owned and freed by the destructor.
        openedFallbacks_.assign(fallbackFiles_.size(), false);
    }
    ~FreeTypeFont() override {
        for (FcCharSet* set : fallbackCharsets_)
            if (set) FcCharSetDestroy(set);
    }

    int LineHeight() const override { return lineHeight_; }

    int MeasureWidth(std::string_view utf8) const override {
        std::lock_guard lock(mutex_);
        int width = 0;
        for (std::size_t i = 0; i < utf8.size();) width += GlyphFor(NextCodePoint(utf8, i)).advance;
        return width;
    }

    void DrawLine(Image& target, std::string_view utf8, Rect box, Pixel color, HorizontalAlign align) const override {
        // Measured before locking: MeasureWidth takes mutex_ itself, and std::mutex cannot be
        // locked twice by one thread.
        const int width = MeasureWidth(utf8);
        int pen = box.x;
        // Integer halving; text wider than the box starts left of box.x, and the clip below keeps
        // its pixels inside the box.
        if (align == HorizontalAlign::Center) pen = box.x + (box.width - width) / 2;
        else if (align == HorizontalAlign::Right) pen = box.x + box.width - width;
        // Centres the line height in the box: a 30-pixel box, a 20-pixel line and ascender 16 put
        // the baseline 21 below box.y.
        const int baseline = box.y + (box.height - lineHeight_) / 2 + ascender_;
        // Only what lies in both the box and the image is touched.
        const int clipLeft = std::max(box.x, 0);
        const int clipTop = std::max(box.y, 0);
        const int clipRight = std::min(box.x + box.width, target.width);
        const int clipBottom = std::min(box.y + box.height, target.height);

        std::lock_guard lock(mutex_);
        for (std::size_t i = 0; i < utf8.size();) {
            // The reference stays valid while later glyphs are added, since unordered_map does not
            // move its elements on insert.
            const Glyph& glyph = GlyphFor(NextCodePoint(utf8, i));
            const int left = pen + glyph.left;
            const int top = baseline - glyph.top;
            for (int y = std::max(top, clipTop); y < std::min(top + glyph.height, clipBottom); ++y) {
                Pixel* row = target.Row(y);
                const std::uint8_t* coverage = glyph.coverage.data() + static_cast<std::size_t>(y - top) * glyph.width;
                for (int x = std::max(left, clipLeft); x < std::min(left + glyph.width, clipRight); ++x)
                    row[x] = Blend(row[x], color, coverage[x - left]);
            }
            pen += glyph.advance;
        }
    }

private:
    static Pixel Blend(Pixel dst, Pixel color, std::uint32_t coverage) {
        if (coverage == 0) return dst;
        // Text takes only the colour's RGB; the colour's alpha is ignored and the destination's
        // alpha kept at every coverage.
        if (coverage == 255) return (color & 0x00FFFFFFu) | (dst & 0xFF000000u);
        Pixel out = dst & 0xFF000000u;
        for (int shift = 0; shift < 24; shift += 8) {
            const std::uint32_t d = (dst >> shift) & 0xFF;
            const std::uint32_t c = (color >> shift) & 0xFF;
            out |= ((c * coverage + d * (255 - coverage) + 127) / 255) << shift;
        }
        return out;
    }

    // The first face that has the character: the primary face, then the fallback
    // chain (opened on first need). None has it: the primary face's missing glyph.
    const Face& FaceFor(char32_t c) const {
        if (faces_[0]->HasChar(c)) return *faces_[0];
        for (std::size_t k = 0; k < fallbackFiles_.size(); ++k) {
            // A charset lacking the character skips the file unopened; a file with no charset is
            // opened and asked directly.
            if (fallbackCharsets_[k] && !FcCharSetHasChar(fallbackCharsets_[k], c)) continue;
            if (!openedFallbacks_[k]) {
                // Marked before trying, so a file that fails to open stores a null face and is not
                // tried again.
                openedFallbacks_[k] = true;
                auto library = FreeTypeLibrary::Get();
                std::unique_ptr<Face> face =
                    library ? Face::Open(library, fallbackFiles_[k].first, fallbackFiles_[k].second, pixelSize_) : nullptr;
                fallbackFaces_.emplace(k, std::move(face));
            }
            const auto& face = fallbackFaces_[k];
            if (face && face->HasChar(c)) return *face;
        }
        return *faces_[0];
    }

    const Glyph& GlyphFor(char32_t c) const {
        if (auto found = glyphs_.find(c); found != glyphs_.end()) return found->second;
        Glyph glyph;
        FT_Face face = FaceFor(c).Handle();
        // A glyph that fails to load is cached empty with advance 0, so it draws nothing and is
        // not loaded again.
        if (FT_Load_Char(face, c, FT_LOAD_RENDER) == 0) {
            const FT_GlyphSlot slot = face->glyph;
            const FT_Bitmap& bitmap = slot->bitmap;
            // The advance is 26.6 fixed point rounded to the nearest pixel: 10.5 px (672) gives
            // 11.
            glyph.advance = static_cast<int>((slot->advance.x + 32) >> 6);
            glyph.left = slot->bitmap_left;
            glyph.top = slot->bitmap_top;
            glyph.width = static_cast<int>(bitmap.width);
            glyph.height = static_cast<int>(bitmap.rows);
            glyph.coverage.assign(static_cast<std::size_t>(glyph.width) * glyph.height, 0);
            for (int y = 0; y < glyph.height; ++y) {
                // Rows lie pitch bytes apart, which can be more than the width.
                const unsigned char* row = bitmap.buffer + static_cast<std::ptrdiff_t>(y) * bitmap.pitch;
                std::uint8_t* out = glyph.coverage.data() + static_cast<std::size_t>(y) * glyph.width;
                for (int x = 0; x < glyph.width; ++x) {
                    // Mono bitmaps hold one bit per pixel, highest bit first; grey ones are scaled
                    // to 0…255 by their number of levels; any other mode leaves coverage 0.
                    if (bitmap.pixel_mode == FT_PIXEL_MODE_MONO)
                        out[x] = (row[x >> 3] & (0x80 >> (x & 7))) ? 255 : 0;
                    else if (bitmap.pixel_mode == FT_PIXEL_MODE_GRAY)
                        out[x] = static_cast<std::uint8_t>(bitmap.num_grays == 256 ? row[x]
                                                           : row[x] * 255 / std::max(1, bitmap.num_grays - 1));
                }
            }
        }
        return glyphs_.emplace(c, std::move(glyph)).first->second;
    }

    // Fallback faces are opened at this same pixel size.
    int pixelSize_;
    int lineHeight_ = 0;
    int ascender_ = 0;
    std::vector<std::unique_ptr<Face>> faces_;
    std::vector<std::pair<std::string, int>> fallbackFiles_;
    std::vector<FcCharSet*> fallbackCharsets_;
    mutable std::mutex mutex_;
    mutable std::vector<bool> openedFallbacks_;
    // Keyed by fallback index; an entry holds null for a file that would not open.
    mutable std::map<std::size_t, std::unique_ptr<Face>> fallbackFaces_;
    mutable std::unordered_map<char32_t, Glyph> glyphs_;
};

// With no font at all: nothing to measure, nothing to draw.
class EmptyFont final : public Font {
public:
    // A negative size gives line height 0.
    explicit EmptyFont(int pixelSize) : lineHeight_(std::max(pixelSize, 0)) {}
    int LineHeight() const override { return lineHeight_; }
    int MeasureWidth(std::string_view) const override { return 0; }
    void DrawLine(Image&, std::string_view, Rect, Pixel, HorizontalAlign) const override {}

private:
    int lineHeight_;
};

struct PatternDeleter {
    void operator()(FcPattern* p) const { FcPatternDestroy(p); }
};
struct FontSetDeleter {
    void operator()(FcFontSet* s) const { FcFontSetDestroy(s); }
};
using PatternPtr = std::unique_ptr<FcPattern, PatternDeleter>;

std::shared_ptr<const Font> OpenUncached(std::string_view faceUtf8, int pixelSize) {
    // Without a usable size, FreeType, fontconfig or pattern, the caller still gets a Font, one
    // that draws nothing.
    if (pixelSize <= 0) return std::make_shared<EmptyFont>(pixelSize);
    auto library = FreeTypeLibrary::Get();
    if (!library || !FcInit()) return std::make_shared<EmptyFont>(pixelSize);

    const std::string family = FamilyFor(faceUtf8);
    PatternPtr pattern(FcPatternCreate());
    if (!pattern) return std::make_shared<EmptyFont>(pixelSize);
    FcPatternAddString(pattern.get(), FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
    FcPatternAddString(pattern.get(), FC_LANG, reinterpret_cast<const FcChar8*>("zh-cn"));
    FcPatternAddDouble(pattern.get(), FC_PIXEL_SIZE, pixelSize);
    // Configuration and default substitution complete the pattern before it is matched or sorted.
    FcConfigSubstitute(nullptr, pattern.get(), FcMatchPattern);
    FcDefaultSubstitute(pattern.get());

    FcResult result = FcResultNoMatch;
    std::unique_ptr<Face> primary;
    std::pair<std::string, int> primaryFile;
    if (PatternPtr match{FcFontMatch(nullptr, pattern.get(), &result)}) {
        FcChar8* file = nullptr;
        int index = 0;
        if (FcPatternGetString(match.get(), FC_FILE, 0, &file) == FcResultMatch) {
            FcPatternGetInteger(match.get(), FC_INDEX, 0, &index);
            primaryFile = {reinterpret_cast<const char*>(file), index};
            primary = Face::Open(library, primaryFile.first, index, pixelSize);
        }
    }

    // The fallback chain: every other font in fontconfig's order for this pattern.
    std::vector<std::pair<std::string, int>> fallbacks;
    std::vector<FcCharSet*> charsets;
    FcCharSet* coverage = nullptr;
    // Sorted with trimming, so fonts adding no characters beyond earlier ones are left out; the
    // combined coverage set is not needed.
    std::unique_ptr<FcFontSet, FontSetDeleter> sorted(FcFontSort(nullptr, pattern.get(), FcTrue, &coverage, &result));
    if (coverage) FcCharSetDestroy(coverage);
    if (sorted) {
        for (int i = 0; i < sorted->nfont; ++i) {
            FcChar8* file = nullptr;
            int index = 0;
            if (FcPatternGetString(sorted->fonts[i], FC_FILE, 0, &file) != FcResultMatch) continue;
            FcPatternGetInteger(sorted->fonts[i], FC_INDEX, 0, &index);
            std::string path(reinterpret_cast<const char*>(file));
            // The matched primary face is not repeated in the chain.
            if (primary && path == primaryFile.first && index == primaryFile.second) continue;
            // If the match gave no usable face, the first sorted font that opens becomes the
            // primary instead of a fallback.
            if (!primary) {
                primary = Face::Open(library, path, index, pixelSize);
                if (primary) continue;
            }
            FcCharSet* charset = nullptr;
            // Copied because this pattern belongs to sorted, destroyed when the function returns;
            // the font takes over the copies.
            if (FcPatternGetCharSet(sorted->fonts[i], FC_CHARSET, 0, &charset) == FcResultMatch)
                charset = FcCharSetCopy(charset);
            else
                charset = nullptr;
            fallbacks.emplace_back(std::move(path), index);
            charsets.push_back(charset);
        }
    }
    // No font takes the copied charsets here, so they are freed before falling back to EmptyFont.
    if (!primary) {
        for (FcCharSet* set : charsets)
            if (set) FcCharSetDestroy(set);
        return std::make_shared<EmptyFont>(pixelSize);
    }
    return std::make_shared<FreeTypeFont>(std::move(primary), std::move(fallbacks), std::move(charsets), pixelSize);
}

}  // namespace

std::shared_ptr<const Font> Font::Open(std::string_view faceUtf8, int pixelSize) {
    // Windows and controls ask for the same few fonts again and again.
    static std::mutex mutex;
    static std::map<std::pair<std::string, int>, std::weak_ptr<const Font>> opened;
    std::lock_guard lock(mutex);
    // Keyed by the name as given, before FamilyFor, and by size; entries whose font is gone stay
    // in the map and are rebuilt on the next request.
    auto key = std::make_pair(std::string(faceUtf8), pixelSize);
    // The lock is held across OpenUncached, so threads asking for the same font at once share one
    // build.
    if (auto font = opened[key].lock()) return font;
    auto font = OpenUncached(faceUtf8, pixelSize);
    opened[key] = font;
    return font;
}

}  // namespace tavrel::gfx
