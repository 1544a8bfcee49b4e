// The formats of the AVIF translator, in the order its format lists give them.
#pragma once

#include <TranslatorFormats.h>

inline constexpr translation_format kAVIFFormats[] = {
    {B_AVIF_FORMAT, B_TRANSLATOR_BITMAP, 0.7f, 0.7f, "image/avif", "AVIF image"},
    {B_TRANSLATOR_BITMAP, B_TRANSLATOR_BITMAP, 0.4f, 0.6f, "image/x-be-bitmap", "Be Bitmap Format"},
};
