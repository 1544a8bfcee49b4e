// Collects the metadata of a JPEG XL file while it is decoded: the ICC profile of the colours
// the decoder delivers (none when they are sRGB) and the Exif and XMP boxes, wherever in the
// file they are.
#pragma once

#include "JXLLibrary.h"

#include <PictureMetadata.h>

class JXLMetadataReader {
public:
	explicit JXLMetadataReader(JxlDecoder* decoder);

	// The events to subscribe to, beside the picture's own.
	static int Events() { return JXL_DEC_COLOR_ENCODING | JXL_DEC_BOX; }

	// On JXL_DEC_COLOR_ENCODING.
	void ColourEncoding();
	// On JXL_DEC_BOX: the previous box is complete, a new one starts.
	status_t BoxStarts();
	// On JXL_DEC_BOX_NEED_MORE_OUTPUT.
	status_t BoxNeedsMore();
	// On JXL_DEC_SUCCESS: what was found. The picture is delivered upright, so the EXIF says
	// orientation 1.
	PictureMetadata Finish();

private:
	void BoxEnds();

	JxlDecoder* fDecoder;
	PictureMetadata fMetadata;
	MetadataBlock fBox;               // the box being read
	MetadataBlock* fTarget = nullptr; // where it goes: the EXIF or the XMP
	bool fExif = false;
};
