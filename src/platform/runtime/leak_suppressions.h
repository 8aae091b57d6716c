#pragma once
// Memory that system libraries (fontconfig, X11, SDL, D-Bus) keep until the process
// ends is no leak of ours. A sanitizer build reports it unless told so; the text
// below is LeakSanitizer's suppression list, which it asks the program for. The
// libraries are named by their shared objects and, where they are linked into the
// executable from their archives, by their functions' prefixes.

#if defined(__SANITIZE_ADDRESS__)
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libfontconfig\n"
           "leak:libX11\n"
           "leak:libSDL2\n"
           "leak:libdbus\n"
           "leak:^Fc\n"
           "leak:^X\n"
           "leak:^_X\n"
           "leak:^xcb_\n"
           "leak:^SDL_\n"
           "leak:^X11_\n";
}
#endif
