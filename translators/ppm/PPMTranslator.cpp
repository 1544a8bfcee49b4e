// The PPM translator add-on: reads the portable anymap family into the native bitmap format
// and writes it back.

#include "PPMFormats.h"
#include "PPMReader.h"
#include "PPMSettings.h"
#include "PPMView.h"
#include "PPMWriter.h"

#include <TranslatorGlue.h>

namespace {

struct Format {
	static constexpr uint32 kType = B_PPM_FORMAT;
	static constexpr const translation_format* kBits = &kPPMInputFormats[4];
	static constexpr auto Identify = ppm_identify;
	static constexpr auto Read = ppm_read;
	static constexpr auto Write = ppm_write;
	static constexpr auto Settings = ppm_settings;
	typedef PPMView View;
};

const translator_module kModule = MakeTranslatorModule<Format>(
    "PPM images", "Reads PBM, PGM and PPM pictures, plain and raw; writes any of them.",
    B_TRANSLATION_MAKE_VERSION(1, 0, 0), kPPMInputFormats, 5, kPPMOutputFormats, 2);

} // namespace

const translator_module* quernix_translator(uint32 abiVersion)
{
	return abiVersion == B_TRANSLATOR_ABI_VERSION ? &kModule : NULL;
}
