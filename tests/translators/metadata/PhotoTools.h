// Photos as cameras and phones make them, made in the test with ImageMagick and exiftool, and
// what those tools read back from files: the independent view of our metadata and colours.
#pragma once

#include <SupportDefs.h>

#include <map>
#include <string>
#include <vector>

typedef std::vector<uint8> Bytes;
typedef std::map<std::string, std::string> Tags;

// The Adobe RGB compatible profile of Debian's icc-profiles-free, and sRGB.
extern const char* const kAdobeProfile;
extern const char* const kSRGBProfile;
// A CMYK profile (SWOP, from Ghostscript's profiles).
extern const char* const kCMYKProfile;

// The tags a phone photo carries, as exiftool -n prints them.
extern const Tags kPhoneTags;

// A 64 × 48 picture in the temporary folder, path name (its extension says the format), in
// four quadrants (red, green / blue, white) under a soft gradient, carrying kPhoneTags (IPTC
// only where exiftool writes it as IPTC-IIM), the orientation (1 … 8; 0: no tag) and the
// Adobe RGB profile; a JPEG also gets an EXIF thumbnail. Empty on failure.
std::string MakePhoneStylePhoto(const std::string& name, int32 orientation);

// What exiftool reads of the tags of kPhoneTags, of the orientation and picture size tags and
// of the EXIF thumbnail's length, numbers as numbers (-n).
Tags ExifToolTags(const std::string& path);

// The file's ICC profile as exiftool extracts it (from what djxl decodes, for JPEG XL); empty
// when it has none.
Bytes ExifToolProfile(const std::string& path);

// Pixels as R, G, B bytes.
struct RGBPicture {
	int32 width = 0;
	int32 height = 0;
	Bytes rgb;
};

// The picture as ImageMagick decodes it, after the extra convert options (for example
// "-auto-orient" or "-profile sRGB.icc"). Empty on failure.
RGBPicture ImageMagickPixels(const std::string& path, const std::string& options = "");

// The test's temporary folder (its HOME), ending in a slash.
std::string TemporaryFolder();

Bytes ReadFileBytes(const std::string& path);
