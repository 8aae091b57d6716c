#include "batch/process_dropped_file.h"

#include "app/window_refs.h"
#include "batch/batch_texts.h"
#include "batch/file_names.h"
#include "lockfile/locked_data.h"
#include "lockfile/pass_phrase.h"
#include "platform/files/file_identity.h"
#include "platform/files/files.h"
#include "platform/runtime/clock.h"
#include "platform/runtime/forms.h"
#include "platform/shell/shell.h"

namespace tavrel {

using namespace batch_text;

namespace {

// The desktop folder, asked anew for every path.
Text Desktop() { return RtGetSpecialFolder(SPECIAL_FOLDER_DESKTOP); }

Text DayText() { return RtToText(RtGetDay(RtNow())); }

// Whether writing result to output keeps every file the user had: an empty result
// never empties an existing file, and no output replaces the file it came from.
bool WriteKeepsUserData(const Text& input, const Text& output, const ByteBuffer& result) {
    if (result.empty() && PathFileExistsA(output) == 1) return false;
    return !IsSameFile(input, output);
}

}  // namespace

void ProcessDroppedFile(std::int32_t count, std::int32_t index, const Text& path, const Text& /*extension*/) {
    // The mode, from the button's caption, every time.
    const bool lockMode = RtReadProperty(ModeButton, kCaptionProperty).AsText() == kLockModeCaption;

    // What is being done, before anything can fail.
    RtWriteProperty(StatusLabel, kCaptionProperty, Text(kRunningPrefix) + path);

    // Read, then lock or unlock; the input is closed before any output exists.
    ByteBuffer result;
    {
        const ByteBuffer bytes = RtReadFile(path);
        result = lockMode ? RtEncryptData(bytes, PassPhrase(), kLockedDataSelector)
                          : RtDecryptData(bytes, PassPhrase(), kLockedDataSelector);
    }

    // Without a desktop folder every output path would start at the file system's
    // root: nothing is written or opened then.
    if (Desktop().empty()) return;

    // The output folder and name.
    Text output;
    if (lockMode) {
        RtCreateFolder(Desktop() + kLockFolder);
        output = Desktop() + kLockFolderSlash + GetFileBaseName(path, false) + kLockedExtension;
    } else {
        const Text folder = Desktop() + kSeparator + DayText();
        RtCreateFolder(folder);
        output = folder + kSeparator + GetFileBaseName(path, false) + kUnlockedExtension;
    }

    // The write: whole or not at all.
    if (WriteKeepsUserData(path, output, result)) RtWriteFile(output, result);

    // After the drop's last name, show the folder; in unlock mode the one of the
    // day it is now, which may have turned since the file was named.
    if (count == index) {
        if (lockMode) {
            RtShellExecute(Desktop() + kLockFolder);
        } else {
            RtShellExecute(Desktop() + kSeparator + DayText());
        }
    }
}

}  // namespace tavrel
