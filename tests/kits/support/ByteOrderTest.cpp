// Byte-order macros and swapping typed arrays.
#include <ByteOrder.h>

#include <gtest/gtest.h>

#include <cstring>

namespace {

// Looks at the bytes in memory instead of the numeric value, so the same expectations hold on a
// host of either byte order.
TEST(ByteOrder, MacrosPutBytesInTheNamedOrder)
{
	uint32 big = B_HOST_TO_BENDIAN_INT32(0x01020304);
	uint32 little = B_HOST_TO_LENDIAN_INT32(0x01020304);
	const uint8 bigBytes[] = {1, 2, 3, 4};
	const uint8 littleBytes[] = {4, 3, 2, 1};
	EXPECT_EQ(memcmp(&big, bigBytes, 4), 0);
	EXPECT_EQ(memcmp(&little, littleBytes, 4), 0);

	uint16 big16 = B_HOST_TO_BENDIAN_INT16(0x0102);
	EXPECT_EQ(((uint8*)&big16)[0], 1);
	uint64 big64 = B_HOST_TO_BENDIAN_INT64(0x0102030405060708ULL);
	EXPECT_EQ(((uint8*)&big64)[0], 1);
	EXPECT_EQ(((uint8*)&big64)[7], 8);

	EXPECT_EQ(B_BENDIAN_TO_HOST_INT32(big), 0x01020304u);
	EXPECT_EQ(B_LENDIAN_TO_HOST_INT16(B_HOST_TO_LENDIAN_INT16(0xbeef)), 0xbeef);
	// The swap macros exchange bytes whatever the host's order, unlike the conversions above.
	EXPECT_EQ(B_SWAP_INT16(0x1234), 0x3412);
	EXPECT_FLOAT_EQ(B_BENDIAN_TO_HOST_FLOAT(B_HOST_TO_BENDIAN_FLOAT(1.5f)), 1.5f);
	EXPECT_DOUBLE_EQ(B_SWAP_DOUBLE(B_SWAP_DOUBLE(-2.25)), -2.25);
}

// The three swaps run on the same array, each starting from the previous result: pairs give 2 1 4
// 3, swapping fours turns that into 3 4 1 2, and swapping all eight reverses the whole row to 6 5
// 8 7 2 1 4 3.
TEST(ByteOrder, SwapData)
{
	uint8 data[] = {1, 2, 3, 4, 5, 6, 7, 8};
	EXPECT_EQ(swap_data(B_INT16_TYPE, data, 8, B_SWAP_ALWAYS), B_OK);
	EXPECT_EQ(memcmp(data, (const uint8[]){2, 1, 4, 3, 6, 5, 8, 7}, 8), 0);
	EXPECT_EQ(swap_data(B_INT32_TYPE, data, 8, B_SWAP_ALWAYS), B_OK);
	EXPECT_EQ(memcmp(data, (const uint8[]){3, 4, 1, 2, 7, 8, 5, 6}, 8), 0);
	EXPECT_EQ(swap_data(B_INT64_TYPE, data, 8, B_SWAP_ALWAYS), B_OK);
	EXPECT_EQ(memcmp(data, (const uint8[]){6, 5, 8, 7, 2, 1, 4, 3}, 8), 0);

	// Bytes and strings stay; to the host's own order nothing moves.
	uint8 copy[8];
	memcpy(copy, data, 8);
	EXPECT_EQ(swap_data(B_STRING_TYPE, data, 8, B_SWAP_ALWAYS), B_OK);
	EXPECT_EQ(swap_data(B_INT32_TYPE, data, 8,
	                    B_HOST_IS_LENDIAN ? B_SWAP_HOST_TO_LENDIAN : B_SWAP_HOST_TO_BENDIAN),
	          B_OK);
	EXPECT_EQ(memcmp(data, copy, 8), 0);

	// The length must be a whole number of elements; 6 bytes hold one and a half int32 values. An
	// unknown type code is refused in the same way.
	EXPECT_EQ(swap_data(B_INT32_TYPE, data, 6, B_SWAP_ALWAYS), B_BAD_VALUE);
	EXPECT_EQ(swap_data('QQQQ', data, 8, B_SWAP_ALWAYS), B_BAD_VALUE);
	EXPECT_TRUE(is_type_swapped(B_RECT_TYPE));
	EXPECT_FALSE(is_type_swapped(B_STRING_TYPE));
}

} // namespace
