// The JPEG XL translator add-on: reads JPEG XL into the native bitmap format and writes it back.

#include "JXLFormats.h"
#include "JXLReader.h"
#include "JXLSettings.h"
#include "JXLView.h"
#include "JXLWriter.h"

#include <TranslatorGlue.h>

namespace {

struct Format {
	static constexpr uint32 kType = B_JXL_FORMAT;
	static constexpr const translation_format* kBits = &kJXLFormats[1];
	static constexpr auto Identify = jxl_identify;
	static constexpr auto Read = jxl_read;
	static constexpr auto Write = jxl_write;
	static constexpr auto Settings = jxl_settings;
	typedef JXLView View;
};

const translator_module kModule = MakeTranslatorModule<Format>(
    "JPEG XL images", "Reads and writes JPEG XL pictures (libjxl).",
    B_TRANSLATION_MAKE_VERSION(1, 0, 0), kJXLFormats, 2, kJXLFormats, 2);

} // namespace

const translator_module* quernix_translator(uint32 abiVersion)
{
	return abiVersion == B_TRANSLATOR_ABI_VERSION ? &kModule : NULL;
}
