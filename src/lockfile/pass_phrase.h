#pragma once
// The pass phrase from which the key of every locked file is folded.
//
// It is a setting: the line pass_phrase=... of a UTF-8 settings file, by default
// tavrel.settings beside the executable, or the file that the environment variable
// TAVREL_SETTINGS names. Every copy of the program ships the same phrase, so each
// opens the files of the others. The phrase is never shown or logged; the reasons
// below never contain it.

#include <string>
#include <string_view>

#include "platform/text/text.h"

namespace tavrel {

// The pass phrase in the program's code page, read once; the empty text when the
// setting is missing or unusable (locking and unlocking then give nothing).
const Text& PassPhrase();

// Why the pass phrase cannot be used, as program text for the error box; the
// empty text when it can. Start-up reports a non-empty reason as a fault.
Text PassPhraseProblem();

// What a settings file gives: the phrase, or the reason there is none.
struct PassPhraseSetting {
    Text phrase;   // program code page; empty when problem is set
    Text problem;  // program text; empty when the phrase is usable
};

// The settings file's native path: TAVREL_SETTINGS when set and not empty, else
// tavrel.settings in the executable's folder.
std::string SettingsFilePath();

// Reads the pass phrase from the settings file at the native path.
PassPhraseSetting ReadPassPhraseSetting(const std::string& settingsPath);

// The pass phrase from the text of a settings file. Lines are name=value, with
// blanks around name and value ignored; empty lines and lines beginning with "#"
// are comments; unknown names are ignored. pass_phrase must appear exactly once,
// with a non-empty value of valid UTF-8 without zero bytes. settingsName only
// names the file in the reason.
PassPhraseSetting ParsePassPhraseSetting(std::string_view settingsText, std::string_view settingsName);

}  // namespace tavrel
