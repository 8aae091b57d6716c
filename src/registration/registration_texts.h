#pragma once
// The registration's texts, code page 936.

namespace tavrel::registration_text {

// After the run directory.
inline constexpr char kDataFolder[] = "\\Tavrel";
inline constexpr char kMarkerFile[] = "\\Tavrel\\losk.gb";

inline constexpr char kFilePattern[] = "*.tavrel";
// "已关联格式：*.tavrel"
inline constexpr char kRegistered[] = "\xD2\xD1\xB9\xD8\xC1\xAA\xB8\xF1\xCA\xBD\xA3\xBA*.tavrel";
// "格式关联失败！"
inline constexpr char kRegistrationFailed[] = "\xB8\xF1\xCA\xBD\xB9\xD8\xC1\xAA\xCA\xA7\xB0\xDC\xA3\xA1";

}  // namespace tavrel::registration_text
