/*
 * Reads the locked file named by the first argument, decrypts it in memory and measures the result
 * as a picture. It shows that picture in the viewer's box under a title giving the path and size.
 * The size-changed handler keeps the box matching the window's client area.
 */
#include "viewer/view_locked_file.h"

#include "app/globals.h"
#include "app/window_refs.h"
#include "lockfile/locked_data.h"
#include "lockfile/pass_phrase.h"
#include "platform/files/files.h"
#include "platform/runtime/forms.h"
#include "viewer/picture_measure.h"
#include "viewer/viewer_texts.h"

namespace tavrel {

void ViewLockedFile() {
    const Text path = Arguments.front();
    ByteBuffer fileBytes = RtReadFile(path);
    ByteBuffer unlocked = RtDecryptData(fileBytes, PassPhrase(), kLockedDataSelector);
    // The encrypted bytes are released right after decryption, so only the unlocked copy stays in
    // memory.
    ByteBuffer().swap(fileBytes);

    const std::int32_t height = GetPictureHeight(unlocked);
    const std::int32_t width = GetPictureWidth(unlocked);
    // For example, 3,145,728 bytes give 3.0, and 1,500,000 bytes give about 1.43, which the cast
    // cuts down to 1.
    const auto megabytes = static_cast<std::int32_t>(BytesToMegabytes(GetByteCount(unlocked)));

    using namespace viewer_text;
    const Text title = path + kOpenParenthesis + RtToText(height) + kTimes + RtToText(width) + kPixelsComma +
                       RtToText(megabytes) + kMegabytesClose;
    RtWriteProperty(ViewerWindow, kCaptionProperty, title);
    // Handed over, not copied: the box keeps the one copy it makes.
    RtWriteProperty(ViewerPicture, kPictureProperty, PropertyValue(std::move(unlocked)));
}

void OnViewerSizeChanged() {
    RtWriteProperty(ViewerPicture, kWidthProperty, RtGetClientWidth(ViewerWindow));
    RtWriteProperty(ViewerPicture, kHeightProperty, RtGetClientHeight(ViewerWindow));
}

std::int32_t GetByteCount(const ByteBuffer& bytes) { return RtBytesLength(bytes); }

double BytesToMegabytes(std::int32_t count) { return count / 1048576.0; }

}  // namespace tavrel
