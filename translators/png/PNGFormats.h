// The formats of the PNG translator, in the order its format lists give them.
#pragma once

#include <TranslatorFormats.h>

inline constexpr translation_format kPNGFormats[] = {
    {B_PNG_FORMAT, B_TRANSLATOR_BITMAP, 0.8f, 0.8f, "image/png", "PNG image"},
    {B_TRANSLATOR_BITMAP, B_TRANSLATOR_BITMAP, 0.4f, 0.6f, "image/x-be-bitmap", "Be Bitmap Format"},
};
