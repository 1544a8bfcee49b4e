// The formats of the GIF translator, in the order its format lists give them.
#pragma once

#include <TranslatorFormats.h>

inline constexpr translation_format kGIFFormats[] = {
    {B_GIF_FORMAT, B_TRANSLATOR_BITMAP, 0.6f, 0.6f, "image/gif", "GIF image"},
    {B_TRANSLATOR_BITMAP, B_TRANSLATOR_BITMAP, 0.4f, 0.6f, "image/x-be-bitmap", "Be Bitmap Format"},
};
