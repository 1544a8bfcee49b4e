// The formats of the JPEG XL translator, in the order its format lists give them.
#pragma once

#include <TranslatorFormats.h>

inline constexpr translation_format kJXLFormats[] = {
    {B_JXL_FORMAT, B_TRANSLATOR_BITMAP, 0.7f, 0.7f, "image/jxl", "JPEG XL image"},
    {B_TRANSLATOR_BITMAP, B_TRANSLATOR_BITMAP, 0.4f, 0.6f, "image/x-be-bitmap", "Be Bitmap Format"},
};
