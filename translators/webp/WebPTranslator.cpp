// The WebP translator add-on: reads WebP into the native bitmap format and writes it back.

#include "WebPFormats.h"
#include "WebPReader.h"
#include "WebPSettings.h"
#include "WebPView.h"
#include "WebPWriter.h"

#include <BitsReader.h>
#include <TranslatorAddOn.h>

#include <new>

namespace {

status_t identify(BPositionIO* source, const translation_format*, BMessage*,
                  translator_info* outInfo, uint32 outType)
{
	if (BitsReader::Identify(source, kWebPFormats[1], outInfo) == B_OK)
		return outType == 0 || outType == B_WEBP_FORMAT ? B_OK : B_NO_TRANSLATOR;
	if (outType != 0 && outType != B_TRANSLATOR_BITMAP)
		return B_NO_TRANSLATOR;
	return webp_identify(source, outInfo);
}

status_t translate(BPositionIO* source, const translator_info* info, BMessage* ioExtension,
                   uint32 outType, BPositionIO* destination)
{
	if (info->type == B_TRANSLATOR_BITMAP) {
		if (outType != 0 && outType != B_WEBP_FORMAT)
			return B_NO_TRANSLATOR;
		return webp_write(source, ioExtension, destination);
	}
	if (info->type == B_WEBP_FORMAT) {
		if (outType != 0 && outType != B_TRANSLATOR_BITMAP)
			return B_NO_TRANSLATOR;
		return webp_read(source, destination);
	}
	return B_NO_TRANSLATOR;
}

status_t makeConfig(BMessage*, BView** outView, BRect* outExtent)
{
	WebPView* view = new (std::nothrow) WebPView(*outExtent);
	if (view == NULL)
		return B_NO_MEMORY;
	*outView = view;
	*outExtent = view->Bounds();
	return B_OK;
}

status_t getConfigMessage(BMessage* ioExtension)
{
	return webp_settings().AddTo(ioExtension);
}

const translator_module kModule = {
    B_TRANSLATOR_ABI_VERSION,
    "WebP images",
    "Reads and writes WebP pictures (libwebp).",
    B_TRANSLATION_MAKE_VERSION(1, 0, 0),
    kWebPFormats,
    2,
    kWebPFormats,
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
