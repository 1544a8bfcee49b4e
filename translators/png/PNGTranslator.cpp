// The PNG translator add-on: reads PNG into the native bitmap format and writes it back.

#include "PNGFormats.h"
#include "PNGReader.h"
#include "PNGSettings.h"
#include "PNGView.h"
#include "PNGWriter.h"

#include <TranslatorGlue.h>

namespace {

// The compile-time description from which MakeTranslatorModule builds the module: the identify,
// read and write functions, the settings and the view class.
struct Format {
	static constexpr uint32 kType = B_PNG_FORMAT;
	static constexpr const translation_format* kBits = &kPNGFormats[1];
	static constexpr auto Identify = png_identify;
	static constexpr auto Read = png_read;
	static constexpr auto Write = png_write;
	static constexpr auto Settings = png_settings;
	typedef PNGView View;
};

// The same two-row format list serves for both input and output.
const translator_module kModule = MakeTranslatorModule<Format>(
    "PNG images", "Reads and writes PNG pictures (libpng).", B_TRANSLATION_MAKE_VERSION(1, 0, 0),
    kPNGFormats, 2, kPNGFormats, 2);

} // namespace

// A host built for another ABI version gets NULL instead of the module.
const translator_module* quernix_translator(uint32 abiVersion)
{
	return abiVersion == B_TRANSLATOR_ABI_VERSION ? &kModule : NULL;
}
