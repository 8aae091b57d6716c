// Unlocking and command-line splitting take any bytes: neither may read out of
// bounds, and an accepted unlock always has a length inside the window.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "lockfile/locked_data.h"
#include "platform/runtime/command_line.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace tavrel;
    const ByteBuffer input(data, data + size);
    const ByteBuffer plain = RtDecryptData(input, "fuzz", 1);
    if (!plain.empty() && (plain.size() + 4 > size || size >= plain.size() + 12)) std::abort();
    if (!plain.empty() && RtEncryptData(plain, "fuzz", 1).size() != size) std::abort();

    const std::string_view line(reinterpret_cast<const char*>(data), size);
    const ArgumentList arguments = SplitCommandLine(line);
    if (SplitCommandLine(JoinCommandLine("prog", arguments)).size() != arguments.size()) std::abort();
    return 0;
}
