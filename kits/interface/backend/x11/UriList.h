// Reading the text/uri-list that another program's drag or selection hands over.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace BPrivate {

// The local paths of a text/uri-list: file URIs with an empty host, "localhost" or this
// machine's name, percent-decoded; comments and anything else skipped.
std::vector<std::string> ParseUriList(const char* data, size_t size, const char* hostName);

} // namespace BPrivate
