// The HEIF translator add-on: reads HEIF (HEIC) into the native bitmap format and writes it back.

#include "HEIFFormats.h"
#include "HEIFReader.h"
#include "HEIFSettings.h"
#include "HEIFView.h"
#include "HEIFWriter.h"

#include <TranslatorGlue.h>

namespace {

// Gathers the compile-time pieces MakeTranslatorModule needs to build kModule below.
struct Format {
	static constexpr uint32 kType = B_HEIF_FORMAT;
	// Points at the list's second entry, so reordering kHEIFFormats would change what this stands
	// for.
	static constexpr const translation_format* kBits = &kHEIFFormats[1];
	static constexpr auto Identify = heif_identify;
	static constexpr auto Read = heif_read;
	static constexpr auto Write = heif_write;
	static constexpr auto Settings = heif_settings;
	typedef HEIFView View;
};

// The 2 beside each use of the array is written by hand and has to follow its length.
const translator_module kModule = MakeTranslatorModule<Format>(
    "HEIF images", "Reads and writes HEIF and HEIC pictures (libheif).",
    B_TRANSLATION_MAKE_VERSION(1, 0, 0), kHEIFFormats, 2, kHEIFFormats, 2);

} // namespace

const translator_module* quernix_translator(uint32 abiVersion)
{
	// A host with another ABI version gets NULL, not a module whose layout it may not share.
	return abiVersion == B_TRANSLATOR_ABI_VERSION ? &kModule : NULL;
}
