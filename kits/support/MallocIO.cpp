// BMallocIO: a stream over a heap buffer that grows, in steps of the block size, as it is
// written.
#include <DataIO.h>

#include "BufferIOBookkeeping.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

BMallocIO::BMallocIO() = default;

BMallocIO::~BMallocIO()
{
	free(fData);
}

ssize_t BMallocIO::ReadAt(off_t position, void* buffer, size_t size)
{
	return BPrivate::read_buffer_at(fData, fLength, position, buffer, size);
}

ssize_t BMallocIO::WriteAt(off_t position, const void* buffer, size_t size)
{
	if (position < 0 || (buffer == nullptr && size > 0))
		return B_BAD_VALUE;
	if (size == 0)
		return 0;
	if ((uint64)position > SIZE_MAX - size)
		return B_NO_MEMORY;
	size_t end = (size_t)position + size;
	if (end > fLength) {
		status_t status = SetSize((off_t)end);
		if (status != B_OK)
			return status;
	}
	memcpy(fData + position, buffer, size);
	return size;
}

off_t BMallocIO::Seek(off_t position, uint32 seekMode)
{
	return BPrivate::seek_buffer(&fPosition, position, seekMode, fLength);
}

status_t BMallocIO::SetSize(off_t size)
{
	if (size < 0)
		return B_BAD_VALUE;
	if (size == 0) {
		free(fData);
		fData = nullptr;
		fMallocSize = 0;
		fLength = 0;
		return B_OK;
	}
	if ((uint64)size > SIZE_MAX - fBlockSize)
		return B_NO_MEMORY;
	size_t newSize = ((size_t)size + fBlockSize - 1) / fBlockSize * fBlockSize;
	bool grows = newSize > fMallocSize;
	// Growing by at least half keeps many small writes from copying the buffer each time.
	if (grows && newSize < fMallocSize + fMallocSize / 2 && fMallocSize < SIZE_MAX / 2) {
		size_t grown = fMallocSize + fMallocSize / 2;
		newSize = (grown + fBlockSize - 1) / fBlockSize * fBlockSize;
	}
	// Growing into the room such a step left needs no new buffer; only a cut gives room back.
	if (grows || ((size_t)size < fLength && newSize != fMallocSize)) {
		char* data = (char*)realloc(fData, newSize);
		if (data == nullptr)
			return B_NO_MEMORY;
		fData = data;
		fMallocSize = newSize;
	}
	// A gap left by growing reads as zeros.
	if ((size_t)size > fLength)
		memset(fData + fLength, 0, (size_t)size - fLength);
	fLength = (size_t)size;
	return B_OK;
}

void BMallocIO::SetBlockSize(size_t blockSize)
{
	fBlockSize = blockSize > 0 ? blockSize : 1;
}
