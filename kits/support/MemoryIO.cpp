// BMemoryIO: a stream over a fixed buffer of the caller's; it never grows past that buffer.
#include <DataIO.h>

#include "BufferIOBookkeeping.h"

#include <cstdint>
#include <cstring>

BMemoryIO::BMemoryIO(void* buffer, size_t length)
    : fBuffer((uint8*)buffer), fLength(length), fBufferSize(length), fReadOnly(false)
{
}

BMemoryIO::BMemoryIO(const void* buffer, size_t length)
    : fBuffer((uint8*)const_cast<void*>(buffer)), fLength(length), fBufferSize(length),
      fReadOnly(true)
{
}

ssize_t BMemoryIO::ReadAt(off_t position, void* buffer, size_t size)
{
	return BPrivate::read_buffer_at(fBuffer, fLength, position, buffer, size);
}

ssize_t BMemoryIO::WriteAt(off_t position, const void* buffer, size_t size)
{
	if (fReadOnly)
		return B_NOT_ALLOWED;
	if (position < 0 || (buffer == nullptr && size > 0))
		return B_BAD_VALUE;
	if ((uint64)position >= fBufferSize || size == 0)
		return 0;
	size_t available = fBufferSize - (size_t)position;
	if (size > available)
		size = available;
	// A write past the bytes in use leaves no stale bytes in the gap.
	if ((size_t)position > fLength)
		memset(fBuffer + fLength, 0, (size_t)position - fLength);
	memcpy(fBuffer + position, buffer, size);
	if ((size_t)position + size > fLength)
		fLength = (size_t)position + size;
	return size;
}

off_t BMemoryIO::Seek(off_t position, uint32 seekMode)
{
	return BPrivate::seek_buffer(&fPosition, position, seekMode, fLength);
}

status_t BMemoryIO::SetSize(off_t size)
{
	if (fReadOnly)
		return B_NOT_ALLOWED;
	if (size < 0 || (uint64)size > fBufferSize)
		return B_ERROR;
	if ((size_t)size > fLength)
		memset(fBuffer + fLength, 0, (size_t)size - fLength);
	fLength = (size_t)size;
	return B_OK;
}
