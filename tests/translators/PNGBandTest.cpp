// PNG pixel data compressed in bands, as independent deflate streams joined into one: libpng and
// ImageMagick read every layout, filter and level back as the pixels libpng itself wrote.

#include "TranslatorTestSupport.h"

#include <Message.h>

#include <gtest/gtest.h>
#include <png.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>

namespace {

// RGBA through libpng's own reader; empty when it refuses the file.
Bytes LibpngPixels(const Bytes& file, uint32* width = nullptr)
{
	png_image image;
	memset(&image, 0, sizeof(image));
	image.version = PNG_IMAGE_VERSION;
	if (!png_image_begin_read_from_memory(&image, file.data(), file.size()))
		return {};
	image.format = PNG_FORMAT_RGBA;
	Bytes pixels(PNG_IMAGE_SIZE(image));
	if (!png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr))
		return {};
	if (width != nullptr)
		*width = image.width;
	return pixels;
}

// RGBA through ImageMagick.
Bytes ImageMagickPixels(const Bytes& file)
{
	std::string png = WriteTemporaryFile("band.png", file);
	std::string rgba = png + ".rgba";
	std::string command = "convert '" + png + "' -depth 8 'rgba:" + rgba + "' 2>/dev/null";
	if (system(command.c_str()) != 0)
		return {};
	std::ifstream in(rgba, std::ios::binary);
	return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

Bytes EncodePNG(const BBitmap& picture, int32 filter, int32 level, bool interlace)
{
	BMessage settings;
	settings.AddInt32("png/filter", filter);
	settings.AddInt32("png/compression", level);
	settings.AddBool("png/interlace", interlace);
	return Encode(picture, B_PNG_FORMAT, &settings);
}

size_t CountIDAT(const Bytes& file)
{
	size_t count = 0;
	for (size_t i = 8; i + 8 <= file.size();) {
		uint32 length = (uint32)file[i] << 24 | file[i + 1] << 16 | file[i + 2] << 8 | file[i + 3];
		count += memcmp(&file[i + 4], "IDAT", 4) == 0;
		i += 12 + (size_t)length;
	}
	return count;
}

} // namespace

TEST(PNGBandTest, EveryLayoutFilterAndLevelReadsBackAsLibpngWroteIt)
{
	// 700 × 3 bytes a row make bands of 124 rows: a whole number of bands, and one row more.
	for (int32 height : {248, 249}) {
		for (color_space space : {B_RGB32, B_RGBA32, B_GRAY8, B_CMAP8}) {
			auto picture = MakePicture(700, height, space);
			// Interlaced files go through libpng's own writer.
			Bytes reference = LibpngPixels(EncodePNG(*picture, 0, 6, true));
			ASSERT_FALSE(reference.empty());
			for (int32 filter = 0; filter <= 5; filter++) {
				for (int32 level : {0, 1, 6, 9}) {
					SCOPED_TRACE(testing::Message()
					             << "height " << height << ", space " << space << ", filter "
					             << filter << ", level " << level);
					Bytes file = EncodePNG(*picture, filter, level, false);
					if (space == B_RGB32) {
						EXPECT_GE(CountIDAT(file), 2u) << "written in bands";
					}
					EXPECT_EQ(LibpngPixels(file), reference);
				}
			}
		}
	}
}

TEST(PNGBandTest, ImageMagickReadsTheJoinedStreams)
{
	auto picture = MakePicture(700, 500, B_RGBA32);
	for (int32 level : {1, 9}) {
		Bytes file = EncodePNG(*picture, 0, level, false);
		ASSERT_GE(CountIDAT(file), 3u);
		EXPECT_EQ(ImageMagickPixels(file), LibpngPixels(file)) << "level " << level;
	}
}
