// Why an input was not converted, in the words every message of a batch uses: the window's
// standard output, quernix-batch's standard error, the video path alike.
#pragma once

#include <SupportDefs.h>

#include <string>

class ConversionFailure {
public:
	enum Kind {
		kNone,        // converted
		kNotAPicture, // no translator knows the file
		kDamaged,     // a translator knows it but could not read it whole
		kTooLarge,    // beyond the pixel limit
		kOutOfMemory,
		kCannotRead,  // the file could not be opened or read
		kCannotWrite, // the output could not be made or placed
		kCanceled,    // the batch was cancelled before the output was placed
		kOther,       // a reason of its own (a video path's, say)
	};

	ConversionFailure() = default;

	static ConversionFailure NotAPicture() { return ConversionFailure(kNotAPicture); }
	static ConversionFailure Damaged() { return ConversionFailure(kDamaged); }
	static ConversionFailure TooLarge(int64 width, int64 height);
	static ConversionFailure OutOfMemory() { return ConversionFailure(kOutOfMemory); }
	static ConversionFailure CannotRead(status_t status);
	// A FIFO, socket or device: never opened for reading.
	static ConversionFailure SpecialFile();
	static ConversionFailure CannotWrite(const std::string& output, status_t status);
	static ConversionFailure Canceled() { return ConversionFailure(kCanceled); }
	static ConversionFailure Other(const std::string& reason);
	// A reader's status: B_NO_TRANSLATOR is no picture, B_NO_MEMORY out of memory, a status of
	// the file system or a missing codec library a failed read, anything else a damaged file.
	static ConversionFailure FromReadStatus(status_t status);
	// Whether status stands for an error of the file system (an errno), not of the data.
	static bool IsFileSystemStatus(status_t status);

	Kind What() const { return fKind; }
	// The status behind a failed read or write (B_ERROR for the other kinds).
	status_t Status() const { return fStatus; }
	// The output a write failed on.
	const std::string& Output() const { return fOutput; }
	// A failure of writing that every further file would meet as well: the device is full or
	// read-only, or the output folder cannot be written.
	bool Repeats(bool outputFolder) const;
	bool Failed() const { return fKind != kNone; }
	// "not a picture", "too large (W × H beyond the limit)", "cannot write OUTPUT: reason", ...
	std::string Text() const;
	// "INPUT: reason", with control characters of both names escaped.
	std::string Line(const std::string& input) const;

private:
	explicit ConversionFailure(Kind kind) : fKind(kind) {}
	ConversionFailure(Kind kind, status_t status, std::string detail);

	Kind fKind = kNone;
	status_t fStatus = B_ERROR;
	std::string fDetail; // the reason's errno text, or the size
	std::string fOutput;
};

// name with its control characters written as \n, \t, \r or \xHH, so that a file name cannot
// break or forge a line of a message.
std::string EscapeControls(const std::string& name);
