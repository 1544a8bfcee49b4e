// The PPM translator add-on: reads the portable anymap family into the native bitmap format
// and writes it back.

#include "PPMFormats.h"
#include "PPMReader.h"
#include "PPMSettings.h"
#include "PPMView.h"
#include "PPMWriter.h"

#include <BitsReader.h>
#include <TranslatorAddOn.h>

#include <new>

namespace {

const translation_format& kBitsFormat = kPPMInputFormats[4];

status_t identify(BPositionIO* source, const translation_format*, BMessage*,
                  translator_info* outInfo, uint32 outType)
{
	if (BitsReader::Identify(source, kBitsFormat, outInfo) == B_OK)
		return outType == 0 || outType == B_PPM_FORMAT ? B_OK : B_NO_TRANSLATOR;
	if (outType != 0 && outType != B_TRANSLATOR_BITMAP)
		return B_NO_TRANSLATOR;
	return ppm_identify(source, outInfo);
}

status_t translate(BPositionIO* source, const translator_info* info, BMessage* ioExtension,
                   uint32 outType, BPositionIO* destination)
{
	if (info->type == B_TRANSLATOR_BITMAP) {
		if (outType != 0 && outType != B_PPM_FORMAT)
			return B_NO_TRANSLATOR;
		return ppm_write(source, ioExtension, destination);
	}
	if (info->type == B_PPM_FORMAT) {
		if (outType != 0 && outType != B_TRANSLATOR_BITMAP)
			return B_NO_TRANSLATOR;
		return ppm_read(source, destination);
	}
	return B_NO_TRANSLATOR;
}

status_t makeConfig(BMessage*, BView** outView, BRect* outExtent)
{
	PPMView* view = new (std::nothrow) PPMView(*outExtent);
	if (view == NULL)
		return B_NO_MEMORY;
	*outView = view;
	*outExtent = view->Bounds();
	return B_OK;
}

status_t getConfigMessage(BMessage* ioExtension)
{
	return ppm_settings().AddTo(ioExtension);
}

const translator_module kModule = {
    B_TRANSLATOR_ABI_VERSION,
    "PPM images",
    "Reads PBM, PGM and PPM pictures, plain and raw; writes any of them.",
    B_TRANSLATION_MAKE_VERSION(1, 0, 0),
    kPPMInputFormats,
    5,
    kPPMOutputFormats,
    2,
    identify,
    translate,
    makeConfig,
    getConfigMessage,
};

} // namespace

const translator_module* quernix_translator(uint32 abiVersion)
{
	return abiVersion == B_TRANSLATOR_ABI_VERSION ? &kModule : NULL;
}
