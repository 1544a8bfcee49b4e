/*
 * Keeps an output in a temporary file until it is complete, then gives it its final name. The
 * constructor tries an unnamed file and falls back to a hidden named one; fNamed records which it
 * is and steers both the placing and the cleanup. Data goes through ReadAt and WriteAt at explicit
 * positions, while Seek only moves fPosition. One of the two Place methods may succeed once, after
 * which fPlaced refuses another. An object destroyed before that leaves no file behind.
 */
#include "OutputFile.h"

#include "OutputPath.h"

#include <TemporaryFiles.h>

#include <Errors.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

// The file mode a created file gets: 0666 less the process's umask (read without changing it,
// since other threads may create files meanwhile).
static mode_t CreationMode()
{
	// Worked out once, on the first call, and kept for the process. Without a readable Umask line
	// the mask is 022, which gives 0666 & ~022 = 0644.
	static const mode_t mode = [] {
		mode_t mask = 022;
		if (FILE* status = fopen("/proc/self/status", "r")) {
			char line[128];
			while (fgets(line, sizeof(line), status) != nullptr) {
				unsigned int value;
				if (sscanf(line, "Umask: %o", &value) == 1) {
					mask = value;
					break;
				}
			}
			fclose(status);
		}
		return (mode_t)(0666 & ~mask);
	}();
	return mode;
}

std::string OutputFile::FolderOf(const std::string& path)
{
	size_t slash = path.rfind('/');
	return slash == std::string::npos ? std::string("./") : path.substr(0, slash + 1);
}

const char* const OutputFile::kTemporaryStem = "quernix";

void OutputFile::DropTemporaryName()
{
	unlink(fNodePath.c_str());
	TemporaryFiles::Untrack(fNodePath);
}

OutputFile::OutputFile(const std::string& folder) : fFolder(folder)
{
	// O_TMPFILE is used without O_EXCL, which would forbid linking the file into place later.
	fFd = open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0666);
	if (fFd >= 0) {
		fNodePath = "/proc/self/fd/" + std::to_string(fFd);
	} else {
		std::string name = TemporaryFiles::Template(folder, kTemporaryStem);
		// mkostemp writes the chosen name back into the string and creates the file with mode
		// 0600, so the mode is set by hand below.
		fFd = mkostemp(name.data(), O_CLOEXEC);
		if (fFd < 0) {
			fStatus = status_from_last_errno();
			return;
		}
		TemporaryFiles::Track(name);
		fchmod(fFd, CreationMode());
		fNodePath = name;
		fNamed = true;
	}
	fStatus = B_OK;
}

OutputFile::~OutputFile()
{
	// An unnamed file vanishes by itself when its descriptor is closed; only a named one has to be
	// removed.
	if (fNamed && !fPlaced)
		DropTemporaryName();
	if (fFd >= 0)
		close(fFd);
}

ssize_t OutputFile::ReadAt(off_t position, void* buffer, size_t size)
{
	ssize_t done = pread(fFd, buffer, size, position);
	return done < 0 ? status_from_last_errno() : done;
}

ssize_t OutputFile::WriteAt(off_t position, const void* buffer, size_t size)
{
	const uint8* bytes = static_cast<const uint8*>(buffer);
	size_t written = 0;
	// pwrite may take only part of the data, so the loop goes on from where it stopped. An error
	// is returned even when some bytes were already written.
	while (written < size) {
		ssize_t done = pwrite(fFd, bytes + written, size - written, position + written);
		if (done < 0) {
			if (errno == EINTR)
				continue;
			status_t error = status_from_last_errno();
			// The first error is kept, since later ones may only follow from it.
			if (fWriteError == B_OK)
				fWriteError = error;
			return error;
		}
		written += done;
	}
	return (ssize_t)written;
}

off_t OutputFile::Seek(off_t position, uint32 seekMode)
{
	off_t base = 0;
	if (seekMode == SEEK_CUR) {
		base = fPosition;
	} else if (seekMode == SEEK_END) {
		off_t size = 0;
		GetSize(&size);
		base = size;
	} else if (seekMode != SEEK_SET) {
		return B_BAD_VALUE;
	}
	if (base + position < 0)
		return B_BAD_VALUE;
	fPosition = base + position;
	return fPosition;
}

status_t OutputFile::SetSize(off_t size)
{
	return ftruncate(fFd, size) == 0 ? B_OK : status_from_last_errno();
}

status_t OutputFile::GetSize(off_t* size) const
{
	struct stat st;
	if (fstat(fFd, &st) != 0)
		return status_from_last_errno();
	*size = st.st_size;
	return B_OK;
}

// Makes path a second name of the file; never replaces anything.
status_t OutputFile::LinkTo(const std::string& path)
{
	int result;
	// An unnamed file is reached through its /proc/self/fd link. AT_SYMLINK_FOLLOW makes linkat
	// link the file behind it instead of the link itself.
	if (fNamed)
		result = link(fNodePath.c_str(), path.c_str());
	else
		result = linkat(AT_FDCWD, fNodePath.c_str(), AT_FDCWD, path.c_str(), AT_SYMLINK_FOLLOW);
	if (result == 0)
		return B_OK;
	if (errno == EEXIST)
		return B_FILE_EXISTS;
	// File systems without hard links: a rename that refuses to replace.
	if (fNamed && (errno == EPERM || errno == EOPNOTSUPP)) {
		if (renameat2(AT_FDCWD, fNodePath.c_str(), AT_FDCWD, path.c_str(), RENAME_NOREPLACE) == 0) {
			// The temporary name is gone with the rename.
			TemporaryFiles::Untrack(fNodePath);
			// With fNamed cleared, neither PlaceNoReplace nor the destructor tries to unlink the
			// old name.
			fNamed = false;
			return B_OK;
		}
		if (errno == EEXIST)
			return B_FILE_EXISTS;
	}
	return status_from_last_errno();
}

status_t OutputFile::PlaceNoReplace(const OutputName& name, std::string* placed)
{
	if (fStatus != B_OK || fPlaced)
		return B_NOT_ALLOWED;
	std::string path = name.path;
	// Counting goes on from the copy number already in name.path: with copy 2 taken, the next try
	// is number 3.
	int32 copy = name.copy;
	for (;;) {
		status_t status = LinkTo(path);
		if (status == B_OK)
			break;
		if (status != B_FILE_EXISTS)
			return status;
		// Another worker (or program) took the name since it was found free.
		path = DuplicateName(name.unnumberedPath, ++copy);
		if (path.size() >= kOutputPathLength)
			return B_NAME_TOO_LONG;
	}
	// After a hard link the file has two names, and the temporary one goes. After the rename in
	// LinkTo there is nothing left to drop.
	if (fNamed)
		DropTemporaryName();
	fNamed = false;
	fPlaced = true;
	if (placed != nullptr)
		*placed = path;
	return B_OK;
}

status_t OutputFile::PlaceReplacing(const std::string& path)
{
	if (fStatus != B_OK || fPlaced)
		return B_NOT_ALLOWED;
	// The file replaced hands its permissions on: a private picture stays private.
	struct stat replaced;
	if (stat(path.c_str(), &replaced) == 0 && S_ISREG(replaced.st_mode))
		fchmod(fFd, replaced.st_mode & 07777);
	if (fNamed) {
		if (rename(fNodePath.c_str(), path.c_str()) != 0)
			return status_from_last_errno();
		TemporaryFiles::Untrack(fNodePath);
		fNamed = false;
		fPlaced = true;
		return B_OK;
	}
	// An unnamed file gets a hidden name of its own first, which then replaces the target.
	for (int attempt = 0; attempt < 100; attempt++) {
		// The name is made in the target's own folder because rename cannot cross file systems. A
		// link alone would not do, as it refuses to replace an existing file.
		std::string temporary = TemporaryFiles::UniqueName(FolderOf(path), kTemporaryStem);
		status_t status = LinkTo(temporary);
		if (status == B_FILE_EXISTS)
			continue;
		if (status != B_OK)
			return status;
		// Tracked only for the short time the hidden name exists; on either outcome of the rename
		// it is gone and untracked again.
		TemporaryFiles::Track(temporary);
		status = rename(temporary.c_str(), path.c_str()) == 0 ? B_OK : status_from_last_errno();
		if (status != B_OK)
			unlink(temporary.c_str());
		TemporaryFiles::Untrack(temporary);
		if (status != B_OK)
			return status;
		fPlaced = true;
		return B_OK;
	}
	// Reached only when all 100 hidden names were taken.
	return B_FILE_EXISTS;
}
