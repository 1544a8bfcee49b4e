/*
 * Stores icons on files through BNodeInfo and on MIME types through BMimeType, reads them back and
 * compares the pixels. Paint fills an icon with a pattern that depends on position and seed, and
 * SamePixels compares two bitmaps row by row, so a shifted or partly copied icon shows up. The
 * tests also cover removal, bitmaps that must be refused and a stored icon of the wrong length.
 */
#include <Bitmap.h>
#include <MimeType.h>
#include <Node.h>
#include <NodeInfo.h>

#include <gtest/gtest.h>

#include "TempFolder.h"

#include <cstring>

namespace {

// An 8-bit icon whose pixel (x, y) is index (x + 3 * y + seed) % 255.
void Paint(BBitmap* icon, int seed)
{
	uint8* bits = static_cast<uint8*>(icon->Bits());
	// Bounds are inclusive, so a width of 31 means 32 pixels. The icon is taken to be square.
	int32 size = icon->Bounds().IntegerWidth() + 1;
	for (int32 y = 0; y < size; y++) {
		for (int32 x = 0; x < size; x++)
			bits[y * icon->BytesPerRow() + x] = static_cast<uint8>((x + 3 * y + seed) % 255);
	}
}

// Compares only the visible pixels of each row, since padding up to BytesPerRow may differ. The
// size comes from the first bitmap, so the second must be at least as large.
bool SamePixels(const BBitmap& a, const BBitmap& b)
{
	int32 size = a.Bounds().IntegerWidth() + 1;
	for (int32 y = 0; y < size; y++) {
		if (memcmp(static_cast<const uint8*>(a.Bits()) + y * a.BytesPerRow(),
		           static_cast<const uint8*>(b.Bits()) + y * b.BytesPerRow(), size) != 0)
			return false;
	}
	return true;
}

} // namespace

TEST(IconTest, NodeIconsRoundTripAndGo)
{
	TempFolder folder;
	std::string path = folder.Write("out.png", "x");
	BNode node(path.c_str());
	BNodeInfo info(&node);

	for (icon_size which : {B_LARGE_ICON, B_MINI_ICON}) {
		// The enum value is the edge length in pixels: 32 gives bounds from 0 to 31.
		BRect bounds(0, 0, which - 1, which - 1);
		BBitmap icon(bounds, B_CMAP8);
		Paint(&icon, which);
		BBitmap read(bounds, B_CMAP8);
		// On the second turn the large icon is already stored, so this also shows that no small
		// icon is derived from it.
		EXPECT_EQ(info.GetIcon(&read, which), B_ENTRY_NOT_FOUND);
		ASSERT_EQ(info.SetIcon(&icon, which), B_OK);
		ASSERT_EQ(info.GetIcon(&read, which), B_OK);
		EXPECT_TRUE(SamePixels(icon, read));

		attr_info attr;
		const char* name = which == B_LARGE_ICON ? "BEOS:L:STD_ICON" : "BEOS:M:STD_ICON";
		ASSERT_EQ(node.GetAttrInfo(name, &attr), B_OK);
		EXPECT_EQ(attr.type, static_cast<uint32>(which == B_LARGE_ICON ? B_LARGE_ICON_TYPE
		                                                               : B_MINI_ICON_TYPE));
		// One byte per pixel: 1024 bytes for the large icon, 256 for the small one.
		EXPECT_EQ(attr.size, which * which);
	}

	// A null bitmap removes the icon of that size.
	ASSERT_EQ(info.SetIcon(nullptr, B_LARGE_ICON), B_OK);
	BBitmap large(BRect(0, 0, 31, 31), B_CMAP8);
	EXPECT_EQ(info.GetIcon(&large, B_LARGE_ICON), B_ENTRY_NOT_FOUND);
	BBitmap mini(BRect(0, 0, 15, 15), B_CMAP8);
	EXPECT_EQ(info.GetIcon(&mini, B_MINI_ICON), B_OK); // the other size stays
	// Removing an icon that is already gone still succeeds.
	EXPECT_EQ(info.SetIcon(nullptr, B_LARGE_ICON), B_OK);
}

TEST(IconTest, OnlyEightBitIconsOfTheRightSize)
{
	TempFolder folder;
	std::string path = folder.Write("out.png", "x");
	BNode node(path.c_str());
	BNodeInfo info(&node);
	BBitmap wrongSize(BRect(0, 0, 15, 15), B_CMAP8);
	BBitmap wrongSpace(BRect(0, 0, 31, 31), B_RGB32);
	EXPECT_EQ(info.SetIcon(&wrongSize, B_LARGE_ICON), B_BAD_VALUE);
	EXPECT_EQ(info.SetIcon(&wrongSpace, B_LARGE_ICON), B_BAD_VALUE);
	// 24 is neither of the two icon sizes.
	EXPECT_EQ(info.SetIcon(&wrongSize, static_cast<icon_size>(24)), B_BAD_VALUE);

	// A damaged icon attribute is not taken for an icon.
	ASSERT_EQ(node.WriteAttr("BEOS:L:STD_ICON", B_LARGE_ICON_TYPE, 0, "short", 5), 5);
	BBitmap icon(BRect(0, 0, 31, 31), B_CMAP8);
	// The attribute has the right name and type, but five bytes instead of 1024.
	EXPECT_EQ(info.GetIcon(&icon, B_LARGE_ICON), B_BAD_DATA);
}

TEST(IconTest, TypeIconsRoundTrip)
{
	TempFolder data;
	// Set before the type is used, so that its entry is written to the test's folder and not the
	// user's.
	ScopedEnv dataHome("XDG_DATA_HOME", data.Path().c_str());
	BMimeType type("text/x-vnd.Test-iconic");
	BBitmap icon(BRect(0, 0, 15, 15), B_CMAP8);
	Paint(&icon, 7);
	BBitmap read(BRect(0, 0, 15, 15), B_CMAP8);
	// The type is not installed yet and any error will do. Once it is, a missing icon must give
	// B_ENTRY_NOT_FOUND.
	EXPECT_NE(type.GetIcon(&read, B_MINI_ICON), B_OK);
	ASSERT_EQ(type.SetIcon(&icon, B_MINI_ICON), B_OK);
	// A new object has nothing in memory, so the icon must come from the database.
	ASSERT_EQ(BMimeType("text/x-vnd.Test-iconic").GetIcon(&read, B_MINI_ICON), B_OK);
	EXPECT_TRUE(SamePixels(icon, read));
	BBitmap large(BRect(0, 0, 31, 31), B_CMAP8);
	EXPECT_EQ(type.GetIcon(&large, B_LARGE_ICON), B_ENTRY_NOT_FOUND);
	ASSERT_EQ(type.SetIcon(nullptr, B_MINI_ICON), B_OK);
	EXPECT_EQ(type.GetIcon(&read, B_MINI_ICON), B_ENTRY_NOT_FOUND);
	EXPECT_EQ(type.Delete(), B_OK);
}
