// The roster's side of a translator add-on that reads one format of its own into the bitmap
// format and writes bitmaps back into it. The add-on names its parts in a class and gets the
// module's four functions from here:
//
//   struct Format {
//       static constexpr uint32 kType = B_GIF_FORMAT;                  // the format's type code
//       static constexpr const translation_format* kBits = &kGIFFormats[1]; // bitmaps, as listed
//       static constexpr auto Identify = gif_identify;  // (source, outInfo)
//       static constexpr auto Read = gif_read;          // (source[, ioExtension], destination)
//       static constexpr auto Write = gif_write;        // (source, ioExtension, destination)
//       static constexpr auto Settings = gif_settings;  // the TranslatorSettings
//       typedef GIFView View;                           // a TranslatorSettingsView(BRect frame)
//   };
//   const translator_module kModule = MakeTranslatorModule<Format>(name, info, version, ...);
#pragma once

#include <BitsReader.h>
#include <TranslatorAddOn.h>
#include <TranslatorSettings.h>
#include <TranslatorSettingsView.h>

#include <new>
#include <type_traits>

namespace TranslatorGlue {

// A stream in the bitmap format can become the add-on's format; anything else must be the
// add-on's format, which becomes a bitmap.
template <class Format>
status_t Identify(BPositionIO* source, const translation_format*, BMessage*,
                  translator_info* outInfo, uint32 outType)
{
	if (BitsReader::Identify(source, *Format::kBits, outInfo) == B_OK)
		return outType == 0 || outType == Format::kType ? B_OK : B_NO_TRANSLATOR;
	if (outType != 0 && outType != B_TRANSLATOR_BITMAP)
		return B_NO_TRANSLATOR;
	return Format::Identify(source, outInfo);
}

template <class Format>
status_t Translate(BPositionIO* source, const translator_info* info, BMessage* ioExtension,
                   uint32 outType, BPositionIO* destination)
{
	if (info->type == B_TRANSLATOR_BITMAP) {
		if (outType != 0 && outType != Format::kType)
			return B_NO_TRANSLATOR;
		return Format::Write(source, ioExtension, destination);
	}
	if (info->type == Format::kType) {
		if (outType != 0 && outType != B_TRANSLATOR_BITMAP)
			return B_NO_TRANSLATOR;
		if constexpr (std::is_invocable_v<decltype(Format::Read), BPositionIO*, BPositionIO*>)
			return Format::Read(source, destination);
		else
			return Format::Read(source, ioExtension, destination);
	}
	return B_NO_TRANSLATOR;
}

template <class Format>
status_t MakeConfig(BMessage*, BView** outView, BRect* outExtent)
{
	TranslatorSettingsView* view = new (std::nothrow) typename Format::View(*outExtent);
	if (view == NULL)
		return B_NO_MEMORY;
	*outView = view;
	*outExtent = view->Bounds();
	return B_OK;
}

template <class Format>
status_t GetConfigMessage(BMessage* ioExtension)
{
	return Format::Settings().AddTo(ioExtension);
}

} // namespace TranslatorGlue

template <class Format>
constexpr translator_module
MakeTranslatorModule(const char* name, const char* info, int32 version,
                     const translation_format* inputFormats, int32 inputCount,
                     const translation_format* outputFormats, int32 outputCount)
{
	return {B_TRANSLATOR_ABI_VERSION,
	        name,
	        info,
	        version,
	        inputFormats,
	        inputCount,
	        outputFormats,
	        outputCount,
	        TranslatorGlue::Identify<Format>,
	        TranslatorGlue::Translate<Format>,
	        TranslatorGlue::MakeConfig<Format>,
	        TranslatorGlue::GetConfigMessage<Format>};
}
