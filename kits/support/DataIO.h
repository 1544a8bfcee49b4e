// Byte streams: BDataIO reads and writes, BPositionIO adds random access; BMallocIO keeps its
// bytes in a growing heap buffer, BMemoryIO works on a fixed buffer of the caller's.
//
// Positions may be set past the end. A BMallocIO grows when written there, and the gap reads as
// zeros; a BMemoryIO never grows past its buffer (a write is cut short there) and, made over a
// const buffer, refuses writes with B_NOT_ALLOWED. Reading at or past the end gives 0 bytes.
#pragma once

#include <SupportDefs.h>
#include <cstdio>

class BDataIO {
public:
	BDataIO() = default;
	virtual ~BDataIO();
	BDataIO(const BDataIO&) = delete;
	BDataIO& operator=(const BDataIO&) = delete;

	// The number of bytes moved, or a negative status code.
	virtual ssize_t Read(void* buffer, size_t size);
	virtual ssize_t Write(const void* buffer, size_t size);

	// Read or write exactly size bytes; a short transfer is B_IO_ERROR, other errors pass through.
	status_t ReadExactly(void* buffer, size_t size, size_t* bytesRead = nullptr);
	status_t WriteExactly(const void* buffer, size_t size, size_t* bytesWritten = nullptr);
};

class BPositionIO : public BDataIO {
public:
	ssize_t Read(void* buffer, size_t size) override;
	ssize_t Write(const void* buffer, size_t size) override;

	virtual ssize_t ReadAt(off_t position, void* buffer, size_t size) = 0;
	virtual ssize_t WriteAt(off_t position, const void* buffer, size_t size) = 0;

	// seekMode is SEEK_SET, SEEK_CUR or SEEK_END; returns the new position or an error.
	virtual off_t Seek(off_t position, uint32 seekMode) = 0;
	virtual off_t Position() const = 0;

	virtual status_t SetSize(off_t size);
	virtual status_t GetSize(off_t* size) const;
};

class BMemoryIO : public BPositionIO {
public:
	BMemoryIO(void* buffer, size_t length);
	BMemoryIO(const void* buffer, size_t length); // read-only

	ssize_t ReadAt(off_t position, void* buffer, size_t size) override;
	ssize_t WriteAt(off_t position, const void* buffer, size_t size) override;
	off_t Seek(off_t position, uint32 seekMode) override;
	off_t Position() const override { return fPosition; }
	status_t SetSize(off_t size) override;

private:
	uint8* fBuffer;
	size_t fLength;     // bytes in use
	size_t fBufferSize; // bytes available
	off_t fPosition = 0;
	bool fReadOnly;
};

class BMallocIO : public BPositionIO {
public:
	BMallocIO();
	~BMallocIO() override;

	ssize_t ReadAt(off_t position, void* buffer, size_t size) override;
	ssize_t WriteAt(off_t position, const void* buffer, size_t size) override;
	off_t Seek(off_t position, uint32 seekMode) override;
	off_t Position() const override { return fPosition; }
	status_t SetSize(off_t size) override;

	void SetBlockSize(size_t blockSize);
	const void* Buffer() const { return fData; }
	size_t BufferLength() const { return fLength; }

private:
	size_t fBlockSize = 256;
	size_t fMallocSize = 0;
	size_t fLength = 0;
	char* fData = nullptr;
	off_t fPosition = 0;
};
