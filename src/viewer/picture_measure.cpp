#include "viewer/picture_measure.h"

#include <string>

#include "platform/com/hglobal_stream.h"
#include "platform/files/files.h"
#include "platform/gdiplus/gdiplus.h"
#include "platform/memory/global_memory.h"
#include "platform/text/codepage.h"

namespace tavrel {
namespace {

using DimensionQuery = GpStatus (*)(GpImage*, std::uint32_t*);

// The steps both measurements share; askDimension is the one that differs.
std::int32_t MeasurePicture(const ByteBuffer& bytes, DimensionQuery askDimension) {
    Text text;
    bool isFile = false;
    ULONG_PTR token = 0;
    GpImage* image = nullptr;
    std::uint32_t result = 0;
    HGLOBAL block = nullptr;
    IStream* stream = nullptr;
    HRESULT streamStatus = 0;

    text = RtToText(bytes);
    // Whether the bytes name a file is settled before GDI+ starts.
    isFile = PathFileExistsA(text) == 1;

    GdiplusStartupInput input;
    input.GdiplusVersion = 1;
    input.DebugEventCallback = nullptr;
    input.SuppressBackgroundThread = 0;
    input.SuppressExternalCodecs = 0;
    if (GdiplusStartup(&token, &input, nullptr) != Ok) return 0;

    if (isFile) {
        ByteBuffer widePath = TextToWideBytes(text);
        const auto* units = widePath.empty() ? nullptr : reinterpret_cast<const char16_t*>(widePath.data());
        GdipLoadImageFromFile(units, &image);
        widePath = ByteBuffer();
    } else {
        std::int32_t count = RtBytesLength(bytes);
        block = GlobalAlloc(GMEM_MOVEABLE, static_cast<std::size_t>(count));
        void* locked = GlobalLock(block);
        // An empty block has no pointer; a block that could not be had gets nothing.
        if (locked != nullptr && count > 0) RtlMoveMemory(locked, bytes.data(), static_cast<std::size_t>(count));
        streamStatus = CreateStreamOnHGlobal(block, false, &stream);
        GdipLoadImageFromStream(stream, &image);
    }

    askDimension(image, &result);
    GdipDisposeImage(image);

    // The image may read through the stream, and so from the block, until it is
    // disposed of: only now do both go.
    if (!isFile) {
        if (streamStatus == S_OK) ReleaseInterface(stream);
        GlobalUnlock(block);
        GlobalFree(block);
    }

    GdiplusShutdown(token);
    return static_cast<std::int32_t>(result);
}

}  // namespace

std::int32_t GetPictureHeight(const ByteBuffer& bytes) { return MeasurePicture(bytes, GdipGetImageHeight); }

std::int32_t GetPictureWidth(const ByteBuffer& bytes) { return MeasurePicture(bytes, GdipGetImageWidth); }

ByteBuffer TextToWideBytes(const Text& text) {
    if (text.empty()) return ByteBuffer();
    int n = MultiByteToWideChar(CP_GBK, 0, text.c_str(), -1, nullptr, 0);
    ByteBuffer wide = RtBlankBytes(2 * n);
    if (n <= 0) return wide;
    std::u16string units(static_cast<std::size_t>(n), u'\0');
    MultiByteToWideChar(CP_GBK, 0, text.c_str(), -1, units.data(), n);
    for (std::size_t i = 0; i < units.size(); ++i) {
        wide[2 * i] = static_cast<std::uint8_t>(units[i] & 0xFF);
        wide[2 * i + 1] = static_cast<std::uint8_t>(units[i] >> 8);
    }
    return wide;
}

void ReleaseInterface(IUnknown* object) {
    if (object != nullptr) object->Release();
}

}  // namespace tavrel
