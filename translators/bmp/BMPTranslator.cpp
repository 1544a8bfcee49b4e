// The BMP translator add-on: reads BMP into the native bitmap format and writes it back.

#include "BMPFormats.h"
#include "BMPReader.h"
#include "BMPSettings.h"
#include "BMPView.h"
#include "BMPWriter.h"

#include <TranslatorGlue.h>

namespace {

// Gathers the BMP functions, settings and view under the names that the MakeTranslatorModule
// template is given.
struct Format {
	static constexpr uint32 kType = B_BMP_FORMAT;
	// Points at the native bitmap entry, which must therefore stay second in kBMPFormats.
	static constexpr const translation_format* kBits = &kBMPFormats[1];
	static constexpr auto Identify = bmp_identify;
	static constexpr auto Read = bmp_read;
	static constexpr auto Write = bmp_write;
	static constexpr auto Settings = bmp_settings;
	typedef BMPView View;
};

// Both lists are the same two formats; the 2 is the list's length and has to follow any change to
// it.
const translator_module kModule = MakeTranslatorModule<Format>(
    "BMP images", "Reads and writes Windows and OS/2 BMP pictures.",
    B_TRANSLATION_MAKE_VERSION(1, 0, 0), kBMPFormats, 2, kBMPFormats, 2);

} // namespace

// The module is handed out only to a caller with the same ABI version.
const translator_module* quernix_translator(uint32 abiVersion)
{
	return abiVersion == B_TRANSLATOR_ABI_VERSION ? &kModule : NULL;
}
