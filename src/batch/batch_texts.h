#pragma once
// The batch window's texts, code page 936.

namespace tavrel::batch_text {

// "加密模式": the mode button's caption that selects locking; any other unlocks.
inline constexpr char kLockModeCaption[] = "\xBC\xD3\xC3\xDC\xC4\xA3\xCA\xBD";
// "解密模式": the caption the mode button gets when it leaves the lock mode.
inline constexpr char kUnlockModeCaption[] = "\xBD\xE2\xC3\xDC\xC4\xA3\xCA\xBD";
// "执行中：": the status label's text before the path of the file being handled.
inline constexpr char kRunningPrefix[] = "\xD6\xB4\xD0\xD0\xD6\xD0\xA3\xBA";

// Output paths, after the desktop folder.
inline constexpr char kLockFolder[] = "\\tavr";
inline constexpr char kLockFolderSlash[] = "\\tavr\\";  // before the base name
inline constexpr char kLockedExtension[] = ".tavrel";
inline constexpr char kSeparator[] = "\\";
inline constexpr char kUnlockedExtension[] = ".png";

}  // namespace tavrel::batch_text
