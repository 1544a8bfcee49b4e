// Steps that several picture readers share.
#pragma once

#include <TranslationDefs.h>

#include <memory>
#include <string>
#include <vector>

class BPositionIO;

namespace BPrivate {

// The rest of the source, from its position on, when it is no larger than a picture at the
// pixel limit could be; NULL when it is larger or cannot be read. The buffer has one spare
// byte past the end.
std::unique_ptr<uint8[]> read_rest_of_source(BPositionIO* source, size_t* outSize);

// The brands of the file type box ("ftyp") that ISO media files (AVIF, HEIF) start with: the
// major brand and the compatible ones that its first 64 bytes hold, four characters each. Empty
// when the source does not start with such a box; a read error is returned as it is.
status_t read_file_type_brands(BPositionIO* source, std::vector<std::string>* brands);

// Fills the type, group, quality, capability, name and MIME type of outInfo from format.
void set_translator_info(const translation_format& format, translator_info* outInfo);

} // namespace BPrivate
