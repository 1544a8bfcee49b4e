// The GIF translator add-on: reads GIF into the native bitmap format and writes it back.

#include "GIFFormats.h"
#include "GIFReader.h"
#include "GIFSettings.h"
#include "GIFView.h"
#include "GIFWriter.h"

#include <TranslatorGlue.h>

namespace {

// Gathers the translator's functions, settings and view as compile-time members for
// MakeTranslatorModule.
struct Format {
	static constexpr uint32 kType = B_GIF_FORMAT;
	// Points at the second entry of the format list, so the order in GIFFormats.h matters here.
	static constexpr const translation_format* kBits = &kGIFFormats[1];
	static constexpr auto Identify = gif_identify;
	static constexpr auto Read = gif_read;
	static constexpr auto Write = gif_write;
	static constexpr auto Settings = gif_settings;
	typedef GIFView View;
};

// The same two formats are passed for both lists, since each can be read and written.
const translator_module kModule = MakeTranslatorModule<Format>(
    "GIF images", "Reads and writes GIF pictures (giflib and libimagequant).",
    B_TRANSLATION_MAKE_VERSION(1, 0, 0), kGIFFormats, 2, kGIFFormats, 2);

} // namespace

// A caller built for another ABI version gets NULL instead of a module.
const translator_module* quernix_translator(uint32 abiVersion)
{
	return abiVersion == B_TRANSLATOR_ABI_VERSION ? &kModule : NULL;
}
