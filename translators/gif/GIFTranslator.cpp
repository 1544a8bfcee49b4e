// The GIF translator add-on: reads GIF into the native bitmap format and writes it back.

#include "GIFFormats.h"
#include "GIFReader.h"
#include "GIFSettings.h"
#include "GIFView.h"
#include "GIFWriter.h"

#include <BitsReader.h>
#include <TranslatorAddOn.h>

#include <new>

namespace {

status_t identify(BPositionIO* source, const translation_format*, BMessage*,
                  translator_info* outInfo, uint32 outType)
{
	if (BitsReader::Identify(source, kGIFFormats[1], outInfo) == B_OK)
		return outType == 0 || outType == B_GIF_FORMAT ? B_OK : B_NO_TRANSLATOR;
	if (outType != 0 && outType != B_TRANSLATOR_BITMAP)
		return B_NO_TRANSLATOR;
	return gif_identify(source, outInfo);
}

status_t translate(BPositionIO* source, const translator_info* info, BMessage* ioExtension,
                   uint32 outType, BPositionIO* destination)
{
	if (info->type == B_TRANSLATOR_BITMAP) {
		if (outType != 0 && outType != B_GIF_FORMAT)
			return B_NO_TRANSLATOR;
		return gif_write(source, ioExtension, destination);
	}
	if (info->type == B_GIF_FORMAT) {
		if (outType != 0 && outType != B_TRANSLATOR_BITMAP)
			return B_NO_TRANSLATOR;
		return gif_read(source, destination);
	}
	return B_NO_TRANSLATOR;
}

status_t makeConfig(BMessage*, BView** outView, BRect* outExtent)
{
	GIFView* view = new (std::nothrow) GIFView(*outExtent);
	if (view == NULL)
		return B_NO_MEMORY;
	*outView = view;
	*outExtent = view->Bounds();
	return B_OK;
}

status_t getConfigMessage(BMessage* ioExtension)
{
	return gif_settings().AddTo(ioExtension);
}

const translator_module kModule = {
    B_TRANSLATOR_ABI_VERSION,
    "GIF images",
    "Reads and writes GIF pictures (giflib and libimagequant).",
    B_TRANSLATION_MAKE_VERSION(1, 0, 0),
    kGIFFormats,
    2,
    kGIFFormats,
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
