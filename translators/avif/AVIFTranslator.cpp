// The AVIF translator add-on: reads AVIF into the native bitmap format and writes it back.

#include "AVIFFormats.h"
#include "AVIFReader.h"
#include "AVIFSettings.h"
#include "AVIFView.h"
#include "AVIFWriter.h"

#include <BitsReader.h>
#include <TranslatorAddOn.h>

#include <new>

namespace {

status_t identify(BPositionIO* source, const translation_format*, BMessage*,
                  translator_info* outInfo, uint32 outType)
{
	if (BitsReader::Identify(source, kAVIFFormats[1], outInfo) == B_OK)
		return outType == 0 || outType == B_AVIF_FORMAT ? B_OK : B_NO_TRANSLATOR;
	if (outType != 0 && outType != B_TRANSLATOR_BITMAP)
		return B_NO_TRANSLATOR;
	return avif_identify(source, outInfo);
}

status_t translate(BPositionIO* source, const translator_info* info, BMessage* ioExtension,
                   uint32 outType, BPositionIO* destination)
{
	if (info->type == B_TRANSLATOR_BITMAP) {
		if (outType != 0 && outType != B_AVIF_FORMAT)
			return B_NO_TRANSLATOR;
		return avif_write(source, ioExtension, destination);
	}
	if (info->type == B_AVIF_FORMAT) {
		if (outType != 0 && outType != B_TRANSLATOR_BITMAP)
			return B_NO_TRANSLATOR;
		return avif_read(source, destination);
	}
	return B_NO_TRANSLATOR;
}

status_t makeConfig(BMessage*, BView** outView, BRect* outExtent)
{
	AVIFView* view = new (std::nothrow) AVIFView(*outExtent);
	if (view == NULL)
		return B_NO_MEMORY;
	*outView = view;
	*outExtent = view->Bounds();
	return B_OK;
}

status_t getConfigMessage(BMessage* ioExtension)
{
	return avif_settings().AddTo(ioExtension);
}

const translator_module kModule = {
    B_TRANSLATOR_ABI_VERSION,
    "AVIF images",
    "Reads and writes AVIF pictures (libavif).",
    B_TRANSLATION_MAKE_VERSION(1, 0, 0),
    kAVIFFormats,
    2,
    kAVIFFormats,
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
