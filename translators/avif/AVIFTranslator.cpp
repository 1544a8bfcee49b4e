// The AVIF translator add-on: reads AVIF into the native bitmap format and writes it back.

#include "AVIFFormats.h"
#include "AVIFReader.h"
#include "AVIFSettings.h"
#include "AVIFView.h"
#include "AVIFWriter.h"

#include <TranslatorGlue.h>

namespace {

// Binds the translator's functions, settings and view to the names the MakeTranslatorModule
// template is given.
struct Format {
	static constexpr uint32 kType = B_AVIF_FORMAT;
	// The second entry of the format list is the native bitmap, so reordering that list would
	// break this.
	static constexpr const translation_format* kBits = &kAVIFFormats[1];
	static constexpr auto Identify = avif_identify;
	static constexpr auto Read = avif_read;
	static constexpr auto Write = avif_write;
	static constexpr auto Settings = avif_settings;
	typedef AVIFView View;
};

// The same two-entry list serves as input and output formats, as the add-on converts in both
// directions.
const translator_module kModule = MakeTranslatorModule<Format>(
    "AVIF images", "Reads and writes AVIF pictures (libavif).", B_TRANSLATION_MAKE_VERSION(1, 0, 0),
    kAVIFFormats, 2, kAVIFFormats, 2);

} // namespace

// A caller with another ABI version gets NULL rather than a table it might misread.
const translator_module* quernix_translator(uint32 abiVersion)
{
	return abiVersion == B_TRANSLATOR_ABI_VERSION ? &kModule : NULL;
}
