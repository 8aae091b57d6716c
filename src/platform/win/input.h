#pragma once
// What a display driver reports to the window manager: one call per native event,
// on the user-interface thread (from inside DisplayDriver::PumpEvents). The window
// manager decides what each means (which window gets the mouse, what a close
// request does); drivers never send messages themselves.
//
// Coordinates are in the top-level window's client area unless said otherwise.

#include <string>
#include <vector>

#include "platform/win/types.h"

namespace tavrel {

void ReportPointerMoved(HWND topLevel, int clientX, int clientY);
void ReportLeftButton(HWND topLevel, int clientX, int clientY, bool down);
// The user asked to close the window (the frame's close button).
void ReportCloseRequest(HWND topLevel);
// The window manager moved the window: the client area's top-left on the screen.
void ReportMoved(HWND topLevel, int clientScreenX, int clientScreenY);
// The window manager resized the client area.
void ReportResized(HWND topLevel, int clientWidth, int clientHeight);
void ReportMinimized(HWND topLevel);
void ReportMaximized(HWND topLevel);
void ReportRestored(HWND topLevel);
// The native window lost its pixels: present the canvas again.
void ReportExposed(HWND topLevel);
// A key went down in the window that has the keyboard (a virtual key, VK_*).
void ReportKeyDown(HWND topLevel, int virtualKey);
// One drop of files: the names, in order, as native UTF-8 paths.
void ReportFilesDropped(HWND topLevel, const std::vector<std::string>& utf8Paths);

}  // namespace tavrel
