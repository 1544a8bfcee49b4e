// An output file that exists under its name only once it is complete: written into an unnamed
// temporary file in the target folder (O_TMPFILE, or a hidden named file where the file system
// lacks it) and then linked into place, without replacing anything or replacing at once.
#pragma once

#include <DataIO.h>

#include <string>

struct OutputName;

class OutputFile : public BPositionIO {
public:
	// A new, empty temporary file in folder (which ends in a slash).
	explicit OutputFile(const std::string& folder);
	~OutputFile() override;
	OutputFile(const OutputFile&) = delete;
	OutputFile& operator=(const OutputFile&) = delete;

	status_t InitCheck() const { return fStatus; }

	ssize_t ReadAt(off_t position, void* buffer, size_t size) override;
	ssize_t WriteAt(off_t position, const void* buffer, size_t size) override;
	off_t Seek(off_t position, uint32 seekMode) override;
	off_t Position() const override { return fPosition; }
	status_t SetSize(off_t size) override;
	status_t GetSize(off_t* size) const override;

	// The status of the first write that failed (B_OK when none did): a writer may report a full
	// disk only as an I/O error of its own.
	status_t WriteError() const { return fWriteError; }

	// A path that opens the temporary file, for setting its type and icons before it is placed.
	const std::string& NodePath() const { return fNodePath; }

	// Gives the file the name name.path without replacing any file there; when that name was
	// taken in the meantime, the next free " copy" name of name.unnumberedPath. The name given
	// ends up in *placed.
	status_t PlaceNoReplace(const OutputName& name, std::string* placed);
	// Gives the file the name path, replacing a file there in one step; the file keeps the
	// permissions of the one it replaces.
	status_t PlaceReplacing(const std::string& path);

	// The folder part of a path, with its slash ("./" for a bare name).
	static std::string FolderOf(const std::string& path);

	// The stem of the hidden temporary names (see TemporaryFiles).
	static const char* const kTemporaryStem;

private:
	status_t LinkTo(const std::string& path);
	void DropTemporaryName();

	int fFd = -1;
	status_t fStatus = B_NO_INIT;
	off_t fPosition = 0;
	status_t fWriteError = B_OK;
	std::string fFolder;
	std::string fNodePath; // /proc/self/fd/N, or the named temporary file
	bool fNamed = false;   // a named temporary file that must go when this object does
	bool fPlaced = false;
};
