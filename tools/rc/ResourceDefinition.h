// The resource definition files of quernix-rc: parsing a definition into resources.
// The format is described at the top of main.cpp.
#pragma once

#include <SupportDefs.h>

#include <string>
#include <vector>

struct ResourceItem {
	type_code type = 0;
	int32 id = 0;
	std::string name;
	std::vector<uint8> data;
};

// Reads every resource the definition text describes; relative paths are taken against
// baseFolder. On failure error names the line and the reason and the result is not B_OK.
status_t ParseResourceDefinition(const std::string& text, const std::string& baseFolder,
                                 std::vector<ResourceItem>* items, std::string* error);

// A flattened BBitmap archive ("class", "_frame", "_cspace", "_bmflags", "_rowbytes", "_data")
// of the PNG file at path in the colour space space (B_RGB32, B_RGBA32, B_CMAP8 or B_GRAY8).
status_t MakeBitmapArchive(const std::string& path, uint32 space, std::vector<uint8>* data,
                           std::string* error);

// A PNG file's pixels in a colour space, rows padded to rowBytes.
struct PicturePixels {
	uint32 width = 0;
	uint32 height = 0;
	int32 rowBytes = 0;
	std::vector<uint8> bits;
};
status_t ReadPicturePixels(const std::string& path, uint32 space, PicturePixels* picture,
                           std::string* error);
