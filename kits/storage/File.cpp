/*
 * Opens files for reading and writing through POSIX descriptors and reports results as status
 * codes or byte counts. The SetTo forms for a ref, an entry or a folder reduce their argument to a
 * path and end in the path form, which opens the node and records the open mode. BNode holds the
 * descriptor and the status; fMode sits beside them and decides whether reading and writing are
 * allowed. The I/O methods check the status before they touch the descriptor.
 */
#include "File.h"

#include "StoragePrivate.h"

#include <Directory.h>
#include <Entry.h>

#include <cerrno>
#include <unistd.h>

using namespace BPrivate::Storage;

namespace {

// Bits outside this mask are kept out of the open flags, though fMode later stores the caller's
// value unmasked.
const uint32 kOpenModeMask = O_ACCMODE | O_CREAT | O_TRUNC | O_EXCL | O_APPEND;

} // namespace

BFile::BFile(const BFile& file) : BNode(file), BPositionIO(), fMode(file.fMode) {}

BFile::BFile(const entry_ref* ref, uint32 openMode)
{
	SetTo(ref, openMode);
}

BFile::BFile(const BEntry* entry, uint32 openMode)
{
	SetTo(entry, openMode);
}

BFile::BFile(const char* path, uint32 openMode)
{
	SetTo(path, openMode);
}

BFile::BFile(const BDirectory* dir, const char* path, uint32 openMode)
{
	SetTo(dir, path, openMode);
}

BFile::~BFile() = default;

status_t BFile::SetTo(const entry_ref* ref, uint32 openMode)
{
	Unset();
	if (ref == nullptr) {
		SetStatus(B_BAD_VALUE);
		return B_BAD_VALUE;
	}
	std::string path;
	status_t status = PathForRef(ref, &path);
	if (status != B_OK) {
		SetStatus(status);
		return status;
	}
	return SetTo(path.c_str(), openMode);
}

status_t BFile::SetTo(const BEntry* entry, uint32 openMode)
{
	Unset();
	if (entry == nullptr || entry->InitCheck() != B_OK) {
		status_t status = entry == nullptr ? B_BAD_VALUE : entry->InitCheck();
		SetStatus(status);
		return status;
	}
	return SetTo(entry->PathString(), openMode);
}

status_t BFile::SetTo(const char* path, uint32 openMode)
{
	Unset();
	if (path == nullptr || path[0] == '\0') {
		SetStatus(B_BAD_VALUE);
		return B_BAD_VALUE;
	}
	std::string normalized = BPrivate::Storage::NormalizePath(path);
	int flags = static_cast<int>(openMode & kOpenModeMask);
	status_t status = normalized.empty() ? B_ERROR : OpenNode(normalized, flags);
	if (status == B_OK) {
		struct stat st;
		// Checked on the open descriptor, so the answer is about the file that was opened even if
		// the path is replaced meanwhile. A read-only open of a folder succeeds, hence the test.
		if (fstat(FD(), &st) != 0)
			status = LastErrorStatus();
		else if (S_ISDIR(st.st_mode))
			status = B_IS_A_DIRECTORY;
		if (status != B_OK)
			CloseNode();
	}
	// After a failure fMode stays 0, as Unset() left it.
	if (status == B_OK)
		fMode = openMode;
	SetStatus(status);
	return status;
}

status_t BFile::SetTo(const BDirectory* dir, const char* path, uint32 openMode)
{
	Unset();
	if (dir == nullptr || dir->InitCheck() != B_OK || path == nullptr || path[0] == '\0') {
		SetStatus(B_BAD_VALUE);
		return B_BAD_VALUE;
	}
	return SetTo(dir->Resolve(path).c_str(), openMode);
}

void BFile::Unset()
{
	BNode::Unset();
	fMode = 0;
}

bool BFile::IsReadable() const
{
	// The access mode is a value in two bits, not a set of flags, and O_RDONLY is 0. An unset file
	// with fMode 0 would thus pass for readable without the InitCheck() test.
	return InitCheck() == B_OK && (fMode & O_ACCMODE) != O_WRONLY;
}

bool BFile::IsWritable() const
{
	return InitCheck() == B_OK && (fMode & O_ACCMODE) != O_RDONLY;
}

ssize_t BFile::Read(void* buffer, size_t size)
{
	if (InitCheck() != B_OK)
		return InitCheck();
	if (!IsReadable())
		return B_NOT_ALLOWED;
	ssize_t result = read(FD(), buffer, size);
	return result >= 0 ? result : LastErrorStatus();
}

ssize_t BFile::Write(const void* buffer, size_t size)
{
	if (InitCheck() != B_OK)
		return InitCheck();
	if (!IsWritable())
		return B_NOT_ALLOWED;
	ssize_t result = write(FD(), buffer, size);
	return result >= 0 ? result : LastErrorStatus();
}

ssize_t BFile::ReadAt(off_t position, void* buffer, size_t size)
{
	if (InitCheck() != B_OK)
		return InitCheck();
	if (!IsReadable())
		return B_NOT_ALLOWED;
	if (position < 0)
		return B_BAD_VALUE;
	// pread() leaves the stream position alone, so ReadAt() does not disturb a sequence of Read()
	// calls.
	ssize_t result = pread(FD(), buffer, size, position);
	return result >= 0 ? result : LastErrorStatus();
}

ssize_t BFile::WriteAt(off_t position, const void* buffer, size_t size)
{
	if (InitCheck() != B_OK)
		return InitCheck();
	if (!IsWritable())
		return B_NOT_ALLOWED;
	if (position < 0)
		return B_BAD_VALUE;
	ssize_t result = pwrite(FD(), buffer, size, position);
	return result >= 0 ? result : LastErrorStatus();
}

off_t BFile::Seek(off_t position, uint32 seekMode)
{
	if (InitCheck() != B_OK)
		return InitCheck();
	off_t result = lseek(FD(), position, static_cast<int>(seekMode));
	return result >= 0 ? result : LastErrorStatus();
}

off_t BFile::Position() const
{
	if (InitCheck() != B_OK)
		return InitCheck();
	// Moving by 0 from the current place reports the position without changing it.
	off_t result = lseek(FD(), 0, SEEK_CUR);
	return result >= 0 ? result : LastErrorStatus();
}

status_t BFile::SetSize(off_t size)
{
	if (InitCheck() != B_OK)
		return InitCheck();
	if (size < 0)
		return B_BAD_VALUE;
	if (!IsWritable())
		return B_NOT_ALLOWED;
	// ftruncate() cuts the file or extends it with zero bytes and does not move the position,
	// which may then lie past the end.
	return ftruncate(FD(), size) == 0 ? B_OK : LastErrorStatus();
}

status_t BFile::GetSize(off_t* size) const
{
	// The qualifier is needed: a plain GetSize() would call this method again without end.
	return BNode::GetSize(size);
}

BFile& BFile::operator=(const BFile& file)
{
	if (this != &file) {
		BNode::operator=(file);
		// Tested after BNode's assignment, so a copy that did not come up valid gets mode 0.
		fMode = InitCheck() == B_OK ? file.fMode : 0;
	}
	return *this;
}
