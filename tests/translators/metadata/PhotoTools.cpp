/*
 * Makes test photos and reads them back by running convert, exiftool and djxl through a shell.
 * MakePhoneStylePhoto draws a picture first and then has exiftool write tags, thumbnail and
 * profile into that file; the reading functions turn what the tools print into tags, bytes or
 * pixels. Commands go through Run, where empty output stands for failure. kPhoneTags drives both
 * the writing and the reading, so a tag added there reaches both.
 */
#include "PhotoTools.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

const char* const kAdobeProfile = "/usr/share/color/icc/compatibleWithAdobeRGB1998.icc";
const char* const kSRGBProfile = "/usr/share/color/icc/sRGB.icc";
const char* const kCMYKProfile = "/usr/share/color/icc/ghostscript/default_cmyk.icc";

const Tags kPhoneTags = {
    {"Make", "Apple"},
    {"Model", "iPhone 12"},
    {"DateTimeOriginal", "2024:05:01 10:20:30"},
    {"GPSLatitude", "48.8566"},
    {"GPSLongitude", "2.3522"},
    {"Title", "Harbour at dawn"},
    {"Keywords", "harbour, dawn"},
};

namespace {

// Gives what the command prints. Commands that are silent on success end in "&& echo ok", so that
// empty output can only mean failure.
std::string Run(const std::string& command)
{
	std::string output;
	FILE* pipe = popen((command + " 2>/dev/null").c_str(), "r");
	if (pipe == nullptr)
		return output;
	char buffer[4096];
	size_t got;
	// Appending by length keeps zero bytes, which profiles and pixel rows contain.
	while ((got = fread(buffer, 1, sizeof(buffer), pipe)) > 0)
		output.append(buffer, got);
	// A nonzero exit status discards partial output too.
	if (pclose(pipe) != 0)
		output.clear();
	return output;
}

// Makes one shell word: a quote inside closes the string, is escaped, and opens it again, so it's
// becomes 'it'\''s'.
std::string Quoted(const std::string& text)
{
	std::string quoted = "'";
	for (char c : text)
		quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
	return quoted + "'";
}

} // namespace

std::string TemporaryFolder()
{
	const char* home = getenv("HOME");
	return std::string(home != nullptr ? home : "/tmp") + "/";
}

// A file that cannot be opened gives the same empty result as an empty file.
Bytes ReadFileBytes(const std::string& path)
{
	Bytes bytes;
	FILE* file = fopen(path.c_str(), "rb");
	if (file == nullptr)
		return bytes;
	char buffer[65536];
	size_t got;
	while ((got = fread(buffer, 1, sizeof(buffer), file)) > 0)
		bytes.insert(bytes.end(), buffer, buffer + got);
	fclose(file);
	return bytes;
}

std::string MakePhoneStylePhoto(const std::string& name, int32 orientation)
{
	std::string path = TemporaryFolder() + name;
	std::string picture = "convert -size 64x48 xc:red -fill lime -draw 'rectangle 32,0 63,23' "
	                      "-fill blue -draw 'rectangle 0,24 31,47' -fill white "
	                      "-draw 'rectangle 32,24 63,47' \\( -size 64x48 gradient:white-gray60 "
	                      "\\) -compose multiply -composite -quality 95 " +
	                      Quoted(path) + " && echo ok";
	if (Run(picture).empty())
		return std::string();
	std::string tags = "exiftool -q -q -overwrite_original -n";
	for (const auto& [tag, value] : kPhoneTags) {
		// Keywords is a list in IPTC, so each word is assigned by itself; the joined text in
		// kPhoneTags is the form expected on reading.
		if (tag == "Keywords") {
			tags += " -IPTC:Keywords=harbour -IPTC:Keywords=dawn";
			continue;
		}
		tags += " " + Quoted(std::string("-") + (tag == "Title" ? "XMP-dc:" : "EXIF:") + tag + "=" +
		                     value);
	}
	tags += " -GPSLatitudeRef=N -GPSLongitudeRef=E -ExifImageWidth=64 -ExifImageHeight=48";
	if (name.ends_with(".jpg")) {
		// A camera's thumbnail, as stored: it must not outlive turning and filtering.
		std::string thumbnail = path + ".thumbnail.jpg";
		if (Run("convert -size 16x12 xc:red " + Quoted(thumbnail) + " && echo ok").empty())
			return std::string();
		// "<=" has exiftool take the value from a file; unquoted, the shell would see a
		// redirection.
		tags += " " + Quoted("-ThumbnailImage<=" + thumbnail);
	}
	if (orientation != 0)
		tags += " -Orientation=" + std::to_string(orientation);
	tags += std::string(" '-ICC_Profile<=") + kAdobeProfile + "' " + Quoted(path) + " && echo ok";
	if (Run(tags).empty())
		return std::string();
	return path;
}

Tags ExifToolTags(const std::string& path)
{
	std::string command = "exiftool -s2 -n";
	for (const auto& entry : kPhoneTags)
		command += " -" + entry.first;
	command += " -Orientation -ExifImageWidth -ExifImageHeight -ThumbnailLength " + Quoted(path);
	std::string output = Run(command);
	Tags tags;
	size_t start = 0;
	while (start < output.size()) {
		size_t end = output.find('\n', start);
		if (end == std::string::npos)
			end = output.size();
		std::string line = output.substr(start, end - start);
		// Splitting at the first colon and space keeps the colons of a date such as 2024:05:01 in
		// the value.
		size_t colon = line.find(": ");
		if (colon != std::string::npos)
			tags[line.substr(0, colon)] = line.substr(colon + 2);
		start = end + 1;
	}
	return tags;
}

Bytes ExifToolProfile(const std::string& path)
{
	// exiftool does not unpack the profile of a JPEG XL codestream; djxl puts it in a PNG.
	if (path.size() > 4 && path.compare(path.size() - 4, 4, ".jxl") == 0) {
		Run("djxl " + Quoted(path) + " " + Quoted(path + ".png") + " >/dev/null");
		// The new ending skips this branch, so the recursion goes one level deep.
		return ExifToolProfile(path + ".png");
	}
	std::string output = Run("exiftool -b -ICC_Profile " + Quoted(path));
	return Bytes(output.begin(), output.end());
}

RGBPicture ImageMagickPixels(const std::string& path, const std::string& options)
{
	RGBPicture picture;
	std::string output = Run("convert " + Quoted(path) + " " + options + " -depth 8 ppm:-");
	// "P6", width, height, 255, one white space, then the rows.
	int width = 0, height = 0, maximum = 0, consumed = 0;
	// %n is not counted in the result, hence 3. For "P6\n64 48\n255\n" consumed is 12 and the rows
	// start at 13.
	if (sscanf(output.c_str(), "P6 %d %d %d%n", &width, &height, &maximum, &consumed) != 3 ||
	    maximum != 255 || width <= 0 || height <= 0)
		return picture;
	size_t start = (size_t)consumed + 1;
	size_t size = (size_t)width * height * 3;
	if (output.size() < start + size)
		return picture;
	picture.width = width;
	picture.height = height;
	picture.rgb.assign(output.begin() + start, output.begin() + start + size);
	return picture;
}
