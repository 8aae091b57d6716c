#pragma once
// The program's modal boxes, the message box and the error box that the run time
// shows its faults in: no owner, task-modal (the thread's other windows take no
// input while one is open), centred on the screen, with the kit's push button as
// their OK button; the call returns when the user has closed the box (its OK
// button, its close button, or Enter, Space or Escape).

#include "platform/text/text.h"
#include "platform/win/types.h"

namespace tavrel {

// "信息：", the caption of every message box.
inline constexpr char kMessageBoxCaption[] = "\xD0\xC5\xCF\xA2\xA3\xBA";
// "确定", the OK button.
inline constexpr char kOkButtonCaption[] = "\xC8\xB7\xB6\xA8";
// "运行时错误", the caption of the error box.
inline constexpr char kErrorBoxCaption[] = "\xD4\xCB\xD0\xD0\xCA\xB1\xB4\xED\xCE\xF3";

inline constexpr int MB_OK = 0;
inline constexpr int IDOK = 1;

// The message box: caption "信息：", the text, an OK button. Gives IDOK.
int RtMessageBox(const Text& text, int style = MB_OK);

// The run time's error box for its own faults (main hands it to RtSetFaultBox).
void ShowErrorBox(const Text& text);

// The OK button of an open box (tests press it), or nullptr.
HWND MessageBoxOkButton(HWND box);
// The text an open box shows, as UTF-8 lines joined by "\n" (tests read it); empty for no box.
std::string MessageBoxText(HWND box);

}  // namespace tavrel
