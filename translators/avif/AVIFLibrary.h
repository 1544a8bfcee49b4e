// libavif's functions as the AVIF translator calls them: looked up on its first read or
// write, so that a program that never reads or writes AVIF does not wait at its start for
// the dynamic loader to map them and the codec libraries they pull in.
#pragma once

#include <LibraryTable.h>

#include <avif/avif.h>

// Every function of libavif the translator calls.
#define QX_AVIF_FUNCTIONS(F)                                                                       \
	F(avifDecoderCreate)                                                                           \
	F(avifDecoderDestroy)                                                                          \
	F(avifDecoderNextImage)                                                                        \
	F(avifDecoderParse)                                                                            \
	F(avifDecoderSetIOMemory)                                                                      \
	F(avifEncoderCreate)                                                                           \
	F(avifEncoderDestroy)                                                                          \
	F(avifEncoderWrite)                                                                            \
	F(avifImageAllocatePlanes)                                                                     \
	F(avifImageCreate)                                                                             \
	F(avifImageCreateEmpty)                                                                        \
	F(avifImageDestroy)                                                                            \
	F(avifImageRGBToYUV)                                                                           \
	F(avifImageSetMetadataExif)                                                                    \
	F(avifImageSetMetadataXMP)                                                                     \
	F(avifImageSetProfileICC)                                                                      \
	F(avifImageSetViewRect)                                                                        \
	F(avifImageYUVToRGB)                                                                           \
	F(avifRGBFormatHasAlpha)                                                                       \
	F(avifRGBImageSetDefaults)                                                                     \
	F(avifRWDataFree)

class AVIFLibrary : public BPrivate::LibraryTable {
	QX_LIBRARY_TABLE(AVIFLibrary, QX_AVIF_FUNCTIONS)
};

// The table, for the translator's calls: only where Status() is B_OK.
inline const AVIFLibrary& libavif()
{
	return AVIFLibrary::Get();
}
