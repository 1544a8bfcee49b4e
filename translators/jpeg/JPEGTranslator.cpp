// The JPEG translator add-on: reads JPEG into the native bitmap format and writes it back.

#include "JPEGFormats.h"
#include "JPEGReader.h"
#include "JPEGSettings.h"
#include "JPEGView.h"
#include "JPEGWriter.h"

#include <TranslatorGlue.h>

namespace {

// What the translator glue is given for this format, all at compile time. kBits must point to the
// bitmap's row of kJPEGFormats, so reordering that table means changing the index.
struct Format {
	static constexpr uint32 kType = B_JPEG_FORMAT;
	static constexpr const translation_format* kBits = &kJPEGFormats[1];
	static constexpr auto Identify = jpeg_identify;
	static constexpr auto Read = jpeg_read;
	static constexpr auto Write = jpeg_write;
	static constexpr auto Settings = jpeg_settings;
	typedef JPEGView View;
};

// The same two formats serve as inputs and as outputs, and each 2 is the length of the table
// before it.
const translator_module kModule = MakeTranslatorModule<Format>(
    "JPEG images", "Reads and writes JPEG pictures (libjpeg-turbo).",
    B_TRANSLATION_MAKE_VERSION(1, 0, 0), kJPEGFormats, 2, kJPEGFormats, 2);

} // namespace

// A host built for another ABI version gets NULL instead of a module whose layout it might
// misread.
const translator_module* quernix_translator(uint32 abiVersion)
{
	return abiVersion == B_TRANSLATOR_ABI_VERSION ? &kModule : NULL;
}
