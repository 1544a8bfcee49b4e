// The desktop's file-name patterns for types: shared-mime-info's globs2 files of the data folders
// ($XDG_DATA_HOME, then $XDG_DATA_DIRS), read once per process. A type a folder marks
// "__NOGLOBS__" keeps none of the patterns the less important folders give it.
#pragma once

#include <string>

namespace BPrivate::Storage {

// The type the patterns give a file name (a leaf or a whole path); empty when no pattern matches
// or when the best matches name different types (".ts" is both a video and a translation file).
std::string TypeForGlobs(const char* name);

} // namespace BPrivate::Storage
