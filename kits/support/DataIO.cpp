// BDataIO and BPositionIO: the stream interfaces and their shared helpers.
#include <DataIO.h>

BDataIO::~BDataIO() = default;

ssize_t BDataIO::Read(void*, size_t)
{
	return B_NOT_SUPPORTED;
}

ssize_t BDataIO::Write(const void*, size_t)
{
	return B_NOT_SUPPORTED;
}

// Repeats Read until size bytes have arrived, as one call may give fewer. With size 10, reads of 4
// and 6 succeed; 4 and then 0 give B_IO_ERROR. Size 0 succeeds without calling Read.
status_t BDataIO::ReadExactly(void* buffer, size_t size, size_t* bytesRead)
{
	uint8* out = (uint8*)buffer;
	size_t done = 0;
	status_t status = B_OK;
	while (done < size) {
		ssize_t read = Read(out + done, size - done);
		if (read < 0) {
			status = (status_t)read;
			break;
		}
		if (read == 0) {
			status = B_IO_ERROR;
			break;
		}
		done += read;
	}
	// The count is stored on failure too, so the caller knows how much of the buffer was filled.
	if (bytesRead != nullptr)
		*bytesRead = done;
	return status;
}

status_t BDataIO::WriteExactly(const void* buffer, size_t size, size_t* bytesWritten)
{
	const uint8* in = (const uint8*)buffer;
	size_t done = 0;
	status_t status = B_OK;
	while (done < size) {
		ssize_t written = Write(in + done, size - done);
		if (written < 0) {
			status = (status_t)written;
			break;
		}
		if (written == 0) {
			status = B_IO_ERROR;
			break;
		}
		done += written;
	}
	if (bytesWritten != nullptr)
		*bytesWritten = done;
	return status;
}

// Built on ReadAt, with the position moved by what was really read; at the end or on an error it
// stays put.
ssize_t BPositionIO::Read(void* buffer, size_t size)
{
	off_t position = Position();
	ssize_t read = ReadAt(position, buffer, size);
	if (read > 0)
		Seek(position + read, SEEK_SET);
	return read;
}

ssize_t BPositionIO::Write(const void* buffer, size_t size)
{
	off_t position = Position();
	ssize_t written = WriteAt(position, buffer, size);
	if (written > 0)
		Seek(position + written, SEEK_SET);
	return written;
}

// The default for streams that cannot be resized.
status_t BPositionIO::SetSize(off_t)
{
	return B_ERROR;
}

status_t BPositionIO::GetSize(off_t* size) const
{
	if (size == nullptr)
		return B_BAD_VALUE;
	// Seeking is the one way every stream can tell its end; the position is put back after.
	BPositionIO* self = const_cast<BPositionIO*>(this);
	off_t position = Position();
	off_t end = self->Seek(0, SEEK_END);
	if (end < 0)
		return (status_t)end;
	// *size is written only once the position is restored, so a failure in either seek leaves the
	// caller's value alone.
	off_t back = self->Seek(position, SEEK_SET);
	if (back < 0)
		return (status_t)back;
	*size = end;
	return B_OK;
}
