#pragma once
// The viewer title's texts, code page 936.

namespace tavrel::viewer_text {

inline constexpr char kOpenParenthesis[] = "\x20\xA3\xA8";          //  （
inline constexpr char kTimes[] = "\xA1\xC1";                        // ×
inline constexpr char kPixelsComma[] = "\xCF\xF1\xCB\xD8\xA3\xAC";  // 像素，
inline constexpr char kMegabytesClose[] = "\x20\x4D\x42\xA3\xA9";   //  MB）

}  // namespace tavrel::viewer_text
