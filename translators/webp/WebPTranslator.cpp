// The WebP translator add-on: reads WebP into the native bitmap format and writes it back.

#include "WebPFormats.h"
#include "WebPReader.h"
#include "WebPSettings.h"
#include "WebPView.h"
#include "WebPWriter.h"

#include <TranslatorGlue.h>

namespace {

// Gathers the functions, settings and view that MakeTranslatorModule needs at compile time. kBits
// is the native bitmap's entry, so it depends on the order in kWebPFormats.
struct Format {
	static constexpr uint32 kType = B_WEBP_FORMAT;
	static constexpr const translation_format* kBits = &kWebPFormats[1];
	static constexpr auto Identify = webp_identify;
	static constexpr auto Read = webp_read;
	static constexpr auto Write = webp_write;
	static constexpr auto Settings = webp_settings;
	typedef WebPView View;
};

// One table serves as input and output list; both counts must follow its length.
const translator_module kModule = MakeTranslatorModule<Format>(
    "WebP images", "Reads and writes WebP pictures (libwebp).", B_TRANSLATION_MAKE_VERSION(1, 0, 0),
    kWebPFormats, 2, kWebPFormats, 2);

} // namespace

const translator_module* quernix_translator(uint32 abiVersion)
{
	// Another ABI version gets NULL instead of a module it might misread.
	return abiVersion == B_TRANSLATOR_ABI_VERSION ? &kModule : NULL;
}
