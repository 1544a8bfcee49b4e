// Byte order: swapping 16-, 32- and 64-bit values and floats between the host's order and
// little or big endian, and swapping arrays of typed data.
#pragma once

#include <SupportDefs.h>

#include <cstring>

#if __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
#define B_HOST_IS_LENDIAN 1
#define B_HOST_IS_BENDIAN 0
#else
#define B_HOST_IS_LENDIAN 0
#define B_HOST_IS_BENDIAN 1
#endif

inline uint16 __swap_int16(uint16 value)
{
	return __builtin_bswap16(value);
}

inline uint32 __swap_int32(uint32 value)
{
	return __builtin_bswap32(value);
}

inline uint64 __swap_int64(uint64 value)
{
	return __builtin_bswap64(value);
}

inline float __swap_float(float value)
{
	uint32 bits;
	memcpy(&bits, &value, sizeof(bits));
	bits = __builtin_bswap32(bits);
	memcpy(&value, &bits, sizeof(bits));
	return value;
}

inline double __swap_double(double value)
{
	uint64 bits;
	memcpy(&bits, &value, sizeof(bits));
	bits = __builtin_bswap64(bits);
	memcpy(&value, &bits, sizeof(bits));
	return value;
}

#define B_SWAP_INT16(x) __swap_int16(x)
#define B_SWAP_INT32(x) __swap_int32(x)
#define B_SWAP_INT64(x) __swap_int64(x)
#define B_SWAP_FLOAT(x) __swap_float(x)
#define B_SWAP_DOUBLE(x) __swap_double(x)

#if B_HOST_IS_LENDIAN
#define B_HOST_TO_LENDIAN_INT16(x) ((uint16)(x))
#define B_HOST_TO_LENDIAN_INT32(x) ((uint32)(x))
#define B_HOST_TO_LENDIAN_INT64(x) ((uint64)(x))
#define B_HOST_TO_LENDIAN_FLOAT(x) ((float)(x))
#define B_HOST_TO_LENDIAN_DOUBLE(x) ((double)(x))
#define B_HOST_TO_BENDIAN_INT16(x) __swap_int16(x)
#define B_HOST_TO_BENDIAN_INT32(x) __swap_int32(x)
#define B_HOST_TO_BENDIAN_INT64(x) __swap_int64(x)
#define B_HOST_TO_BENDIAN_FLOAT(x) __swap_float(x)
#define B_HOST_TO_BENDIAN_DOUBLE(x) __swap_double(x)
#else
#define B_HOST_TO_LENDIAN_INT16(x) __swap_int16(x)
#define B_HOST_TO_LENDIAN_INT32(x) __swap_int32(x)
#define B_HOST_TO_LENDIAN_INT64(x) __swap_int64(x)
#define B_HOST_TO_LENDIAN_FLOAT(x) __swap_float(x)
#define B_HOST_TO_LENDIAN_DOUBLE(x) __swap_double(x)
#define B_HOST_TO_BENDIAN_INT16(x) ((uint16)(x))
#define B_HOST_TO_BENDIAN_INT32(x) ((uint32)(x))
#define B_HOST_TO_BENDIAN_INT64(x) ((uint64)(x))
#define B_HOST_TO_BENDIAN_FLOAT(x) ((float)(x))
#define B_HOST_TO_BENDIAN_DOUBLE(x) ((double)(x))
#endif

// Swapping is its own inverse, so reading is the same operation as writing.
#define B_LENDIAN_TO_HOST_INT16(x) B_HOST_TO_LENDIAN_INT16(x)
#define B_LENDIAN_TO_HOST_INT32(x) B_HOST_TO_LENDIAN_INT32(x)
#define B_LENDIAN_TO_HOST_INT64(x) B_HOST_TO_LENDIAN_INT64(x)
#define B_LENDIAN_TO_HOST_FLOAT(x) B_HOST_TO_LENDIAN_FLOAT(x)
#define B_LENDIAN_TO_HOST_DOUBLE(x) B_HOST_TO_LENDIAN_DOUBLE(x)
#define B_BENDIAN_TO_HOST_INT16(x) B_HOST_TO_BENDIAN_INT16(x)
#define B_BENDIAN_TO_HOST_INT32(x) B_HOST_TO_BENDIAN_INT32(x)
#define B_BENDIAN_TO_HOST_INT64(x) B_HOST_TO_BENDIAN_INT64(x)
#define B_BENDIAN_TO_HOST_FLOAT(x) B_HOST_TO_BENDIAN_FLOAT(x)
#define B_BENDIAN_TO_HOST_DOUBLE(x) B_HOST_TO_BENDIAN_DOUBLE(x)

enum swap_action {
	B_SWAP_HOST_TO_LENDIAN,
	B_SWAP_HOST_TO_BENDIAN,
	B_SWAP_LENDIAN_TO_HOST,
	B_SWAP_BENDIAN_TO_HOST,
	B_SWAP_ALWAYS,
};

// Swaps length bytes of an array of values of the given type in place. Types of one byte and
// strings are left alone; B_BAD_VALUE for a type that has no fixed element size or a length that
// is no multiple of it.
status_t swap_data(type_code type, void* data, size_t length, swap_action action);
// True for the types whose values swap_data changes.
bool is_type_swapped(type_code type);
