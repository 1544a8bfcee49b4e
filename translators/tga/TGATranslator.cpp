// The TGA translator add-on: reads TGA into the native bitmap format and writes it back.

#include "TGAFormats.h"
#include "TGAReader.h"
#include "TGASettings.h"
#include "TGAView.h"
#include "TGAWriter.h"

#include <TranslatorGlue.h>

namespace {

// Gathers the TGA functions, settings and view as compile-time members for MakeTranslatorModule.
// kBits points at the second entry of kTGAFormats, so reordering that table would break it.
struct Format {
	static constexpr uint32 kType = B_TGA_FORMAT;
	static constexpr const translation_format* kBits = &kTGAFormats[1];
	static constexpr auto Identify = tga_identify;
	static constexpr auto Read = tga_read;
	static constexpr auto Write = tga_write;
	static constexpr auto Settings = tga_settings;
	typedef TGAView View;
};

const translator_module kModule = MakeTranslatorModule<Format>(
    "TGA images", "Reads and writes Truevision TGA pictures.", B_TRANSLATION_MAKE_VERSION(1, 0, 0),
    kTGAFormats, 2, kTGAFormats, 2);

} // namespace

// A caller built for another ABI version gets NULL, not a module whose layout it might misread.
const translator_module* quernix_translator(uint32 abiVersion)
{
	return abiVersion == B_TRANSLATOR_ABI_VERSION ? &kModule : NULL;
}
