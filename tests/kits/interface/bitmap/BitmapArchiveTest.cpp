// Bitmap archives: the fields, round trips, damaged archives.
#include <Bitmap.h>
#include <Message.h>

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <vector>

namespace {

// Makes a bitmap filled with a known byte pattern, for comparing pixels after a round trip. Bounds
// are inclusive, so the default is 8 × 18 pixels; at 4 bytes each that is 32 bytes per row and 576
// in all.
std::unique_ptr<BBitmap> Sample(color_space space = B_RGBA32, BRect bounds = BRect(0, 0, 7, 17))
{
	auto bitmap = std::make_unique<BBitmap>(bounds, space);
	// The pattern starts 3, 10, 17 and wraps after 255 (i = 36) to 6. Since 7 is odd, 256 steps
	// pass before it repeats, so shifted data shows up. Row padding is filled too.
	for (int32 i = 0; i < bitmap->BitsLength(); i++)
		((uint8*)bitmap->Bits())[i] = (uint8)(i * 7 + 3);
	return bitmap;
}

TEST(BitmapArchive, HoldsTheDocumentedFields)
{
	auto bitmap = Sample(B_RGB32);
	BMessage archive;
	ASSERT_EQ(bitmap->Archive(&archive), B_OK);
	const char* className = nullptr;
	ASSERT_EQ(archive.FindString("class", &className), B_OK);
	EXPECT_STREQ(className, "BBitmap");
	BRect frame;
	ASSERT_EQ(archive.FindRect("_frame", &frame), B_OK);
	EXPECT_EQ(frame, BRect(0, 0, 7, 17));
	int32 value = 0;
	ASSERT_EQ(archive.FindInt32("_cspace", &value), B_OK);
	EXPECT_EQ(value, B_RGB32);
	// Only the presence of the flags is checked; their value is overwritten by the next lookup.
	ASSERT_EQ(archive.FindInt32("_bmflags", &value), B_OK);
	ASSERT_EQ(archive.FindInt32("_rowbytes", &value), B_OK);
	EXPECT_EQ(value, 32);
	// FindData hands out a pointer into the message's own storage, valid while the archive lives
	// and is unchanged.
	const void* data = nullptr;
	ssize_t size = 0;
	ASSERT_EQ(archive.FindData("_data", B_RAW_TYPE, &data, &size), B_OK);
	// The size is asserted first, so that memcmp cannot read past the archived data.
	ASSERT_EQ(size, bitmap->BitsLength());
	EXPECT_EQ(memcmp(data, bitmap->Bits(), size), 0);
}

TEST(BitmapArchive, RoundTripsThroughAFlattenedMessage)
{
	// The spaces have 4, 1 and 3 bytes per pixel. The bounds are 15 × 6 pixels and do not start at
	// 0, so a B_RGB24 row has 45 bytes padded to 48, and both origin and padding must survive.
	for (color_space space : {B_RGB32, B_RGBA32, B_CMAP8, B_GRAY8, B_RGB24}) {
		SCOPED_TRACE(space);
		auto bitmap = Sample(space, BRect(3, 4, 17, 9));
		BMessage archive;
		ASSERT_EQ(bitmap->Archive(&archive), B_OK);
		ssize_t size = archive.FlattenedSize();
		std::vector<char> flat(size);
		ASSERT_EQ(archive.Flatten(flat.data(), size), B_OK);
		BMessage restored;
		ASSERT_EQ(restored.Unflatten(flat.data()), B_OK);
		// The caller owns what Instantiate returns; the unique_ptr deletes it at the end of each
		// round.
		std::unique_ptr<BBitmap> copy(BBitmap::Instantiate(&restored));
		ASSERT_NE(copy, nullptr);
		ASSERT_EQ(copy->InitCheck(), B_OK);
		EXPECT_EQ(copy->Bounds(), bitmap->Bounds());
		EXPECT_EQ(copy->ColorSpace(), space);
		EXPECT_EQ(copy->BytesPerRow(), bitmap->BytesPerRow());
		ASSERT_EQ(copy->BitsLength(), bitmap->BitsLength());
		EXPECT_EQ(memcmp(copy->Bits(), bitmap->Bits(), bitmap->BitsLength()), 0);
	}
}

TEST(BitmapArchive, DamagedArchivesAreRefused)
{
	auto bitmap = Sample(B_RGB32);
	const int32 length = bitmap->BitsLength();
	// A copy of the good pixels lets the two data cases below change just the length or just the
	// type.
	std::vector<uint8> data((uint8*)bitmap->Bits(), (uint8*)bitmap->Bits() + length);
	// Each case spoils one field of an otherwise good archive.
	const std::vector<std::pair<const char*, std::function<void(BMessage&)>>> damages = {
	    {"no frame", [](BMessage& m) { m.RemoveName("_frame"); }},
	    {"no space", [](BMessage& m) { m.RemoveName("_cspace"); }},
	    {"no flags", [](BMessage& m) { m.RemoveName("_bmflags"); }},
	    {"no row bytes", [](BMessage& m) { m.RemoveName("_rowbytes"); }},
	    {"no data", [](BMessage& m) { m.RemoveName("_data"); }},
	    {"short data",
	     [&](BMessage& m) {
		     // RemoveName comes first because adding to an existing name appends a second value,
		     // and the good one would still be found at index 0.
		     m.RemoveName("_data");
		     m.AddData("_data", B_RAW_TYPE, data.data(), length - 1);
	     }},
	    {"data of another type",
	     [&](BMessage& m) {
		     m.RemoveName("_data");
		     m.AddData("_data", B_STRING_TYPE, data.data(), length);
	     }},
	    {"negative frame",
	     [](BMessage& m) {
		     m.RemoveName("_frame");
		     // Right and bottom lie before left and top, so the frame holds no pixels.
		     m.AddRect("_frame", BRect(0, 0, -8, -18));
	     }},
	    {"huge frame",
	     [](BMessage& m) {
		     m.RemoveName("_frame");
		     // 1,000,001 pixels a side at 4 bytes each come to about 4 × 10^12 bytes, far beyond
		     // an int32 length.
		     m.AddRect("_frame", BRect(0, 0, 1e6, 1e6));
	     }},
	    {"unknown space",
	     [](BMessage& m) {
		     m.RemoveName("_cspace");
		     m.AddInt32("_cspace", 0x4321);
	     }},
	    {"row bytes too small",
	     [](BMessage& m) {
		     m.RemoveName("_rowbytes");
		     // Eight pixels of 4 bytes need 32, so this is one byte short.
		     m.AddInt32("_rowbytes", 31);
	     }},
	    {"negative row bytes",
	     [](BMessage& m) {
		     m.RemoveName("_rowbytes");
		     m.AddInt32("_rowbytes", -32);
	     }},
	};
	for (const auto& [name, damage] : damages) {
		SCOPED_TRACE(name);
		// A fresh archive for each case keeps one damage from hiding behind an earlier one.
		BMessage archive;
		ASSERT_EQ(bitmap->Archive(&archive), B_OK);
		damage(archive);
		// A constructor cannot return null, so the failure has to show in InitCheck and in the
		// missing pixel memory.
		BBitmap restored(&archive);
		EXPECT_NE(restored.InitCheck(), B_OK);
		EXPECT_EQ(restored.Bits(), nullptr);
	}
	// Instantiate insists on the class name.
	BMessage archive;
	ASSERT_EQ(bitmap->Archive(&archive), B_OK);
	// The rest of this archive is good, so a refusal can only come from the class name: first
	// absent, then wrong.
	archive.RemoveName("class");
	EXPECT_EQ(BBitmap::Instantiate(&archive), nullptr);
	archive.AddString("class", "BView");
	EXPECT_EQ(BBitmap::Instantiate(&archive), nullptr);
	EXPECT_EQ(BBitmap::Instantiate(nullptr), nullptr);
	// The cast picks the archive constructor; a bare nullptr would also fit the one that copies
	// another bitmap.
	BBitmap fromNothing((BMessage*)nullptr);
	EXPECT_NE(fromNothing.InitCheck(), B_OK);
}

TEST(BitmapArchive, LargerRowsAreKept)
{
	// Three one-byte pixels would need a row of just 4 bytes. The caller asks for 16, so two rows
	// make 32, and a restore that worked out the row length anew would give 8.
	BBitmap wide(BRect(0, 0, 2, 1), 0, B_CMAP8, 16);
	memset(wide.Bits(), 7, wide.BitsLength());
	BMessage archive;
	ASSERT_EQ(wide.Archive(&archive), B_OK);
	BBitmap copy(&archive);
	ASSERT_EQ(copy.InitCheck(), B_OK);
	EXPECT_EQ(copy.BytesPerRow(), 16);
	EXPECT_EQ(copy.BitsLength(), 32);
	EXPECT_EQ(memcmp(copy.Bits(), wide.Bits(), 32), 0);
}

} // namespace
