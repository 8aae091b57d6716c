#pragma once
// GDI+, the part that loads a picture and tells its size. Pictures are PNG, JPEG
// (baseline and progressive), GIF (its logical screen), BMP (core and info
// headers, bottom-up and top-down), TIFF (its first image) and ICO (its first
// icon). Only a picture's header is read; nothing is decoded.

#include <cstdint>

#include "platform/com/interfaces.h"

namespace tavrel {

enum GpStatus : std::int32_t {
    Ok = 0,
    GenericError = 1,
    InvalidParameter = 2,
    OutOfMemory = 3,
    NotImplemented = 6,
    Win32Error = 7,
    FileNotFound = 10,
    UnknownImageFormat = 13,
    UnsupportedGdiplusVersion = 17,
    GdiplusNotInitialized = 18,
};

using ULONG_PTR = std::uintptr_t;
using DebugEventProc = void (*)(std::int32_t level, char* message);

// The start-up input record. Only version 1 is known.
struct GdiplusStartupInput {
    std::uint32_t GdiplusVersion = 1;
    DebugEventProc DebugEventCallback = nullptr;
    std::int32_t SuppressBackgroundThread = 0;
    std::int32_t SuppressExternalCodecs = 0;
};

// Starts GDI+ and gives a token for GdiplusShutdown. Ok; InvalidParameter for a
// null token or input; UnsupportedGdiplusVersion for another version;
// NotImplemented when an output record is asked for (none is provided).
GpStatus GdiplusStartup(ULONG_PTR* token, const GdiplusStartupInput* input, void* output);
// Undoes the start-up the token stands for; an unknown token is ignored.
void GdiplusShutdown(ULONG_PTR token);

struct GpImage;

// Loads a picture from a file named by a zero-terminated UTF-16 path ("\" and
// "/" both separate folders). *image is null unless the status is Ok. Loading
// needs a started GDI+.
GpStatus GdipLoadImageFromFile(const char16_t* path, GpImage** image);
// Loads a picture from the stream's bytes, from its position on.
GpStatus GdipLoadImageFromStream(IStream* stream, GpImage** image);

// The picture's size in pixels. InvalidParameter, writing nothing, for a null or
// unknown image or a null out.
GpStatus GdipGetImageWidth(GpImage* image, std::uint32_t* width);
GpStatus GdipGetImageHeight(GpImage* image, std::uint32_t* height);

// Frees the image. InvalidParameter, without effect, for a null or unknown image.
GpStatus GdipDisposeImage(GpImage* image);

}  // namespace tavrel
