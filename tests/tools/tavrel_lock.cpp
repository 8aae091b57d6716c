// Locks a file the way tavrel does, for the end-to-end tests, which need locked
// pictures and have no other way to make them: tavrel_lock <input> <output>.
// The pass phrase comes from tavrel.settings beside this program or TAVREL_SETTINGS.
// Exit code 0 when the locked file was written, 1 otherwise.

#include <cstdio>

#include "lockfile/locked_data.h"
#include "lockfile/pass_phrase.h"
#include "platform/files/files.h"
#include "platform/text/codepage.h"

int main(int argc, char** argv) {
    using namespace tavrel;
    if (argc != 3) {
        std::fputs("usage: tavrel_lock <input> <output>\n", stderr);
        return 1;
    }
    const ByteBuffer data = RtReadFile(AnsiFromSystemName(argv[1]));
    const ByteBuffer locked = RtEncryptData(data, PassPhrase(), kLockedDataSelector);
    if (locked.empty() || !RtWriteFile(AnsiFromSystemName(argv[2]), locked)) {
        std::fputs("tavrel_lock: nothing locked (unreadable or empty input, or no pass phrase)\n", stderr);
        return 1;
    }
    return 0;
}
