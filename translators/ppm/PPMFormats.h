// The formats of the PPM translator, in the order its format lists give them. One type code,
// 'PPM ', stands for the whole family; the MIME types tell its members apart.
#pragma once

#include <TranslatorFormats.h>

inline constexpr translation_format kPPMInputFormats[] = {
    {B_PPM_FORMAT, B_TRANSLATOR_BITMAP, 0.6f, 0.8f, "image/x-portable-pixmap", "PPM image"},
    {B_PPM_FORMAT, B_TRANSLATOR_BITMAP, 0.6f, 0.8f, "image/x-portable-graymap", "PGM image"},
    {B_PPM_FORMAT, B_TRANSLATOR_BITMAP, 0.6f, 0.8f, "image/x-portable-bitmap", "PBM image"},
    {B_PPM_FORMAT, B_TRANSLATOR_BITMAP, 0.6f, 0.8f, "image/x-portable-anymap", "PNM image"},
    {B_TRANSLATOR_BITMAP, B_TRANSLATOR_BITMAP, 0.4f, 0.6f, "image/x-be-bitmap", "Be Bitmap Format"},
};

inline constexpr translation_format kPPMOutputFormats[] = {
    {B_PPM_FORMAT, B_TRANSLATOR_BITMAP, 0.6f, 0.8f, "image/x-portable-pixmap", "PPM image"},
    {B_TRANSLATOR_BITMAP, B_TRANSLATOR_BITMAP, 0.4f, 0.6f, "image/x-be-bitmap", "Be Bitmap Format"},
};
