// Picture and video types told by their first bytes, without libmagic: a table of the signatures
// of every format a translator reads and of the video containers the media kit reads.
#pragma once

#include <SupportDefs.h>

#include <string>

namespace BPrivate::Storage {

// How many leading bytes the signatures look at.
const size_t kSignatureLength = 4096;

// The type the signature of data names, as libmagic names it; empty when no signature matches
// or the match alone cannot tell the type (then libmagic decides).
std::string TypeForSignature(const void* data, size_t length);

} // namespace BPrivate::Storage
