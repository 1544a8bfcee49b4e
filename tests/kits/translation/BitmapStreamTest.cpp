/*
 * Checks a bitmap stream in both directions: a bitmap read out as a 32-byte big-endian header
 * followed by its raw rows, and such bytes written in to build a new bitmap. Header() makes good
 * and bad headers for writing, while BigEndian32() and BigEndianFloat() take apart what was read.
 * The last test joins the two directions by handing bytes read from a stream to
 * BTranslationUtils::GetBitmap().
 */
#include <BitmapStream.h>

#include <Bitmap.h>
#include <ByteOrder.h>
#include <TranslationUtils.h>
#include <TranslatorRoster.h>

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

namespace {

uint32 BigEndian32(const uint8* p)
{
	uint32 v;
	// Copied rather than read through a cast pointer, since p need not be aligned for a uint32.
	memcpy(&v, p, 4);
	return B_BENDIAN_TO_HOST_INT32(v);
}

float BigEndianFloat(const uint8* p)
{
	// The bytes are put in host order as an integer and only then taken as a float, so no float
	// ever holds swapped bytes.
	uint32 bits = BigEndian32(p);
	float f;
	memcpy(&f, &bits, 4);
	return f;
}

// The bounds are written as left, top, right and bottom at offsets 4 to 16, with left and top
// fixed at 0. The values are not checked, so that broken headers can be made too.
std::vector<uint8> Header(float right, float bottom, uint32 rowBytes, uint32 space, uint32 dataSize,
                          uint32 magic = 'bits')
{
	std::vector<uint8> bytes(32);
	auto put = [&](int offset, uint32 value) {
		value = B_HOST_TO_BENDIAN_INT32(value);
		memcpy(bytes.data() + offset, &value, 4);
	};
	auto putFloat = [&](int offset, float value) {
		uint32 bits;
		memcpy(&bits, &value, 4);
		put(offset, bits);
	};
	put(0, magic);
	putFloat(4, 0);
	putFloat(8, 0);
	putFloat(12, right);
	putFloat(16, bottom);
	put(20, rowBytes);
	put(24, space);
	put(28, dataSize);
	return bytes;
}

} // namespace

TEST(BitmapStreamTest, PresentsABitmapAsHeaderAndRows)
{
	// The stream takes the bitmap over, so the test does not delete it. It is 3 pixels wide and 2
	// high: rows of 12 bytes, 24 in all.
	BBitmap* bitmap = new BBitmap(BRect(0, 0, 2, 1), B_RGBA32);
	uint8* bits = (uint8*)bitmap->Bits();
	for (int32 i = 0; i < bitmap->BitsLength(); i++)
		bits[i] = (uint8)(i * 7 + 1);
	BBitmapStream stream(bitmap);

	EXPECT_EQ(stream.Size(), 32 + 2 * 12);
	std::vector<uint8> all(100, 0);
	// Asking for 100 bytes returns the 56 that exist.
	ASSERT_EQ(stream.ReadAt(0, all.data(), all.size()), 32 + 24);
	EXPECT_EQ(BigEndian32(all.data()), (uint32)'bits');
	EXPECT_EQ(BigEndianFloat(all.data() + 12), 2.0f);
	EXPECT_EQ(BigEndianFloat(all.data() + 16), 1.0f);
	EXPECT_EQ(BigEndian32(all.data() + 20), 12u);
	EXPECT_EQ(BigEndian32(all.data() + 24), (uint32)B_RGBA32);
	EXPECT_EQ(BigEndian32(all.data() + 28), 24u);
	EXPECT_EQ(memcmp(all.data() + 32, bits, 24), 0);

	// Reads across the end of the header and past the end of the data.
	uint8 part[8];
	// Starts at the last header field: four bytes of data size, then the first four bytes of
	// pixels.
	ASSERT_EQ(stream.ReadAt(28, part, 8), 8);
	EXPECT_EQ(memcmp(part + 4, bits, 4), 0);
	// Four bytes are left at 52, so the read comes back short; at 56, the very end, it returns 0
	// and not an error.
	EXPECT_EQ(stream.ReadAt(52, part, 8), 4);
	EXPECT_EQ(stream.ReadAt(56, part, 8), 0);
}

TEST(BitmapStreamTest, WrittenStreamBuildsABitmapThatDetachHandsOver)
{
	BBitmapStream stream;
	BBitmap* none = nullptr;
	EXPECT_EQ(stream.DetachBitmap(&none), B_ERROR);

	// Right 1 and bottom 2 mean 2 by 3 pixels, so 3 rows of 8 bytes make 24.
	std::vector<uint8> header = Header(1, 2, 8, B_RGB32, 24);
	// The header in two pieces, then the rows in uneven pieces.
	ASSERT_EQ(stream.Write(header.data(), 10), 10);
	EXPECT_EQ(stream.Bitmap(), nullptr);
	ASSERT_EQ(stream.Write(header.data() + 10, 22), 22);
	// The bitmap exists as soon as byte 32 of the header is in, before any pixel has been written.
	ASSERT_NE(stream.Bitmap(), nullptr);
	uint8 rows[24];
	for (int i = 0; i < 24; i++)
		rows[i] = (uint8)(100 + i);
	ASSERT_EQ(stream.Write(rows, 5), 5);
	ASSERT_EQ(stream.Write(rows + 5, 19), 19);
	EXPECT_LT(stream.Write(rows, 1), 0) << "writing past the picture";

	BBitmap* bitmap = nullptr;
	ASSERT_EQ(stream.DetachBitmap(&bitmap), B_OK);
	ASSERT_NE(bitmap, nullptr);
	EXPECT_EQ(bitmap->Bounds(), BRect(0, 0, 1, 2));
	EXPECT_EQ(bitmap->ColorSpace(), B_RGB32);
	ASSERT_EQ(bitmap->BytesPerRow(), 8);
	EXPECT_EQ(memcmp(bitmap->Bits(), rows, 24), 0);
	EXPECT_EQ(stream.DetachBitmap(&none), B_ERROR) << "the stream no longer has it";
	// Detaching passed ownership to the caller.
	delete bitmap;
}

TEST(BitmapStreamTest, RefusesBadHeaders)
{
	struct Case {
		const char* what;
		std::vector<uint8> header;
	};
	// Each header breaks one rule. Rows too short: 4 pixels need 16 bytes, not 8. Data too small:
	// 2 rows of 8 need 16. The huge picture has a million rows of 4,000,000 bytes, far more than a
	// 32-bit size can hold.
	const Case cases[] = {
	    {"wrong magic", Header(1, 1, 8, B_RGB32, 16, 'bitz')},
	    {"rows too short", Header(3, 1, 8, B_RGB32, 16)},
	    {"data too small", Header(1, 1, 8, B_RGB32, 8)},
	    {"unknown space", Header(1, 1, 8, 0x7777, 16)},
	    {"negative extent", Header(-5, 1, 8, B_RGB32, 16)},
	    {"fractional bounds", Header(1.5f, 1, 8, B_RGB32, 16)},
	    {"huge picture", Header(1e6f - 1, 1e6f - 1, 4000000, B_RGB32, 0xffffffff)},
	};
	for (const Case& c : cases) {
		BBitmapStream stream;
		EXPECT_LT(stream.Write(c.header.data(), c.header.size()), 0) << c.what;
		EXPECT_EQ(stream.Bitmap(), nullptr) << c.what;
	}
}

TEST(BitmapStreamTest, GetBitmapReadsTheNativeFormatWithoutATranslator)
{
	BBitmap* original = new BBitmap(BRect(0, 0, 4, 2), B_RGB32);
	for (int32 i = 0; i < original->BitsLength(); i++)
		((uint8*)original->Bits())[i] = (uint8)(i * 3);
	BBitmapStream stream(original);
	std::vector<uint8> bytes(stream.Size());
	ASSERT_EQ(stream.ReadAt(0, bytes.data(), bytes.size()), (ssize_t)bytes.size());

	// With no translators to turn to, the bitmap can only come from reading the native format
	// directly.
	BTranslatorRoster empty;
	BMemoryIO native(bytes.data(), bytes.size());
	std::unique_ptr<BBitmap> copy(BTranslationUtils::GetBitmap(&native, &empty));
	ASSERT_NE(copy, nullptr);
	EXPECT_EQ(copy->Bounds(), original->Bounds());
	EXPECT_EQ(memcmp(copy->Bits(), original->Bits(), original->BitsLength()), 0);

	BMemoryIO cut(bytes.data(), bytes.size() - 1);
	EXPECT_EQ(BTranslationUtils::GetBitmap(&cut, &empty), nullptr);
	// The 37 characters are more than a header's 32 bytes, so this is refused for its content and
	// not for its length.
	BMemoryIO text("not a picture at all, just some words", 37);
	EXPECT_EQ(BTranslationUtils::GetBitmap(&text, &empty), nullptr);
}
