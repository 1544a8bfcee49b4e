// The JPEG 2000 translator add-on: reads JPEG 2000 into the native bitmap format and back.

#include "JP2Formats.h"
#include "JP2Reader.h"
#include "JP2Settings.h"
#include "JP2View.h"
#include "JP2Writer.h"

#include <BitsReader.h>
#include <TranslatorAddOn.h>

#include <new>

namespace {

status_t identify(BPositionIO* source, const translation_format*, BMessage*,
                  translator_info* outInfo, uint32 outType)
{
	if (BitsReader::Identify(source, kJP2Formats[1], outInfo) == B_OK)
		return outType == 0 || outType == B_JPEG2000_FORMAT ? B_OK : B_NO_TRANSLATOR;
	if (outType != 0 && outType != B_TRANSLATOR_BITMAP)
		return B_NO_TRANSLATOR;
	return jp2_identify(source, outInfo);
}

status_t translate(BPositionIO* source, const translator_info* info, BMessage* ioExtension,
                   uint32 outType, BPositionIO* destination)
{
	if (info->type == B_TRANSLATOR_BITMAP) {
		if (outType != 0 && outType != B_JPEG2000_FORMAT)
			return B_NO_TRANSLATOR;
		return jp2_write(source, ioExtension, destination);
	}
	if (info->type == B_JPEG2000_FORMAT) {
		if (outType != 0 && outType != B_TRANSLATOR_BITMAP)
			return B_NO_TRANSLATOR;
		return jp2_read(source, destination);
	}
	return B_NO_TRANSLATOR;
}

status_t makeConfig(BMessage*, BView** outView, BRect* outExtent)
{
	JP2View* view = new (std::nothrow) JP2View(*outExtent);
	if (view == NULL)
		return B_NO_MEMORY;
	*outView = view;
	*outExtent = view->Bounds();
	return B_OK;
}

status_t getConfigMessage(BMessage* ioExtension)
{
	return jp2_settings().AddTo(ioExtension);
}

const translator_module kModule = {
    B_TRANSLATOR_ABI_VERSION,
    "JPEG 2000 images",
    "Reads and writes JPEG 2000 pictures and codestreams (OpenJPEG).",
    B_TRANSLATION_MAKE_VERSION(1, 0, 0),
    kJP2Formats,
    2,
    kJP2Formats,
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
