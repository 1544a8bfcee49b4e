// Fuzzes a translator's reading path: identification, then decoding into the native bitmap
// format with the file's metadata, showing it in sRGB by its colour profile, then writing that
// picture back with the metadata read. Each
// translator's target builds this file together with that translator's own sources
// (translators/NAME/*.cpp), whose entry point it calls, and links the translation kit. The seed
// corpus is fuzz/NAME/corpus/.
#include <Bitmap.h>
#include <BitmapStream.h>
#include <DataIO.h>
#include <Message.h>
#include <PictureMetadata.h>
#include <SRGBConverter.h>
#include <TranslatorAddOn.h>

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
	static const translator_module* module = [] {
		// Big enough for every seed, small enough that a hostile size fails fast.
		setenv("QUERNIX_MAX_PIXELS", "4194304", 0);
		return quernix_translator(B_TRANSLATOR_ABI_VERSION);
	}();
	if (module == nullptr)
		return 0;

	BMemoryIO source(data, size);
	translator_info info = {};
	if (module->identify(&source, nullptr, nullptr, &info, B_TRANSLATOR_BITMAP) != B_OK)
		return 0;
	source.Seek(0, SEEK_SET);
	BBitmapStream destination;
	BMessage extension;
	if (module->translate(&source, &info, &extension, B_TRANSLATOR_BITMAP, &destination) != B_OK)
		return 0;
	BBitmap* picture = destination.Bitmap();
	if (picture != nullptr) {
		// A copy: the picture is written back unconverted, as a batch writes it.
		BBitmap shown(picture);
		SRGBConverter::ConvertBitmap(&shown, PictureMetadata::From(&extension).icc);
	}
	destination.Seek(0, SEEK_SET);
	translator_info bits = {};
	if (module->identify(&destination, nullptr, nullptr, &bits, 0) != B_OK)
		return 0;
	destination.Seek(0, SEEK_SET);
	BMallocIO written;
	module->translate(&destination, &bits, &extension, 0, &written);
	return 0;
}
