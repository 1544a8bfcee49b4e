// Steps that several picture readers share.
#pragma once

#include <TranslationDefs.h>

#include <memory>

class BPositionIO;

namespace BPrivate {

// The rest of the source, from its position on, when it is no larger than a picture at the
// pixel limit could be; NULL when it is larger or cannot be read. The buffer has one spare
// byte past the end.
std::unique_ptr<uint8[]> read_rest_of_source(BPositionIO* source, size_t* outSize);

// Fills the type, group, quality, capability, name and MIME type of outInfo from format.
void set_translator_info(const translation_format& format, translator_info* outInfo);

} // namespace BPrivate
