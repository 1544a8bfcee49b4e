// Swapping arrays of typed values.
#include <ByteOrder.h>

namespace {

// The size of the single numbers a value of the type is made of, 1 for bytes, 0 for unknown.
size_t ElementSize(type_code type)
{
	switch (type) {
	case B_BOOL_TYPE:
	case B_CHAR_TYPE:
	case B_INT8_TYPE:
	case B_UINT8_TYPE:
	case B_STRING_TYPE:
	case B_ASCII_TYPE:
	case B_MIME_TYPE:
	case B_MIME_STRING_TYPE:
	case B_RAW_TYPE:
	case B_RGB_COLOR_TYPE:
	case B_PATTERN_TYPE:
	case B_COLOR_8_BIT_TYPE:
	case B_GRAYSCALE_8_BIT_TYPE:
	case B_MONOCHROME_1_BIT_TYPE:
	case B_LARGE_ICON_TYPE:
	case B_MINI_ICON_TYPE:
		return 1;
	case B_INT16_TYPE:
	case B_UINT16_TYPE:
		return 2;
	case B_INT32_TYPE:
	case B_UINT32_TYPE:
	case B_FLOAT_TYPE:
	// Points and rects count by their 4-byte members, so 16 bytes of B_RECT_TYPE are swapped as
	// four separate numbers.
	case B_POINT_TYPE:
	case B_RECT_TYPE:
	case B_RGB_32_BIT_TYPE:
		return 4;
	case B_INT64_TYPE:
	case B_UINT64_TYPE:
	case B_DOUBLE_TYPE:
	case B_OFF_T_TYPE:
	case B_TIME_TYPE:
	case B_SIZE_T_TYPE:
	case B_SSIZE_T_TYPE:
		return 8;
	default:
		return 0;
	}
}

// Both directions of a byte order give the same answer, since the swap undoes itself. A
// little-endian host swaps for the two big-endian actions and for B_SWAP_ALWAYS; a value outside
// the enum swaps nothing.
bool NeedsSwap(swap_action action)
{
	switch (action) {
	case B_SWAP_HOST_TO_LENDIAN:
	case B_SWAP_LENDIAN_TO_HOST:
		return B_HOST_IS_BENDIAN;
	case B_SWAP_HOST_TO_BENDIAN:
	case B_SWAP_BENDIAN_TO_HOST:
		return B_HOST_IS_LENDIAN;
	case B_SWAP_ALWAYS:
		return true;
	}
	return false;
}

} // namespace

bool is_type_swapped(type_code type)
{
	return ElementSize(type) > 1;
}

status_t swap_data(type_code type, void* data, size_t length, swap_action action)
{
	size_t size = ElementSize(type);
	// The test for size 0 must come first, as it keeps the remainder from dividing by zero. Null
	// data passes only with length 0.
	if (size == 0 || (data == nullptr && length > 0) || length % size != 0)
		return B_BAD_VALUE;
	// Arguments are checked before this shortcut, so a bad length fails on every host, whether or
	// not a swap is due.
	if (size == 1 || !NeedsSwap(action))
		return B_OK;
	uint8* bytes = (uint8*)data;
	for (size_t offset = 0; offset < length; offset += size) {
		// memcpy keeps unaligned arrays legal.
		if (size == 2) {
			uint16 value;
			memcpy(&value, bytes + offset, 2);
			value = __swap_int16(value);
			memcpy(bytes + offset, &value, 2);
		} else if (size == 4) {
			uint32 value;
			memcpy(&value, bytes + offset, 4);
			value = __swap_int32(value);
			memcpy(bytes + offset, &value, 4);
		} else {
			// ElementSize leaves only 8 here.
			uint64 value;
			memcpy(&value, bytes + offset, 8);
			value = __swap_int64(value);
			memcpy(bytes + offset, &value, 8);
		}
	}
	return B_OK;
}
