// The TGA translator add-on: reads TGA into the native bitmap format and writes it back.

#include "TGAFormats.h"
#include "TGAReader.h"
#include "TGASettings.h"
#include "TGAView.h"
#include "TGAWriter.h"

#include <BitsReader.h>
#include <TranslatorAddOn.h>

#include <new>

namespace {

status_t identify(BPositionIO* source, const translation_format*, BMessage*,
                  translator_info* outInfo, uint32 outType)
{
	if (BitsReader::Identify(source, kTGAFormats[1], outInfo) == B_OK)
		return outType == 0 || outType == B_TGA_FORMAT ? B_OK : B_NO_TRANSLATOR;
	if (outType != 0 && outType != B_TRANSLATOR_BITMAP)
		return B_NO_TRANSLATOR;
	return tga_identify(source, outInfo);
}

status_t translate(BPositionIO* source, const translator_info* info, BMessage* ioExtension,
                   uint32 outType, BPositionIO* destination)
{
	if (info->type == B_TRANSLATOR_BITMAP) {
		if (outType != 0 && outType != B_TGA_FORMAT)
			return B_NO_TRANSLATOR;
		return tga_write(source, ioExtension, destination);
	}
	if (info->type == B_TGA_FORMAT) {
		if (outType != 0 && outType != B_TRANSLATOR_BITMAP)
			return B_NO_TRANSLATOR;
		return tga_read(source, destination);
	}
	return B_NO_TRANSLATOR;
}

status_t makeConfig(BMessage*, BView** outView, BRect* outExtent)
{
	TGAView* view = new (std::nothrow) TGAView(*outExtent);
	if (view == NULL)
		return B_NO_MEMORY;
	*outView = view;
	*outExtent = view->Bounds();
	return B_OK;
}

status_t getConfigMessage(BMessage* ioExtension)
{
	return tga_settings().AddTo(ioExtension);
}

const translator_module kModule = {
    B_TRANSLATOR_ABI_VERSION,
    "TGA images",
    "Reads and writes Truevision TGA pictures.",
    B_TRANSLATION_MAKE_VERSION(1, 0, 0),
    kTGAFormats,
    2,
    kTGAFormats,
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
