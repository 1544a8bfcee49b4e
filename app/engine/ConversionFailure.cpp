/*
 * Turns a status, a size or free text into a failure value, and that value into the words of a
 * message. The factories settle kind and detail text when the failure is built, so Text and Line
 * only assemble what is stored. A reader's status enters through FromReadStatus, which picks the
 * factory; Repeats judges a write failure by its stored status.
 */
#include "ConversionFailure.h"

#include <Errors.h>
#include <LibraryTable.h>

#include <cstdio>
#include <cstring>

ConversionFailure ConversionFailure::TooLarge(int64 width, int64 height)
{
	ConversionFailure failure(kTooLarge);
	failure.fDetail = std::to_string(width) + " × " + std::to_string(height);
	return failure;
}

// errno's own text for a status of the file system; the loader's words for a codec library that
// a translator could not load; the kit's description for any other.
static std::string ReasonOf(status_t status)
{
	if (status == B_MISSING_LIBRARY || status == B_MISSING_SYMBOL) {
		std::string missing = BPrivate::take_library_error();
		if (!missing.empty())
			return missing;
	}
	int error = errno_from_status(status);
	// EINVAL for a status other than B_BAD_VALUE is taken to mean that no errno matches, so
	// strerror gets the status itself; otherwise such codes would all read as an invalid argument.
	if (error == EINVAL && status != B_BAD_VALUE)
		return strerror(status);
	return strerror(error);
}

ConversionFailure::ConversionFailure(Kind kind, status_t status, std::string detail)
    : fKind(kind), fStatus(status), fDetail(std::move(detail))
{
}

ConversionFailure ConversionFailure::CannotRead(status_t status)
{
	return ConversionFailure(kCannotRead, status, ReasonOf(status));
}

ConversionFailure ConversionFailure::SpecialFile()
{
	// No call failed here, so the status keeps its B_ERROR default and only the detail tells this
	// case from other failed reads.
	ConversionFailure failure(kCannotRead);
	failure.fDetail = "not a regular file";
	return failure;
}

ConversionFailure ConversionFailure::CannotWrite(const std::string& output, status_t status)
{
	ConversionFailure failure(kCannotWrite, status, ReasonOf(status));
	failure.fOutput = output;
	return failure;
}

ConversionFailure ConversionFailure::Other(const std::string& reason)
{
	ConversionFailure failure(kOther);
	failure.fDetail = reason;
	return failure;
}

bool ConversionFailure::Repeats(bool outputFolder) const
{
	if (fKind != kCannotWrite)
		return false;
	// These three would meet the next output too. A refused permission may concern a single file,
	// so it counts only when the caller says the output folder is at stake.
	if (fStatus == B_DEVICE_FULL || fStatus == B_READ_ONLY_DEVICE ||
	    fStatus == status_from_errno(EDQUOT))
		return true;
	return outputFolder && fStatus == B_PERMISSION_DENIED;
}

ConversionFailure ConversionFailure::FromReadStatus(status_t status)
{
	if (status == B_NO_TRANSLATOR)
		return NotAPicture();
	if (status == B_NO_MEMORY)
		return OutOfMemory();
	// A translator whose codec library could not be loaded read nothing of the file.
	if (status == B_MISSING_LIBRARY || status == B_MISSING_SYMBOL)
		return CannotRead(status);
	// Codes that stand for an errno (a read error of the disk, a vanished file) name it;
	// a translator's own codes mean the data was wrong.
	return IsFileSystemStatus(status) ? CannotRead(status) : Damaged();
}

bool ConversionFailure::IsFileSystemStatus(status_t status)
{
	// Each range spans 0x1000 codes: base + 0xfff belongs, base + 0x1000 does not.
	// B_PERMISSION_DENIED lies outside both and is tested by name.
	bool storage = status >= B_STORAGE_ERROR_BASE && status < B_STORAGE_ERROR_BASE + 0x1000;
	bool posix = status >= B_POSIX_ERROR_BASE && status < B_POSIX_ERROR_BASE + 0x1000;
	return storage || posix || status == B_PERMISSION_DENIED;
}

std::string ConversionFailure::Text() const
{
	switch (fKind) {
	case kNone:
		return "converted";
	case kNotAPicture:
		return "not a picture";
	case kDamaged:
		return "damaged or truncated";
	case kTooLarge:
		return "too large (" + fDetail + " beyond the limit)";
	case kOutOfMemory:
		return "out of memory";
	case kCannotRead:
		return "cannot read: " + fDetail;
	case kCannotWrite:
		return "cannot write " + EscapeControls(fOutput) + ": " + fDetail;
	case kCanceled:
		return "canceled";
	case kOther:
		return fDetail;
	}
	return std::string();
}

std::string ConversionFailure::Line(const std::string& input) const
{
	return EscapeControls(input) + ": " + Text();
}

std::string EscapeControls(const std::string& name)
{
	std::string escaped;
	escaped.reserve(name.size());
	// Unsigned, so that bytes from 0x80 up pass the test and UTF-8 names stay whole; a byte 0x1b
	// becomes the four characters \x1b.
	for (unsigned char c : name) {
		if (c >= 0x20 && c != 0x7f) {
			escaped.push_back((char)c);
			continue;
		}
		switch (c) {
		case '\n':
			escaped += "\\n";
			break;
		case '\t':
			escaped += "\\t";
			break;
		case '\r':
			escaped += "\\r";
			break;
		default: {
			char hex[8];
			snprintf(hex, sizeof(hex), "\\x%02x", c);
			escaped += hex;
		}
		}
	}
	return escaped;
}
