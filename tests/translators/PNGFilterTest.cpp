// The PNG writer's row filter setting: the filter byte in front of every written row, from the
// extension message and from the settings file, and pictures that read back exactly.

#include "TranslatorTestSupport.h"

#include <Message.h>
#include <TranslatorRoster.h>

#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sys/stat.h>
#include <unistd.h>

namespace {

uint32 BigEndian(const uint8* p)
{
	return (uint32)p[0] << 24 | (uint32)p[1] << 16 | (uint32)p[2] << 8 | p[3];
}

// The filter type byte of every row of a non-interlaced file (empty if it cannot be read).
std::vector<uint8> RowFilters(const Bytes& file)
{
	Bytes compressed;
	uint32 width = 0, height = 0, channels = 0;
	for (size_t i = 8; i + 12 <= file.size();) {
		uint32 length = BigEndian(&file[i]);
		if (i + 12 + length > file.size())
			return {};
		const uint8* type = &file[i + 4];
		const uint8* data = &file[i + 8];
		if (memcmp(type, "IHDR", 4) == 0) {
			width = BigEndian(data);
			height = BigEndian(data + 4);
			static const uint32 kChannels[7] = {1, 0, 3, 1, 2, 0, 4};
			channels = data[9] <= 6 ? kChannels[data[9]] : 0;
			if (data[8] != 8 || data[12] != 0)
				return {};
		} else if (memcmp(type, "IDAT", 4) == 0) {
			compressed.insert(compressed.end(), data, data + length);
		}
		i += 12 + length;
	}
	size_t stride = 1 + (size_t)width * channels;
	Bytes raw(stride * height);
	uLongf rawLength = raw.size();
	if (channels == 0 ||
	    uncompress(raw.data(), &rawLength, compressed.data(), compressed.size()) != Z_OK ||
	    rawLength != raw.size())
		return {};
	std::vector<uint8> filters;
	for (uint32 y = 0; y < height; y++)
		filters.push_back(raw[y * stride]);
	return filters;
}

TEST(PNGFilterTest, EachFilterIsUsedOnEveryRowAndReadsBack)
{
	// Values of the setting and the filter type each writes (the first row has no row above, so
	// up is stored as none there by some libpng versions: only later rows are checked).
	const struct {
		int32 setting;
		uint8 type;
	} kCases[] = {{1, 0}, {2, 1}, {3, 2}, {4, 3}, {5, 4}};
	for (color_space space : {B_RGB32, B_RGBA32, B_GRAY8, B_CMAP8}) {
		auto picture = MakePicture(37, 23, space);
		Bytes adaptive = Encode(*picture, B_PNG_FORMAT);
		BMessage zero;
		zero.AddInt32("png/filter", 0);
		EXPECT_EQ(Encode(*picture, B_PNG_FORMAT, &zero), adaptive)
		    << "0 is the default: adaptive filtering, output unchanged";
		auto expected = Decode(adaptive);
		ASSERT_NE(expected, nullptr);
		for (const auto& c : kCases) {
			SCOPED_TRACE(testing::Message() << "space " << space << ", filter " << c.setting);
			BMessage settings;
			settings.AddInt32("png/filter", c.setting);
			Bytes file = Encode(*picture, B_PNG_FORMAT, &settings);
			std::vector<uint8> filters = RowFilters(file);
			ASSERT_EQ(filters.size(), 23u);
			for (size_t y = 1; y < filters.size(); y++)
				EXPECT_EQ(filters[y], c.type) << "row " << y;
			auto back = Decode(file);
			ASSERT_NE(back, nullptr);
			ASSERT_EQ(back->BitsLength(), expected->BitsLength());
			EXPECT_EQ(memcmp(back->Bits(), expected->Bits(), back->BitsLength()), 0);
		}
	}
}

TEST(PNGFilterTest, SettingsFileChoosesTheFilter)
{
	auto picture = MakePicture(40, 30, B_RGB32);
	std::vector<uint8> adaptive = RowFilters(Encode(*picture, B_PNG_FORMAT));
	ASSERT_EQ(adaptive.size(), 30u);
	EXPECT_NE(std::count(adaptive.begin(), adaptive.end(), 0), 30)
	    << "adaptive filtering of a gradient uses filters";

	std::string path = std::string(getenv("XDG_CONFIG_HOME")) + "/Quernix/translators/PNG";
	for (size_t slash = path.find('/', 1); slash != std::string::npos;
	     slash = path.find('/', slash + 1))
		mkdir(path.substr(0, slash).c_str(), 0755);
	std::ofstream(path) << "png/filter=1\n";
	std::vector<uint8> none = RowFilters(Encode(*picture, B_PNG_FORMAT));
	std::ofstream(path) << "png/filter=9\n"; // out of range: the default again
	std::vector<uint8> outOfRange = RowFilters(Encode(*picture, B_PNG_FORMAT));
	unlink(path.c_str());
	EXPECT_EQ(none, std::vector<uint8>(30, 0));
	EXPECT_EQ(outOfRange, adaptive);
}

} // namespace
