/*
 * Loads filter add-ons for the tests and supplies the pictures, pixel readers and settings files
 * around them. LoadedFilter holds both the add-on's image and the filter object made by it, and
 * Run passes the bitmap that Process stored to the caller. Bitmaps are filled and read row by row
 * through BytesPerRow, so tests can compare plain vectors without row padding. Settings are
 * written as attributes of a file and last until a test removes them.
 */
#include "FilterTestSupport.h"

#include <FindDirectory.h>
#include <Node.h>
#include <Path.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

const char* const kAllFilters[7] = {"chromatune", "roundcrop", "worn",  "edgelift",
                                    "laplacian",  "edgetrace", "mirror"};

static std::string FilterFolder()
{
	const char* folder = getenv("QUERNIX_FILTER_DIR");
	return folder != nullptr ? folder : QUERNIX_DIR "/filters";
}

// ASSERT macros return from a void function and cannot be used in a constructor, so each failure
// is recorded and leaves fFilter null for the caller to check.
LoadedFilter::LoadedFilter(const char* name)
{
	std::string path = FilterFolder() + "/" + name;
	fImage = load_add_on(path.c_str());
	if (fImage < 0) {
		ADD_FAILURE() << "cannot load " << path << ": " << last_add_on_error();
		return;
	}
	void* symbol = nullptr;
	if (get_image_symbol(fImage, "NewFilter", B_SYMBOL_TYPE_TEXT, &symbol) != B_OK) {
		ADD_FAILURE() << path << " has no NewFilter";
		return;
	}
	fFilter = reinterpret_cast<new_filter_func>(symbol)(fImage);
	if (fFilter == nullptr)
		ADD_FAILURE() << path << " made no filter";
}

LoadedFilter::~LoadedFilter()
{
	// The filter's code lies in the loaded image, so the object must go before the image is
	// unloaded.
	delete fFilter;
	if (fImage >= 0)
		unload_add_on(fImage);
}

std::unique_ptr<BBitmap> LoadedFilter::Run(const BBitmap* in) const
{
	BBitmap* out = nullptr;
	// Without a filter, or when Process stores nothing, out stays null and so does the result.
	if (fFilter != nullptr)
		fFilter->Process(in, &out);
	return std::unique_ptr<BBitmap>(out);
}

std::unique_ptr<BBitmap> MakeBitmap(int32 width, int32 height, const std::vector<uint32>& pixels,
                                    color_space space, float left, float top)
{
	// The right and bottom of a BRect are inclusive: width 5 at left 0 spans 0 to 4.
	auto bitmap =
	    std::make_unique<BBitmap>(BRect(left, top, left + width - 1, top + height - 1), space);
	EXPECT_TRUE(bitmap->IsValid());
	if (space == B_RGB32 || space == B_RGBA32) {
		for (int32 y = 0; y < height; y++) {
			uint32* row = reinterpret_cast<uint32*>(static_cast<uint8*>(bitmap->Bits()) +
			                                        y * bitmap->BytesPerRow());
			// The index wraps around: three pixels A, B, C in a 2 x 2 picture give A B in the
			// first row and C A in the second.
			for (int32 x = 0; x < width; x++)
				row[x] = pixels.empty() ? 0 : pixels[(y * width + x) % pixels.size()];
		}
	}
	return bitmap;
}

std::unique_ptr<BBitmap> NoiseBitmap(int32 width, int32 height, uint32 seed, color_space space)
{
	std::vector<uint32> pixels(width * height);
	// The + 1 makes seed 0 start at 1; a state of zero would stay zero through all the shifts
	// below.
	uint32 state = seed * 2654435761u + 1;
	for (uint32& p : pixels) {
		state ^= state << 13;
		state ^= state >> 17;
		state ^= state << 5;
		p = state;
	}
	return MakeBitmap(width, height, pixels, space);
}

uint32 PixelAt(const BBitmap* bitmap, int32 x, int32 y)
{
	// x and y count from the first stored pixel, not from the bounds, so (0, 0) is the top left
	// one wherever the bitmap lies.
	const uint8* row = static_cast<const uint8*>(bitmap->Bits()) + y * bitmap->BytesPerRow();
	uint32 pixel;
	memcpy(&pixel, row + 4 * x, 4);
	return pixel;
}

std::vector<uint32> Pixels(const BBitmap* bitmap)
{
	std::vector<uint32> pixels;
	int32 width = bitmap->Bounds().IntegerWidth() + 1;
	int32 height = bitmap->Bounds().IntegerHeight() + 1;
	for (int32 y = 0; y < height; y++) {
		for (int32 x = 0; x < width; x++)
			pixels.push_back(PixelAt(bitmap, x, y));
	}
	return pixels;
}

std::vector<uint32> Colors(const BBitmap* bitmap)
{
	std::vector<uint32> colors = Pixels(bitmap);
	for (uint32& c : colors)
		c &= 0x00ffffffu;
	return colors;
}

static std::string SettingsFile(const char* settingsName)
{
	BPath path;
	find_directory(B_USER_SETTINGS_DIRECTORY, &path, true);
	std::string folder = std::string(path.Path()) + "/Quernix/filters";
	// mkdir makes one level at a time, so the parent comes first. It fails when the folder exists,
	// which is ignored.
	mkdir((std::string(path.Path()) + "/Quernix").c_str(), 0755);
	mkdir(folder.c_str(), 0755);
	return folder + "/" + settingsName;
}

void WriteFilterSettings(const char* settingsName,
                         const std::vector<std::pair<std::string, std::string>>& texts,
                         const rgb_color* color)
{
	std::string file = SettingsFile(settingsName);
	// Starting from a new, empty file drops the attributes of an earlier call, which would
	// otherwise mix with these.
	unlink(file.c_str());
	FILE* f = fopen(file.c_str(), "w");
	ASSERT_NE(f, nullptr);
	fclose(f);
	BNode node(file.c_str());
	ASSERT_EQ(node.InitCheck(), B_OK);
	for (const auto& [name, text] : texts) {
		// The terminating zero is stored too: "200" takes 4 bytes, and WriteAttr must report 4.
		ASSERT_EQ(node.WriteAttr(name.c_str(), B_STRING_TYPE, 0, text.c_str(), text.size() + 1),
		          (ssize_t)text.size() + 1);
	}
	if (color != nullptr) {
		uint8 bytes[4] = {color->red, color->green, color->blue, color->alpha};
		ASSERT_EQ(node.WriteAttr("BackgroundColor", B_RGB_COLOR_TYPE, 0, bytes, 4), 4);
	}
}

void RemoveFilterSettings(const char* settingsName)
{
	unlink(SettingsFile(settingsName).c_str());
}
