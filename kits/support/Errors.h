// Status codes. B_OK is success; every error is negative. Codes from the C library's errno are
// mapped to the named codes below where one exists, otherwise to B_POSIX_ERROR(errno).
#pragma once

#include <cerrno>
#include <climits>
#include <cstdint>

#define B_GENERAL_ERROR_BASE INT32_MIN
#define B_OS_ERROR_BASE (B_GENERAL_ERROR_BASE + 0x1000)
#define B_APP_ERROR_BASE (B_GENERAL_ERROR_BASE + 0x2000)
#define B_INTERFACE_ERROR_BASE (B_GENERAL_ERROR_BASE + 0x3000)
#define B_MEDIA_ERROR_BASE (B_GENERAL_ERROR_BASE + 0x4000)
#define B_TRANSLATION_ERROR_BASE (B_GENERAL_ERROR_BASE + 0x4800)
#define B_STORAGE_ERROR_BASE (B_GENERAL_ERROR_BASE + 0x6000)
#define B_POSIX_ERROR_BASE (B_GENERAL_ERROR_BASE + 0x7000)
#define B_MAIL_ERROR_BASE (B_GENERAL_ERROR_BASE + 0x8000)

// An errno value that has no named code of its own.
#define B_POSIX_ERROR(error) (B_POSIX_ERROR_BASE + (error))

enum {
	B_OK = 0,
	B_ERROR = -1,

	B_NO_MEMORY = B_GENERAL_ERROR_BASE,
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

	B_BAD_SEM_ID = B_OS_ERROR_BASE,
	B_NO_MORE_SEMS,
	B_BAD_THREAD_ID = B_OS_ERROR_BASE + 0x100,
	B_NO_MORE_THREADS,
	B_BAD_THREAD_STATE,
	B_BAD_PORT_ID = B_OS_ERROR_BASE + 0x200,
	B_NO_MORE_PORTS,
	B_BAD_IMAGE_ID = B_OS_ERROR_BASE + 0x300,
	B_BAD_ADDRESS,
	B_NOT_AN_EXECUTABLE,
	B_MISSING_LIBRARY,
	B_MISSING_SYMBOL,

	B_BAD_REPLY = B_APP_ERROR_BASE,
	B_DUPLICATE_REPLY,
	B_MESSAGE_TO_SELF,
	B_BAD_HANDLER,
	B_ALREADY_RUNNING,
	B_LAUNCH_FAILED,
	B_AMBIGUOUS_APP_LAUNCH,
	B_UNKNOWN_MIME_TYPE,
	B_BAD_SCRIPT_SYNTAX,

	B_STREAM_NOT_FOUND = B_MEDIA_ERROR_BASE,
	B_SERVER_NOT_FOUND,
	B_RESOURCE_NOT_FOUND,
	B_RESOURCE_UNAVAILABLE,
	B_BAD_SUBSCRIBER,
	B_SUBSCRIBER_NOT_ENTERED,
	B_BUFFER_NOT_AVAILABLE,
	B_LAST_BUFFER_ERROR,
	B_MEDIA_BAD_FORMAT,

	B_NO_TRANSLATOR = B_TRANSLATION_ERROR_BASE,
	B_ILLEGAL_DATA,

	B_FILE_ERROR = B_STORAGE_ERROR_BASE,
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

	B_MAIL_NO_DAEMON = B_MAIL_ERROR_BASE,
	B_MAIL_UNKNOWN_USER,
	B_MAIL_WRONG_PASSWORD,
	B_MAIL_UNKNOWN_HOST,
	B_MAIL_ACCESS_ERROR,
	B_MAIL_UNKNOWN_FIELD,
	B_MAIL_NO_RECIPIENT,
	B_MAIL_INVALID_MAIL,
};

// Errors that have no code of their own and stay errno values, under their usual names.
enum {
	B_TOO_MANY_ARGS = B_POSIX_ERROR(E2BIG),             // a value too large to store
	B_RESULT_NOT_REPRESENTABLE = B_POSIX_ERROR(ERANGE), // a value too large for the buffer
	B_BUFFER_OVERFLOW = B_POSIX_ERROR(EOVERFLOW),
	B_FILE_TOO_LARGE = B_POSIX_ERROR(EFBIG),
	B_NOT_SUPPORTED = B_UNSUPPORTED,
};

// errno (a positive value, 0 for none) to a status code, and back. ENODATA (a missing
// attribute) becomes B_ENTRY_NOT_FOUND; a code with no errno of its own gives EINVAL; a value
// that is no error (0 or positive) is returned unchanged.
int32_t status_from_errno(int error);
int errno_from_status(int32_t status);

// The status code of the C library's current errno.
int32_t status_from_last_errno();

// The description of a status code or of an errno value, never null. The text lives as long as
// the program (named codes) or until the calling thread's next call (other values).
const char* status_description(int32_t status);

// strerror() describes status codes as well as errno values: the support library defines the C
// function strerror itself and answers negative values with status_description; errno values
// get the C library's text. It takes the C library's place because every program and add-on
// that links a kit has the support library as a direct dependency, ahead of the C library in
// the search order (see its CMakeLists.txt); an add-on that links no kit gets the program's.
// Under the sanitizer build the sanitizer's own strerror hands the call on to this one.
#include <cstring>
