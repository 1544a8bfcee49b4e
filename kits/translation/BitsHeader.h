// The header of the native bitmap format on a stream, and the checks every reader of it makes.
#pragma once

#include <TranslatorFormats.h>

namespace BPrivate {

// The header in its stream form (every field big-endian).
void write_bits_header(const TranslatorBitmap& header,
                       uint8 bytes[B_TRANSLATOR_BITMAP_HEADER_SIZE]);

// Decodes and checks a header: the magic, whole-number bounds starting at (0, 0) or anywhere
// else, a colour space the kit can convert, rows long enough for the width, a data size that
// holds every row, and a picture within the pixel limit. B_OK, B_NO_TRANSLATOR when the magic
// is wrong, B_ILLEGAL_DATA for anything else.
status_t read_bits_header(const uint8 bytes[B_TRANSLATOR_BITMAP_HEADER_SIZE],
                          TranslatorBitmap* header);

// The picture's width and height from checked bounds.
int32 bits_width(const TranslatorBitmap& header);
int32 bits_height(const TranslatorBitmap& header);

// A header for a width × height picture in space, rows padded as BBitmap pads them.
TranslatorBitmap make_bits_header(int32 width, int32 height, color_space space);

} // namespace BPrivate
