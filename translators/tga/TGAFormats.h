// The formats of the TGA translator, in the order its format lists give them, and the layout of
// a TGA file's header.
#pragma once

#include <TranslatorFormats.h>

inline constexpr translation_format kTGAFormats[] = {
    {B_TGA_FORMAT, B_TRANSLATOR_BITMAP, 0.7f, 0.6f, "image/x-targa", "TGA image"},
    {B_TRANSLATOR_BITMAP, B_TRANSLATOR_BITMAP, 0.4f, 0.6f, "image/x-be-bitmap", "Be Bitmap Format"},
};

enum {
	kTGAHeaderSize = 18,
	kTGAColorMapped = 1,
	kTGATrueColor = 2,
	kTGAGray = 3,
	kTGARLEFlag = 8,        // added to the three types above
	kTGARightToLeft = 0x10, // descriptor bits
	kTGATopToBottom = 0x20,
};
