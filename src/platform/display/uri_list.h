#pragma once
// Dropped text that lists files (a text/uri-list or plain lines of paths).

#include <string>
#include <string_view>
#include <vector>

namespace tavrel {

// Local paths named by the lines: "file:" URIs of this machine (no host,
// "localhost" or hostName) percent-decoded to the name's bytes, and absolute paths
// as they are. Comment lines ("#"), empty lines, other URIs, relative names and a
// URI that decodes to a zero byte are skipped.
std::vector<std::string> PathsFromUriList(std::string_view text, std::string_view hostName);

}  // namespace tavrel
