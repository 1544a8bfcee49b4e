// The formats of the JPEG 2000 translator, in the order its format lists give them. Both the
// JP2 file format and bare codestreams (.j2k, .j2c) are read as 'JP2 '.
#pragma once

#include <TranslatorFormats.h>

inline constexpr translation_format kJP2Formats[] = {
    {B_JPEG2000_FORMAT, B_TRANSLATOR_BITMAP, 0.6f, 0.7f, "image/jp2", "JPEG 2000 image"},
    {B_TRANSLATOR_BITMAP, B_TRANSLATOR_BITMAP, 0.4f, 0.6f, "image/x-be-bitmap", "Be Bitmap Format"},
};
