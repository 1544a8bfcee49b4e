// The folder of the running program's file: where its add-ons and helpers live beside it.
#pragma once

#include <string>

namespace BPrivate {

// The folder's path with a trailing slash, or "" when the program's file cannot be found.
std::string program_folder();

} // namespace BPrivate
