// The formats of the HEIF translator, in the order its format lists give them.
#pragma once

#include <TranslatorFormats.h>

inline constexpr translation_format kHEIFFormats[] = {
    {B_HEIF_FORMAT, B_TRANSLATOR_BITMAP, 0.7f, 0.7f, "image/heic", "HEIF image"},
    {B_TRANSLATOR_BITMAP, B_TRANSLATOR_BITMAP, 0.4f, 0.6f, "image/x-be-bitmap", "Be Bitmap Format"},
};
