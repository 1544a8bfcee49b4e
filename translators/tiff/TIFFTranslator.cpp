// The TIFF translator add-on: reads TIFF into the native bitmap format and writes it back.

#include "TIFFFormats.h"
#include "TIFFReader.h"
#include "TIFFSettings.h"
#include "TIFFView.h"
#include "TIFFWriter.h"

#include <BitsReader.h>
#include <TranslatorAddOn.h>

#include <new>

namespace {

status_t identify(BPositionIO* source, const translation_format*, BMessage*,
                  translator_info* outInfo, uint32 outType)
{
	if (BitsReader::Identify(source, kTIFFFormats[1], outInfo) == B_OK)
		return outType == 0 || outType == B_TIFF_FORMAT ? B_OK : B_NO_TRANSLATOR;
	if (outType != 0 && outType != B_TRANSLATOR_BITMAP)
		return B_NO_TRANSLATOR;
	return tiff_identify(source, outInfo);
}

status_t translate(BPositionIO* source, const translator_info* info, BMessage* ioExtension,
                   uint32 outType, BPositionIO* destination)
{
	if (info->type == B_TRANSLATOR_BITMAP) {
		if (outType != 0 && outType != B_TIFF_FORMAT)
			return B_NO_TRANSLATOR;
		return tiff_write(source, ioExtension, destination);
	}
	if (info->type == B_TIFF_FORMAT) {
		if (outType != 0 && outType != B_TRANSLATOR_BITMAP)
			return B_NO_TRANSLATOR;
		return tiff_read(source, destination);
	}
	return B_NO_TRANSLATOR;
}

status_t makeConfig(BMessage*, BView** outView, BRect* outExtent)
{
	TIFFView* view = new (std::nothrow) TIFFView(*outExtent);
	if (view == NULL)
		return B_NO_MEMORY;
	*outView = view;
	*outExtent = view->Bounds();
	return B_OK;
}

status_t getConfigMessage(BMessage* ioExtension)
{
	return tiff_settings().AddTo(ioExtension);
}

const translator_module kModule = {
    B_TRANSLATOR_ABI_VERSION,
    "TIFF images",
    "Reads and writes TIFF pictures (libtiff).",
    B_TRANSLATION_MAKE_VERSION(1, 0, 0),
    kTIFFFormats,
    2,
    kTIFFFormats,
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
