// The TIFF translator add-on: reads TIFF into the native bitmap format and writes it back.

#include "TIFFFormats.h"
#include "TIFFReader.h"
#include "TIFFSettings.h"
#include "TIFFView.h"
#include "TIFFWriter.h"

#include <TranslatorGlue.h>

namespace {

// Gathers the functions, settings and view that MakeTranslatorModule needs at compile time, so the
// names here must stay the ones the template looks up.
struct Format {
	static constexpr uint32 kType = B_TIFF_FORMAT;
	static constexpr const translation_format* kBits = &kTIFFFormats[1];
	static constexpr auto Identify = tiff_identify;
	static constexpr auto Read = tiff_read;
	static constexpr auto Write = tiff_write;
	static constexpr auto Settings = tiff_settings;
	typedef TIFFView View;
};

// The same two-entry table serves as input and output list; both counts must follow its length.
const translator_module kModule = MakeTranslatorModule<Format>(
    "TIFF images", "Reads and writes TIFF pictures (libtiff).", B_TRANSLATION_MAKE_VERSION(1, 0, 0),
    kTIFFFormats, 2, kTIFFFormats, 2);

} // namespace

const translator_module* quernix_translator(uint32 abiVersion)
{
	// Another ABI version gets NULL instead of a module it might misread.
	return abiVersion == B_TRANSLATOR_ABI_VERSION ? &kModule : NULL;
}
