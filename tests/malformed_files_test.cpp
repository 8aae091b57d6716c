// Replays every file of tests/malformed: hand-made broken pictures and what the
// fuzzers found. Each must decode to an error value, and (in the sanitizer build,
// which can watch every allocation) ask for no block larger than the largest
// frame a picture may have: a few bytes must not cost gigabytes on the way to
// their error. The sanitizers catch the rest.

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/files/files.h"
#include "platform/picture/picture.h"
#include "platform/text/codepage.h"

#if defined(__SANITIZE_ADDRESS__)
#define TAVREL_WATCH_ALLOCATIONS 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TAVREL_WATCH_ALLOCATIONS 1
#endif
#endif

#ifdef TAVREL_WATCH_ALLOCATIONS
extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*malloc_hook)(const volatile void*, std::size_t),
                                                         void (*free_hook)(const volatile void*));
#endif

namespace tavrel {
namespace {

// The largest block asked for while watching; 0 when it cannot be watched.
class LargestAllocation {
public:
    LargestAllocation() {
#ifdef TAVREL_WATCH_ALLOCATIONS
        static const bool installed = __sanitizer_install_malloc_and_free_hooks(OnMalloc, OnFree) != 0;
        watching_ = installed;
        largest_.store(0);
        active_.store(installed);
#endif
    }
    ~LargestAllocation() { active_.store(false); }
    bool Watching() const { return watching_; }
    std::size_t Bytes() const { return largest_.load(); }

private:
    static void OnMalloc(const volatile void*, std::size_t size) {
        if (!active_.load(std::memory_order_relaxed)) return;
        std::size_t seen = largest_.load(std::memory_order_relaxed);
        while (size > seen && !largest_.compare_exchange_weak(seen, size)) {}
    }
    static void OnFree(const volatile void*) {}  // the sanitizer takes the pair or nothing
    static inline std::atomic<bool> active_{false};
    static inline std::atomic<std::size_t> largest_{0};
    bool watching_ = false;
};

std::vector<std::filesystem::path> MalformedFiles() {
    const std::filesystem::path folder = std::filesystem::path(TAVREL_TEST_DATA_DIR).parent_path() / "malformed";
    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        if (entry.is_regular_file() && entry.path().extension() != ".md") files.push_back(entry.path());
    }
    std::sort(files.begin(), files.end());
    return files;
}

TEST(MalformedFiles, EachDecodesToAnErrorValue) {
    const std::vector<std::filesystem::path> files = MalformedFiles();
    ASSERT_FALSE(files.empty());
    for (const std::filesystem::path& file : files) {
        const ByteBuffer bytes = RtReadFile(AnsiFromUtf8(file.string()));
        ASSERT_FALSE(bytes.empty()) << file;
        const LargestAllocation largest;
        const picture::Decoded decoded = picture::DecodePicture(bytes);
        if (largest.Watching()) {
            constexpr std::size_t kLargestFrame = 4 * picture::kMaxFramePixels;
            EXPECT_LE(largest.Bytes(), kLargestFrame) << file.filename();
        }
        EXPECT_FALSE(decoded.Ok()) << file.filename() << " decoded to " << decoded.picture.width << "x"
                                   << decoded.picture.height;
        EXPECT_TRUE(decoded.picture.Empty()) << file.filename();
    }
}

}  // namespace
}  // namespace tavrel
