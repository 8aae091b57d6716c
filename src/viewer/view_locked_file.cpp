#include "viewer/view_locked_file.h"

#include "app/globals.h"
#include "app/window_refs.h"
#include "lockfile/locked_data.h"
#include "lockfile/pass_phrase.h"
#include "platform/files/files.h"
#include "platform/runtime/forms.h"
#include "viewer/picture_measure.h"

namespace tavrel {

void ViewLockedFile() {
    const Text path = Arguments.front();
    ByteBuffer fileBytes = RtReadFile(path);
    ByteBuffer unlocked = RtDecryptData(fileBytes, PassPhrase(), kLockedDataSelector);
    ByteBuffer().swap(fileBytes);

    const std::int32_t height = GetPictureHeight(unlocked);
    const std::int32_t width = GetPictureWidth(unlocked);
    const auto megabytes = static_cast<std::int32_t>(BytesToMegabytes(GetByteCount(unlocked)));

    const Text title = path + viewer_text::kOpenParenthesis + RtToText(height) + viewer_text::kTimes +
                       RtToText(width) + viewer_text::kPixelsComma + RtToText(megabytes) +
                       viewer_text::kMegabytesClose;
    RtWriteProperty(ViewerWindow, 8, title);
    // Handed over, not copied: the box keeps the one copy it makes.
    RtWriteProperty(ViewerPicture, 10, PropertyValue(std::move(unlocked)));
}

void OnViewerSizeChanged() {
    RtWriteProperty(ViewerPicture, 2, RtGetClientWidth(ViewerWindow));
    RtWriteProperty(ViewerPicture, 3, RtGetClientHeight(ViewerWindow));
}

std::int32_t GetByteCount(const ByteBuffer& bytes) { return RtBytesLength(bytes); }

double BytesToMegabytes(std::int32_t count) { return count / 1048576.0; }

}  // namespace tavrel
