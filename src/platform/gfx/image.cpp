/*
 * Software drawing on 32-bit ARGB images: fills, outlines, copies, alpha blending and two kinds of
 * scaling. Every public operation first clips its rectangle to the target through ClipTo, so
 * callers may pass areas partly or wholly outside it and only the overlap is written. Stretch
 * sends same-size draws to Blit and others to nearest-neighbour sampling or to a two-pass area
 * average, whose per-axis weight tables from MakeAxisWeights cover only the clipped part of the
 * destination.
 */
#include "platform/gfx/image.h"

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace tavrel::gfx {
namespace {

// The part of area that lies inside an image of width × height.
Rect ClipTo(Rect area, int width, int height) {
    // 64-bit sums: callers may pass rectangles far outside the image.
    const std::int64_t left = std::max<std::int64_t>(area.x, 0);
    const std::int64_t top = std::max<std::int64_t>(area.y, 0);
    const std::int64_t right = std::min<std::int64_t>(std::int64_t{area.x} + area.width, width);
    const std::int64_t bottom = std::min<std::int64_t>(std::int64_t{area.y} + area.height, height);
    // No overlap gives the all-zero Rect. Example: area {-5, 2, 10, 10} on an 8 × 8 image gives
    // left 0, top 2, right 5, bottom 8, so {0, 2, 5, 6}.
    if (right <= left || bottom <= top) return {};
    return {static_cast<int>(left), static_cast<int>(top), static_cast<int>(right - left),
            static_cast<int>(bottom - top)};
}

std::uint32_t Channel(Pixel p, int shift) { return (p >> shift) & 0xFFu; }

// Source-over by the source's alpha: each colour channel mixes as (src·a + dst·(255 − a) + 127) /
// 255, rounded to nearest, and the result's alpha is a plus the uncovered share of the
// destination's alpha. Example: a = 128 over an opaque pixel gives alpha 128 + 127 = 255.
Pixel BlendOver(Pixel dst, Pixel src) {
    const std::uint32_t a = src >> 24;
    // Fully opaque and fully transparent sources give the exact pixel, with no rounding.
    if (a == 0xFF) return src;
    if (a == 0) return dst;
    const std::uint32_t inv = 255 - a;
    Pixel out = 0;
    for (int shift = 0; shift < 24; shift += 8) {
        const std::uint32_t c = (Channel(src, shift) * a + Channel(dst, shift) * inv + 127) / 255;
        out |= c << shift;
    }
    const std::uint32_t outAlpha = a + (Channel(dst, 24) * inv + 127) / 255;
    return out | (outAlpha << 24);
}

// Fixed-point weights of one axis of an area-averaging stretch: destination cell d
// covers source [d·n/m, (d+1)·n/m); each source cell it touches weighs by its overlap.
constexpr int kWeightBits = 12;
constexpr std::uint32_t kWeightOne = 1u << kWeightBits;

struct AxisWeights {
    std::vector<int> first;            // first source index per destination index
    std::vector<int> count;            // number of source indexes per destination index
    std::vector<std::size_t> offset;   // where its weights start in weights
    std::vector<std::uint32_t> weights;  // each group sums to kWeightOne
};

// Weights for destination indexes [from, to) of a sourceSize → destSize mapping.
AxisWeights MakeAxisWeights(int sourceSize, int destSize, int from, int to) {
    AxisWeights axis;
    const std::size_t n = static_cast<std::size_t>(to - from);
    axis.first.reserve(n);
    axis.count.reserve(n);
    axis.offset.reserve(n);
    axis.weights.reserve(2 * n + static_cast<std::size_t>(sourceSize));
    const std::int64_t s = sourceSize;
    const std::int64_t m = destSize;
    // Example, 3 source cells onto 2: d = 0 spans [0, 3) in half-pixel units, overlapping source 0
    // by 2 and source 1 by 1, so weights 2730 and 1365; their sum 4095 is one short and 2730
    // becomes 2731. d = 1 mirrors it: 1365 for source 1, 2731 for source 2.
    for (int d = from; d < to; ++d) {
        // In units of 1/m source pixels.
        const std::int64_t start = d * s;
        const std::int64_t end = (d + 1) * s;
        const int firstSource = static_cast<int>(start / m);
        // The end − 1 stops an end lying on a cell boundary in the cell before it, so no cell with
        // zero overlap is listed.
        const int lastSource = static_cast<int>((end - 1) / m);
        axis.first.push_back(firstSource);
        axis.count.push_back(lastSource - firstSource + 1);
        axis.offset.push_back(axis.weights.size());
        std::uint32_t total = 0;
        std::size_t largest = axis.weights.size();
        for (int i = firstSource; i <= lastSource; ++i) {
            const std::int64_t overlap = std::min(end, (i + 1) * m) - std::max(start, i * m);
            // Floors, so a group never sums above kWeightOne; ties for the largest keep the
            // earliest cell.
            const auto w = static_cast<std::uint32_t>(overlap * kWeightOne / s);
            if (largest == axis.weights.size() || w > axis.weights[largest]) largest = axis.weights.size();
            axis.weights.push_back(w);
            total += w;
        }
        // Rounding leaves the sum a little short; give the rest to the heaviest cell.
        axis.weights[largest] += kWeightOne - total;
    }
    return axis;
}

void StretchNearest(Image& target, const Image& source, Rect destination, Rect clip) {
    std::vector<int> columns(static_cast<std::size_t>(clip.width));
    const std::int64_t sw = source.width;
    const std::int64_t dw = destination.width;
    for (int i = 0; i < clip.width; ++i) {
        const std::int64_t d = clip.x - destination.x + i;
        // Samples the source pixel under the destination pixel's centre, floor((2d + 1)·sw /
        // (2·dw)): 4 source columns onto 3 give 0, 2, 3. d counts from the destination's own edge,
        // so a clipped draw samples what an unclipped one would, and since 2d + 1 < 2·dw the index
        // stays below sw.
        columns[static_cast<std::size_t>(i)] = static_cast<int>(((2 * d + 1) * sw) / (2 * dw));
    }
    const std::int64_t sh = source.height;
    const std::int64_t dh = destination.height;
    for (int j = 0; j < clip.height; ++j) {
        const std::int64_t d = clip.y - destination.y + j;
        const Pixel* from = source.Row(static_cast<int>(((2 * d + 1) * sh) / (2 * dh)));
        Pixel* to = target.Row(clip.y + j) + clip.x;
        for (int i = 0; i < clip.width; ++i) to[i] = from[columns[static_cast<std::size_t>(i)]];
    }
}

// The area average walks each pixel's four bytes as separate channels, which matches 0xAARRGGBB
// only on a little-endian machine.
static_assert(std::endian::native == std::endian::little, "pixels are read as bytes B, G, R, A");

void StretchAreaAverage(Image& target, const Image& source, Rect destination, Rect clip) {
    const AxisWeights columns = MakeAxisWeights(source.width, destination.width, clip.x - destination.x,
                                                clip.x - destination.x + clip.width);
    const AxisWeights rows = MakeAxisWeights(source.height, destination.height, clip.y - destination.y,
                                             clip.y - destination.y + clip.height);
    // Only the source columns the visible destination columns read.
    const int sourceLeft = columns.first.front();
    const int sourceRight = columns.first.back() + columns.count.back();
    const std::size_t spanWidth = static_cast<std::size_t>(sourceRight - sourceLeft);
    // One destination row averaged vertically: 8.8 fixed point per channel.
    std::vector<std::uint32_t> accumulated(spanWidth * 4);

    // Vertical pass: each accumulated value is a byte times weights summing to 4096, at most 255 ·
    // 4096, well inside 32 bits.
    for (int j = 0; j < clip.height; ++j) {
        std::fill(accumulated.begin(), accumulated.end(), 0u);
        const std::size_t rowOffset = rows.offset[static_cast<std::size_t>(j)];
        const int firstRow = rows.first[static_cast<std::size_t>(j)];
        for (int k = 0; k < rows.count[static_cast<std::size_t>(j)]; ++k) {
            const std::uint32_t w = rows.weights[rowOffset + static_cast<std::size_t>(k)];
            if (w == 0) continue;
            // Channel by channel over the row's bytes (B, G, R, A in memory): a plain
            // loop the compiler turns into vector code.
            const auto* from = reinterpret_cast<const std::uint8_t*>(source.Row(firstRow + k) + sourceLeft);
            std::uint32_t* acc = accumulated.data();
            for (std::size_t c = 0; c < spanWidth * 4; ++c) acc[c] += from[c] * w;
        }
        // From 8.12 down to 8.8, so that the horizontal pass fits in 32 bits.
        for (auto& v : accumulated) v >>= kWeightBits - 8;

        Pixel* to = target.Row(clip.y + j) + clip.x;
        for (int i = 0; i < clip.width; ++i) {
            const std::size_t columnOffset = columns.offset[static_cast<std::size_t>(i)];
            // Horizontal pass: an 8.8 value of at most 65280 times weights summing to 4096 stays
            // below 2^28, and shifting by 20 after adding half rounds to the nearest byte.
            const std::uint32_t* acc =
                accumulated.data() + static_cast<std::size_t>(columns.first[static_cast<std::size_t>(i)] - sourceLeft) * 4;
            std::uint32_t b = 0, g = 0, r = 0, a = 0;
            for (int k = 0; k < columns.count[static_cast<std::size_t>(i)]; ++k) {
                const std::uint32_t w = columns.weights[columnOffset + static_cast<std::size_t>(k)];
                b += acc[0] * w;
                g += acc[1] * w;
                r += acc[2] * w;
                a += acc[3] * w;
                acc += 4;
            }
            constexpr int shift = kWeightBits + 8;
            constexpr std::uint32_t half = 1u << (shift - 1);
            const auto clamp = [](std::uint32_t v) { return std::min<std::uint32_t>(v, 255); };
            to[i] = (clamp((a + half) >> shift) << 24) | (clamp((r + half) >> shift) << 16) |
                    (clamp((g + half) >> shift) << 8) | clamp((b + half) >> shift);
        }
    }
}

}  // namespace

// When the rectangles do not meet, the corner is still the larger one and the size clamps to 0:
// {0, 0, 2, 2} and {5, 5, 1, 1} give {5, 5, 0, 0}.
Rect Intersect(Rect a, Rect b) {
    int left = std::max(a.x, b.x), top = std::max(a.y, b.y);
    int right = std::min(a.x + a.width, b.x + b.width), bottom = std::min(a.y + a.height, b.y + b.height);
    return {left, top, std::max(0, right - left), std::max(0, bottom - top)};
}

void Fill(Image& target, Rect area, Pixel color) {
    const Rect clip = ClipTo(area, target.width, target.height);
    for (int y = clip.y; y < clip.y + clip.height; ++y) {
        Pixel* row = target.Row(y) + clip.x;
        std::fill(row, row + clip.width, color);
    }
}

// Four one-pixel strips, top, bottom, left and right; corners are written twice. Each strip clips
// on its own, so a side lying off the image is skipped.
void Outline(Image& target, Rect area, Pixel color) {
    if (area.Empty()) return;
    Fill(target, {area.x, area.y, area.width, 1}, color);
    Fill(target, {area.x, area.y + area.height - 1, area.width, 1}, color);
    Fill(target, {area.x, area.y, 1, area.height}, color);
    Fill(target, {area.x + area.width - 1, area.y, 1, area.height}, color);
}

void Blit(Image& target, const Image& source, int x, int y) {
    const Rect clip = ClipTo({x, y, source.width, source.height}, target.width, target.height);
    for (int j = 0; j < clip.height; ++j) {
        // Offsets clip.x − x and clip.y − y skip source pixels that fall left of or above the
        // target: at x = −3 copying starts at source column 3.
        const Pixel* from = source.Row(clip.y - y + j) + (clip.x - x);
        std::copy(from, from + clip.width, target.Row(clip.y + j) + clip.x);
    }
}

void BlendBlit(Image& target, const Image& source, int x, int y) {
    const Rect clip = ClipTo({x, y, source.width, source.height}, target.width, target.height);
    for (int j = 0; j < clip.height; ++j) {
        const Pixel* from = source.Row(clip.y - y + j) + (clip.x - x);
        Pixel* to = target.Row(clip.y + j) + clip.x;
        // Unlike Blit, target pixels are read and mixed, so transparent source pixels leave them
        // as they were.
        for (int i = 0; i < clip.width; ++i) to[i] = BlendOver(to[i], from[i]);
    }
}

void Stretch(Image& target, const Image& source, Rect destination, StretchQuality quality) {
    if (source.Empty() || destination.Empty()) return;
    const Rect clip = ClipTo(destination, target.width, target.height);
    // Must return here: StretchAreaAverage reads the first and last entries of its weight tables,
    // which an empty clip would leave empty.
    if (clip.Empty()) return;
    // A same-size draw is a plain copy, alpha ignored, whatever the quality.
    if (destination.width == source.width && destination.height == source.height) {
        Blit(target, source, destination.x, destination.y);
        return;
    }
    if (quality == StretchQuality::Nearest)
        StretchNearest(target, source, destination, clip);
    else
        StretchAreaAverage(target, source, destination, clip);
}

}  // namespace tavrel::gfx
