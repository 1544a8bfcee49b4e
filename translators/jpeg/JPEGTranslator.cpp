// The JPEG translator add-on: reads JPEG into the native bitmap format and writes it back.

#include "JPEGFormats.h"
#include "JPEGReader.h"
#include "JPEGSettings.h"
#include "JPEGView.h"
#include "JPEGWriter.h"

#include <BitsReader.h>
#include <TranslatorAddOn.h>

#include <new>

namespace {

status_t identify(BPositionIO* source, const translation_format*, BMessage*,
                  translator_info* outInfo, uint32 outType)
{
	if (BitsReader::Identify(source, kJPEGFormats[1], outInfo) == B_OK)
		return outType == 0 || outType == B_JPEG_FORMAT ? B_OK : B_NO_TRANSLATOR;
	if (outType != 0 && outType != B_TRANSLATOR_BITMAP)
		return B_NO_TRANSLATOR;
	return jpeg_identify(source, outInfo);
}

status_t translate(BPositionIO* source, const translator_info* info, BMessage* ioExtension,
                   uint32 outType, BPositionIO* destination)
{
	if (info->type == B_TRANSLATOR_BITMAP) {
		if (outType != 0 && outType != B_JPEG_FORMAT)
			return B_NO_TRANSLATOR;
		return jpeg_write(source, ioExtension, destination);
	}
	if (info->type == B_JPEG_FORMAT) {
		if (outType != 0 && outType != B_TRANSLATOR_BITMAP)
			return B_NO_TRANSLATOR;
		return jpeg_read(source, ioExtension, destination);
	}
	return B_NO_TRANSLATOR;
}

status_t makeConfig(BMessage*, BView** outView, BRect* outExtent)
{
	JPEGView* view = new (std::nothrow) JPEGView(*outExtent);
	if (view == NULL)
		return B_NO_MEMORY;
	*outView = view;
	*outExtent = view->Bounds();
	return B_OK;
}

status_t getConfigMessage(BMessage* ioExtension)
{
	return jpeg_settings().AddTo(ioExtension);
}

const translator_module kModule = {
    B_TRANSLATOR_ABI_VERSION,
    "JPEG images",
    "Reads and writes JPEG pictures (libjpeg-turbo).",
    B_TRANSLATION_MAKE_VERSION(1, 0, 0),
    kJPEGFormats,
    2,
    kJPEGFormats,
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
