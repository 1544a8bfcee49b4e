// Status codes against errno, and strerror for both.
#include <SupportDefs.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <set>
#include <string>
#include <thread>

namespace {

// One errno value and the status code it pairs with. A pair belongs in the table below only if it
// holds in both directions, because the test converts each one both ways.
struct ErrnoCase {
	int error;
	status_t status;
};

// Pairs that map both ways.
const ErrnoCase kTwoWay[] = {
    {ENOMEM, B_NO_MEMORY},
    {ENOENT, B_ENTRY_NOT_FOUND},
    {EEXIST, B_FILE_EXISTS},
    {EACCES, B_PERMISSION_DENIED},
    {ENOTDIR, B_NOT_A_DIRECTORY},
    {EISDIR, B_IS_A_DIRECTORY},
    {ENAMETOOLONG, B_NAME_TOO_LONG},
    {ENOSPC, B_DEVICE_FULL},
    {EROFS, B_READ_ONLY_DEVICE},
    {EXDEV, B_CROSS_DEVICE_LINK},
    {ELOOP, B_LINK_LIMIT},
    {ENOTEMPTY, B_DIRECTORY_NOT_EMPTY},
    {EINVAL, B_BAD_VALUE},
    {EIO, B_IO_ERROR},
    {EINTR, B_INTERRUPTED},
    {ETIMEDOUT, B_TIMED_OUT},
    {EBUSY, B_BUSY},
    {EAGAIN, B_WOULD_BLOCK},
    {ENOTSUP, B_UNSUPPORTED},
    {E2BIG, B_TOO_MANY_ARGS},
    {ERANGE, B_RESULT_NOT_REPRESENTABLE},
    {EDOM, B_POSIX_ERROR(EDOM)},
    {ECHILD, B_POSIX_ERROR(ECHILD)},
};

TEST(ErrnoMapping, NamedCodesMapBothWays)
{
	for (const ErrnoCase& c : kTwoWay) {
		// Names the errno value in a failure message, since the loop checks many pairs on the same
		// two lines.
		SCOPED_TRACE(c.error);
		EXPECT_EQ(status_from_errno(c.error), c.status);
		EXPECT_EQ(errno_from_status(c.status), c.error);
	}
}

// These conversions lose information: several errno values end in one status code, and the way
// back picks a single one. ENODATA becomes B_ENTRY_NOT_FOUND, which returns as ENOENT.
TEST(ErrnoMapping, SeveralErrnoValuesShareACode)
{
	EXPECT_EQ(status_from_errno(EPERM), B_PERMISSION_DENIED);
	EXPECT_EQ(status_from_errno(EOPNOTSUPP), B_UNSUPPORTED);
	// A missing extended attribute reads as a missing entry.
	EXPECT_EQ(status_from_errno(ENODATA), B_ENTRY_NOT_FOUND);
	EXPECT_EQ(errno_from_status(B_ENTRY_NOT_FOUND), ENOENT);
}

TEST(ErrnoMapping, NoErrorAndCodesWithoutErrno)
{
	EXPECT_EQ(status_from_errno(0), B_OK);
	EXPECT_EQ(errno_from_status(B_OK), 0);
	// A status code with no errno counterpart falls back to EINVAL.
	EXPECT_EQ(errno_from_status(B_NO_TRANSLATOR), EINVAL);
	// Set directly before the call, as a library call in between could change errno.
	errno = ENOSPC;
	EXPECT_EQ(status_from_last_errno(), B_DEVICE_FULL);
}

// A status code and the exact text that strerror must give for it.
struct DescriptionCase {
	status_t status;
	const char* text;
};

const DescriptionCase kDescriptions[] = {
    {B_NO_MEMORY, "Out of memory"},
    {B_ENTRY_NOT_FOUND, "No such file or directory"},
    {B_BAD_VALUE, "Bad value"},
    {B_TIMED_OUT, "Operation timed out"},
    {B_NO_TRANSLATOR, "Translator not found"},
    {B_PERMISSION_DENIED, "Permission denied"},
    {B_BAD_SEM_ID, "Bad semaphore ID"},
    {B_LAST_BUFFER_ERROR, "Last buffer"},
};

// Here strerror receives status codes, while the next test passes plain errno values to the same
// function; it has to tell the two kinds apart by number.
TEST(Strerror, DescribesStatusCodes)
{
	for (const DescriptionCase& c : kDescriptions)
		EXPECT_STREQ(strerror(c.status), c.text);
}

TEST(Strerror, DescribesErrnoValuesAsTheCLibraryDoes)
{
	char expected[256];
	// EDOM has no named code and maps to B_POSIX_ERROR(EDOM), so it also goes through the inner
	// check. ENOENT and EACCES map to named codes, whose wording is covered by the table above,
	// and skip it.
	for (int error : {ENOENT, EACCES, EDOM, EPIPE}) {
		// This form of strerror_r returns the text and may leave the buffer untouched, so the
		// returned pointer is what gets compared.
		const char* libc = strerror_r(error, expected, sizeof(expected));
		EXPECT_STREQ(strerror(error), libc);
		// An errno value without a named code keeps the C library's text too.
		if (status_from_errno(error) == B_POSIX_ERROR(error)) {
			EXPECT_STREQ(strerror(B_POSIX_ERROR(error)), libc);
		}
	}
}

TEST(Strerror, EveryNamedCodeHasItsOwnText)
{
	// The list is kept by hand: a new status code is covered only once it is added here. Listing a
	// code twice, or two names with the same value, would fail as a shared text.
	const status_t codes[] = {B_ERROR,
	                          B_NO_MEMORY,
	                          B_IO_ERROR,
	                          B_PERMISSION_DENIED,
	                          B_BAD_INDEX,
	                          B_BAD_TYPE,
	                          B_BAD_VALUE,
	                          B_MISMATCHED_VALUES,
	                          B_NAME_NOT_FOUND,
	                          B_NAME_IN_USE,
	                          B_TIMED_OUT,
	                          B_INTERRUPTED,
	                          B_WOULD_BLOCK,
	                          B_CANCELED,
	                          B_NO_INIT,
	                          B_BUSY,
	                          B_NOT_ALLOWED,
	                          B_BAD_DATA,
	                          B_DONT_DO_THAT,
	                          B_BAD_SEM_ID,
	                          B_NO_MORE_SEMS,
	                          B_BAD_THREAD_ID,
	                          B_NO_MORE_THREADS,
	                          B_BAD_THREAD_STATE,
	                          B_BAD_IMAGE_ID,
	                          B_BAD_ADDRESS,
	                          B_NOT_AN_EXECUTABLE,
	                          B_MISSING_LIBRARY,
	                          B_MISSING_SYMBOL,
	                          B_BAD_REPLY,
	                          B_DUPLICATE_REPLY,
	                          B_MESSAGE_TO_SELF,
	                          B_BAD_HANDLER,
	                          B_ALREADY_RUNNING,
	                          B_LAUNCH_FAILED,
	                          B_AMBIGUOUS_APP_LAUNCH,
	                          B_UNKNOWN_MIME_TYPE,
	                          B_BAD_SCRIPT_SYNTAX,
	                          B_STREAM_NOT_FOUND,
	                          B_SERVER_NOT_FOUND,
	                          B_RESOURCE_NOT_FOUND,
	                          B_RESOURCE_UNAVAILABLE,
	                          B_BAD_SUBSCRIBER,
	                          B_SUBSCRIBER_NOT_ENTERED,
	                          B_BUFFER_NOT_AVAILABLE,
	                          B_LAST_BUFFER_ERROR,
	                          B_MEDIA_BAD_FORMAT,
	                          B_NO_TRANSLATOR,
	                          B_ILLEGAL_DATA,
	                          B_FILE_ERROR,
	                          B_FILE_EXISTS,
	                          B_ENTRY_NOT_FOUND,
	                          B_NAME_TOO_LONG,
	                          B_NOT_A_DIRECTORY,
	                          B_DIRECTORY_NOT_EMPTY,
	                          B_DEVICE_FULL,
	                          B_READ_ONLY_DEVICE,
	                          B_IS_A_DIRECTORY,
	                          B_NO_MORE_FDS,
	                          B_CROSS_DEVICE_LINK,
	                          B_LINK_LIMIT,
	                          B_BUSTED_PIPE,
	                          B_UNSUPPORTED,
	                          B_PARTITION_TOO_SMALL,
	                          B_MAIL_NO_DAEMON,
	                          B_MAIL_UNKNOWN_USER,
	                          B_MAIL_WRONG_PASSWORD,
	                          B_MAIL_UNKNOWN_HOST,
	                          B_MAIL_ACCESS_ERROR,
	                          B_MAIL_UNKNOWN_FIELD,
	                          B_MAIL_NO_RECIPIENT,
	                          B_MAIL_INVALID_MAIL};
	std::set<std::string> seen;
	for (status_t code : codes) {
		SCOPED_TRACE(code);
		// Copied at once, because a later strerror call may reuse the memory behind the pointer.
		std::string text = strerror(code);
		// This prefix, with its parenthesis, marks the fallback for codes without a text, as the
		// next test shows.
		EXPECT_EQ(text.find("Unknown error ("), std::string::npos) << text;
		// insert reports false in second when the text is already in the set, that is, when an
		// earlier code gave the same words.
		EXPECT_TRUE(seen.insert(text).second) << "shared text: " << text;
	}
}

TEST(Strerror, UnknownCodeNamesItsNumber)
{
	// The number appears as signed decimal: the base is -2147483648, and adding 0xfff, or 4095,
	// gives -2147479553.
	EXPECT_STREQ(strerror(B_GENERAL_ERROR_BASE + 0xfff), "Unknown error (-2147479553)");
}

TEST(Strerror, TextOfOneThreadSurvivesAnotherThreadsCall)
{
	// Values the C library has no text for are written into a buffer of the calling thread.
	const char* mine = strerror(4000);
	// Keeps a copy of the text while mine still points into the buffer. If both threads shared one
	// buffer, the call below would change what mine points to and the last comparison would find
	// 4001 instead of 4000.
	std::string before = mine;
	EXPECT_NE(before.find("4000"), std::string::npos);
	// Joined right away, so the other thread's call has finished before the texts are compared.
	std::thread([] {
		EXPECT_NE(std::string(strerror(4001)).find("4001"), std::string::npos);
	}).join();
	EXPECT_EQ(before, mine);
}

} // namespace
