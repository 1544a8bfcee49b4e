// The JPEG 2000 translator add-on: reads JPEG 2000 into the native bitmap format and back.

#include "JP2Formats.h"
#include "JP2Reader.h"
#include "JP2Settings.h"
#include "JP2View.h"
#include "JP2Writer.h"

#include <TranslatorGlue.h>

namespace {

// Gathers the compile-time pieces MakeTranslatorModule needs to build kModule below.
struct Format {
	static constexpr uint32 kType = B_JPEG2000_FORMAT;
	// The native bitmap is the second entry of kJP2Formats, so the order there matters here.
	static constexpr const translation_format* kBits = &kJP2Formats[1];
	static constexpr auto Identify = jp2_identify;
	static constexpr auto Read = jp2_read;
	static constexpr auto Write = jp2_write;
	static constexpr auto Settings = jp2_settings;
	typedef JP2View View;
};

// The 2 beside each use of the array has to follow its number of entries.
const translator_module kModule = MakeTranslatorModule<Format>(
    "JPEG 2000 images", "Reads and writes JPEG 2000 pictures and codestreams (OpenJPEG).",
    B_TRANSLATION_MAKE_VERSION(1, 0, 0), kJP2Formats, 2, kJP2Formats, 2);

} // namespace

const translator_module* quernix_translator(uint32 abiVersion)
{
	// A host with another ABI version gets NULL, not a module whose layout it may not share.
	return abiVersion == B_TRANSLATOR_ABI_VERSION ? &kModule : NULL;
}
