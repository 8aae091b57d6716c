// TIFF through libtiff: the first image file directory. libtiff's messages are
// caught per file, so nothing is printed and no process-wide handler changes.
//
// libtiff is loaded on the first TIFF to measure, not at start: it brings six
// more libraries of its own, which every start of the program would load (some
// milliseconds) for a format the viewer's road never meets.

#include <dlfcn.h>
#include <tiffio.h>

#include <cstdarg>

#include <memory>

#include "platform/gdiplus/image_headers.h"

namespace tavrel::gdiplus {
namespace {

// Directories of a hostile file could ask for large allocations; a header needs
// little.
constexpr tmsize_t kMaxSingleAllocation = 16 << 20;

SequentialReader& ReaderOf(thandle_t handle) { return *static_cast<SequentialReader*>(handle); }

tmsize_t ReadTiff(thandle_t handle, void* out, tmsize_t count) {
    if (count <= 0) return 0;
    return static_cast<tmsize_t>(ReaderOf(handle).Read(out, static_cast<std::size_t>(count)));
}

tmsize_t WriteTiff(thandle_t, void*, tmsize_t) { return -1; }

toff_t SeekTiff(thandle_t handle, toff_t offset, int whence) {
    SequentialReader& reader = ReaderOf(handle);
    std::uint64_t base = 0;
    switch (whence) {
        case SEEK_SET: base = 0; break;
        case SEEK_CUR: base = reader.Position(); break;
        case SEEK_END: base = reader.Source().Size(); break;
        default: return static_cast<toff_t>(-1);
    }
    // libtiff passes negative moves as wrapped unsigned values; reject results
    // before the start or past any sane size.
    auto move = static_cast<std::int64_t>(offset);
    std::int64_t target = 0;
    if (__builtin_add_overflow(static_cast<std::int64_t>(base), move, &target) || target < 0) {
        return static_cast<toff_t>(-1);
    }
    reader.SeekTo(static_cast<std::uint64_t>(target));
    return static_cast<toff_t>(target);
}

int CloseTiff(thandle_t) { return 0; }
toff_t SizeTiff(thandle_t handle) { return ReaderOf(handle).Source().Size(); }
int MapTiff(thandle_t, void**, toff_t*) { return 0; }
void UnmapTiff(thandle_t, void*, toff_t) {}

int IgnoreTiffMessage(TIFF*, void*, const char*, const char*, va_list) { return 1; }

// The libtiff functions used here, from the library loaded on first use; all
// null when it cannot be loaded (then no TIFF is measured).
struct Tiff {
    decltype(&TIFFOpenOptionsAlloc) optionsAlloc = nullptr;
    decltype(&TIFFOpenOptionsFree) optionsFree = nullptr;
    decltype(&TIFFOpenOptionsSetMaxSingleMemAlloc) setMaxSingleMemAlloc = nullptr;
    decltype(&TIFFOpenOptionsSetErrorHandlerExtR) setErrorHandler = nullptr;
    decltype(&TIFFOpenOptionsSetWarningHandlerExtR) setWarningHandler = nullptr;
    decltype(&TIFFClientOpenExt) clientOpen = nullptr;
    decltype(&TIFFGetField) getField = nullptr;
    decltype(&TIFFClose) close = nullptr;

    bool Loaded() const { return close != nullptr; }
};

template <class Function>
bool Bind(void* library, const char* name, Function& function) {
    function = reinterpret_cast<Function>(dlsym(library, name));
    return function != nullptr;
}

const Tiff& Library() {
    static const Tiff tiff = [] {
        const Tiff none;
        void* library = nullptr;
        for (const char* name : {"libtiff.so.6", "libtiff.so.5", "libtiff.so"}) {
            if ((library = dlopen(name, RTLD_NOW | RTLD_LOCAL)) != nullptr) break;
        }
        if (library == nullptr) return none;
        Tiff bound;
        if (Bind(library, "TIFFOpenOptionsAlloc", bound.optionsAlloc) &&
            Bind(library, "TIFFOpenOptionsFree", bound.optionsFree) &&
            Bind(library, "TIFFOpenOptionsSetMaxSingleMemAlloc", bound.setMaxSingleMemAlloc) &&
            Bind(library, "TIFFOpenOptionsSetErrorHandlerExtR", bound.setErrorHandler) &&
            Bind(library, "TIFFOpenOptionsSetWarningHandlerExtR", bound.setWarningHandler) &&
            Bind(library, "TIFFClientOpenExt", bound.clientOpen) && Bind(library, "TIFFGetField", bound.getField) &&
            Bind(library, "TIFFClose", bound.close)) {
            return bound;
        }
        return none;  // a libtiff without these: as if there were none
    }();
    return tiff;
}

struct OptionsDeleter {
    void operator()(TIFFOpenOptions* options) const { Library().optionsFree(options); }
};
struct TiffCloser {
    void operator()(TIFF* tiff) const { Library().close(tiff); }
};

}  // namespace

std::optional<ImageSize> MeasureTiff(ByteSource& source) {
    const Tiff& lib = Library();
    if (!lib.Loaded()) return std::nullopt;
    std::unique_ptr<TIFFOpenOptions, OptionsDeleter> options(lib.optionsAlloc());
    if (!options) return std::nullopt;
    lib.setMaxSingleMemAlloc(options.get(), kMaxSingleAllocation);
    lib.setErrorHandler(options.get(), IgnoreTiffMessage, nullptr);
    lib.setWarningHandler(options.get(), IgnoreTiffMessage, nullptr);

    SequentialReader reader(source);
    std::unique_ptr<TIFF, TiffCloser> tiff(lib.clientOpen("picture", "rm", &reader, ReadTiff, WriteTiff, SeekTiff,
                                                          CloseTiff, SizeTiff, MapTiff, UnmapTiff, options.get()));
    if (!tiff) return std::nullopt;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    if (lib.getField(tiff.get(), TIFFTAG_IMAGEWIDTH, &width) != 1 ||
        lib.getField(tiff.get(), TIFFTAG_IMAGELENGTH, &height) != 1) {
        return std::nullopt;
    }
    return CheckedSize(width, height);
}

}  // namespace tavrel::gdiplus
