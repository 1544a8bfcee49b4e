// The formats of the WebP translator, in the order its format lists give them.
#pragma once

#include <TranslatorFormats.h>

inline constexpr translation_format kWebPFormats[] = {
    {B_WEBP_FORMAT, B_TRANSLATOR_BITMAP, 0.7f, 0.7f, "image/webp", "WebP image"},
    {B_TRANSLATOR_BITMAP, B_TRANSLATOR_BITMAP, 0.4f, 0.6f, "image/x-be-bitmap", "Be Bitmap Format"},
};
