// What the streams over a buffer share: reading from the bytes in use and moving the position.
#pragma once

#include <SupportDefs.h>

#include <cstdint>
#include <cstdio>
#include <cstring>

namespace BPrivate {

// Copies what there is of size bytes at position from data, which holds length bytes in use;
// the number copied (0 at or past the end), or B_BAD_VALUE.
inline ssize_t read_buffer_at(const void* data, size_t length, off_t position, void* buffer,
                              size_t size)
{
	if (position < 0 || (buffer == nullptr && size > 0))
		return B_BAD_VALUE;
	if ((uint64)position >= length || size == 0)
		return 0;
	size_t available = length - (size_t)position;
	if (size > available)
		size = available;
	memcpy(buffer, (const uint8*)data + position, size);
	return size;
}

// Moves *current as Seek does, for a stream of length bytes; the new position or B_BAD_VALUE.
inline off_t seek_buffer(off_t* current, off_t position, uint32 seekMode, size_t length)
{
	off_t base;
	switch (seekMode) {
	case SEEK_SET:
		base = 0;
		break;
	case SEEK_CUR:
		base = *current;
		break;
	case SEEK_END:
		base = (off_t)length;
		break;
	default:
		return B_BAD_VALUE;
	}
	if (position < -base || position > INT64_MAX - base)
		return B_BAD_VALUE;
	*current = base + position;
	return *current;
}

} // namespace BPrivate
