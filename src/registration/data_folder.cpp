/*
 * Sets up the data folder beside the executable and registers the file type with the shell once. A
 * marker file in that folder records that registration succeeded.
 */
#include "registration/registration.h"
#include "registration/registration_texts.h"

#include "platform/files/files.h"
#include "platform/kit/message_box.h"

namespace tavrel {

using namespace registration_text;

void PrepareDataFolder() {
    Text dataFolder = RtGetRunDirectory() + kDataFolder;
    EnsureFolder(dataFolder);
    RegisterFileTypeOnce();  // also when the folder could not be made
}

void EnsureFolder(const Text& path) {
    if (!IsFolder(path)) RtCreateFolder(path);
}

bool IsFolder(const Text& path) { return PathIsDirectoryA(path) == FILE_ATTRIBUTE_DIRECTORY; }

bool FileExists(const Text& path) { return PathFileExistsA(path) == 1; }

void RegisterFileTypeOnce() {
    // The marker is written only after a success, so a failed registration is tried again on the
    // next start.
    if (FileExists(RtGetRunDirectory() + kMarkerFile)) return;
    std::int32_t result = RegisterFileType(kFilePattern);
    if (result == 1) {
        RtWriteFile(RtGetRunDirectory() + kMarkerFile, ByteBuffer{});
        RtMessageBox(kRegistered, 0);  // shown even when the marker could not be written
    } else {
        RtMessageBox(kRegistrationFailed, 0);
    }
}

}  // namespace tavrel
