// The formats of the JPEG translator, in the order its format lists give them.
#pragma once

#include <TranslatorFormats.h>

inline constexpr translation_format kJPEGFormats[] = {
    {B_JPEG_FORMAT, B_TRANSLATOR_BITMAP, 0.6f, 0.8f, "image/jpeg", "JPEG image"},
    {B_TRANSLATOR_BITMAP, B_TRANSLATOR_BITMAP, 0.4f, 0.6f, "image/x-be-bitmap", "Be Bitmap Format"},
};
