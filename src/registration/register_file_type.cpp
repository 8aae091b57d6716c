/*
 * Ties a file extension to an executable in the registry. The extension key names a class, and
 * that class key holds the flags, the icon and the open command, which passes the file's path.
 */
#include "registration/registration.h"

#include "batch/file_names.h"
#include "platform/files/files.h"
#include "platform/registry/registry.h"

namespace tavrel {

std::int32_t RegisterFileType(const Text& pattern, const std::optional<Text>& executablePath,
                              const std::optional<Text>& icon, const std::optional<Text>& contentType) {
    Text executable = executablePath ? *executablePath : RtGetRunDirectory() + "\\" + RtGetExecutableName();
    // Both "*" and "." are taken out of the pattern with RtReplaceText's two-argument form. A
    // single leading dot and a trailing backslash are then added to form the extension key.
    Text keyText = "." + RtReplaceText(RtReplaceText(pattern, "*"), ".") + "\\";
    Text className = GetFileBaseName(executable, false);
    Text iconText = icon ? *icon : executable + ",0";
    Text commandText = executable + " \"%1\"";

    bool result = RtWriteRegistryValue(HKEY_CLASSES_ROOT, keyText, className);
    if (contentType) result = RtWriteRegistryValue(HKEY_CLASSES_ROOT, keyText + "Content Type", *contentType);
    result = RtWriteRegistryValue(HKEY_CLASSES_ROOT, className + "\\BrowserFlags", 8);
    result = RtWriteRegistryValue(HKEY_CLASSES_ROOT, className + "\\EditFlags", 0);
    result = RtWriteRegistryValue(HKEY_CLASSES_ROOT, className + "\\DefaultIcon\\", iconText);
    result = RtWriteRegistryValue(HKEY_CLASSES_ROOT, className + "\\shell\\", Text("open"));
    result = RtWriteRegistryValue(HKEY_CLASSES_ROOT, className + "\\shell\\open\\command\\", commandText);
    return result ? 1 : 0;
}

}  // namespace tavrel
