// Status codes: the errno mapping, their descriptions and the strerror that knows them.
#include <Errors.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace {

// One pair of the table that is searched by errno in status_from_errno and by status in
// errno_from_status.
struct ErrnoMapping {
	int error;
	int32_t status;
};

// The first entry of a status is the errno it maps back to.
constexpr ErrnoMapping kErrnoMappings[] = {
    {ENOMEM, B_NO_MEMORY},          {EIO, B_IO_ERROR},
    {EACCES, B_PERMISSION_DENIED},  {EPERM, B_PERMISSION_DENIED},
    {EINVAL, B_BAD_VALUE},          {ETIMEDOUT, B_TIMED_OUT},
    {EINTR, B_INTERRUPTED},         {EAGAIN, B_WOULD_BLOCK},
    {ECANCELED, B_CANCELED},        {EBUSY, B_BUSY},
    {ESRCH, B_BAD_THREAD_ID},       {EFAULT, B_BAD_ADDRESS},
    {ENOEXEC, B_NOT_AN_EXECUTABLE}, {EBADF, B_FILE_ERROR},
    {EEXIST, B_FILE_EXISTS},        {ENOENT, B_ENTRY_NOT_FOUND},
    {ENODATA, B_ENTRY_NOT_FOUND},   {ENAMETOOLONG, B_NAME_TOO_LONG},
    {ENOTDIR, B_NOT_A_DIRECTORY},   {ENOTEMPTY, B_DIRECTORY_NOT_EMPTY},
    {ENOSPC, B_DEVICE_FULL},        {EROFS, B_READ_ONLY_DEVICE},
    {EISDIR, B_IS_A_DIRECTORY},     {EMFILE, B_NO_MORE_FDS},
    {ENFILE, B_NO_MORE_FDS},        {EXDEV, B_CROSS_DEVICE_LINK},
    {ELOOP, B_LINK_LIMIT},          {EPIPE, B_BUSTED_PIPE},
    {ENOTSUP, B_UNSUPPORTED},       {EOPNOTSUPP, B_UNSUPPORTED},
};

// The text points to a string literal, which lets status_description return it without a copy.
struct Description {
	int32_t status;
	const char* text;
};

// A named code added to Errors.h needs an entry here too; without one, a code outside the errno
// range is described as "Unknown error" and its number.
constexpr Description kDescriptions[] = {
    {B_OK, "No error"},
    {B_ERROR, "General system error"},
    {B_NO_MEMORY, "Out of memory"},
    {B_IO_ERROR, "I/O error"},
    {B_PERMISSION_DENIED, "Permission denied"},
    {B_BAD_INDEX, "Index not in range for the data set"},
    {B_BAD_TYPE, "Bad argument type passed to function"},
    {B_BAD_VALUE, "Bad value"},
    {B_MISMATCHED_VALUES, "Mismatched values passed to function"},
    {B_NAME_NOT_FOUND, "Name not found"},
    {B_NAME_IN_USE, "Name in use"},
    {B_TIMED_OUT, "Operation timed out"},
    {B_INTERRUPTED, "Interrupted system call"},
    {B_WOULD_BLOCK, "Operation would block"},
    {B_CANCELED, "Operation canceled"},
    {B_NO_INIT, "Initialization failed"},
    {B_BUSY, "Device/File/Resource busy"},
    {B_NOT_ALLOWED, "Operation not allowed"},
    {B_BAD_DATA, "Bad data"},
    {B_DONT_DO_THAT, "No, don't do that"},

    {B_BAD_SEM_ID, "Bad semaphore ID"},
    {B_NO_MORE_SEMS, "No more semaphores"},
    {B_BAD_PORT_ID, "Bad port ID"},
    {B_NO_MORE_PORTS, "No more ports"},
    {B_BAD_THREAD_ID, "Bad thread ID"},
    {B_NO_MORE_THREADS, "No more threads"},
    {B_BAD_THREAD_STATE, "Thread is in an inappropriate state"},
    {B_BAD_IMAGE_ID, "Bad image ID"},
    {B_BAD_ADDRESS, "Bad address"},
    {B_NOT_AN_EXECUTABLE, "Not an executable"},
    {B_MISSING_LIBRARY, "Missing library"},
    {B_MISSING_SYMBOL, "Symbol not found"},

    {B_BAD_REPLY, "Bad reply"},
    {B_DUPLICATE_REPLY, "Duplicate reply"},
    {B_MESSAGE_TO_SELF, "Can't send message to self"},
    {B_BAD_HANDLER, "Bad handler"},
    {B_ALREADY_RUNNING, "Already running"},
    {B_LAUNCH_FAILED, "Launch failed"},
    {B_AMBIGUOUS_APP_LAUNCH, "Ambiguous app launch"},
    {B_UNKNOWN_MIME_TYPE, "Unknown MIME type"},
    {B_BAD_SCRIPT_SYNTAX, "Bad script syntax"},

    {B_STREAM_NOT_FOUND, "Stream not found"},
    {B_SERVER_NOT_FOUND, "Server not found"},
    {B_RESOURCE_NOT_FOUND, "Resource not found"},
    {B_RESOURCE_UNAVAILABLE, "Resource unavailable"},
    {B_BAD_SUBSCRIBER, "Bad subscriber"},
    {B_SUBSCRIBER_NOT_ENTERED, "Subscriber not entered"},
    {B_BUFFER_NOT_AVAILABLE, "Buffer not available"},
    {B_LAST_BUFFER_ERROR, "Last buffer"},
    {B_MEDIA_BAD_FORMAT, "Bad media format"},

    {B_NO_TRANSLATOR, "Translator not found"},
    {B_ILLEGAL_DATA, "Illegal data"},

    {B_FILE_ERROR, "Bad file descriptor"},
    {B_FILE_EXISTS, "File or directory already exists"},
    {B_ENTRY_NOT_FOUND, "No such file or directory"},
    {B_NAME_TOO_LONG, "File or directory name too long"},
    {B_NOT_A_DIRECTORY, "Not a directory"},
    {B_DIRECTORY_NOT_EMPTY, "Directory not empty"},
    {B_DEVICE_FULL, "No space left on device"},
    {B_READ_ONLY_DEVICE, "Read-only file system"},
    {B_IS_A_DIRECTORY, "Is a directory"},
    {B_NO_MORE_FDS, "Too many open files"},
    {B_CROSS_DEVICE_LINK, "Cross-device link"},
    {B_LINK_LIMIT, "Too many symbolic links"},
    {B_BUSTED_PIPE, "Broken pipe"},
    {B_UNSUPPORTED, "Operation not supported"},
    {B_PARTITION_TOO_SMALL, "Partition too small to contain filesystem"},

    {B_MAIL_NO_DAEMON, "No mail daemon"},
    {B_MAIL_UNKNOWN_USER, "Unknown mail user"},
    {B_MAIL_WRONG_PASSWORD, "Wrong password (mail)"},
    {B_MAIL_UNKNOWN_HOST, "Mail server unknown"},
    {B_MAIL_ACCESS_ERROR, "Mail access error"},
    {B_MAIL_UNKNOWN_FIELD, "Unknown mail field"},
    {B_MAIL_NO_RECIPIENT, "No mail recipient"},
    {B_MAIL_INVALID_MAIL, "Invalid mail"},

    {B_TOO_MANY_ARGS, "Value too large"},
    {B_RESULT_NOT_REPRESENTABLE, "Result too large"},
    {B_BUFFER_OVERFLOW, "Value too large for defined data type"},
    {B_FILE_TOO_LARGE, "File too large"},
};

// Each thread has its own buffer, so a returned text cannot be changed by another thread, only by
// a later call on the same one.
thread_local char tDescription[128];

// Must not use strerror for the text: the strerror defined below calls status_description, which
// would come back here without end.
const char* ErrnoDescription(int error)
{
	// The GNU strerror_r returns either its own static text or the buffer.
	return strerror_r(error, tDescription, sizeof(tDescription));
}

} // namespace

int32_t status_from_errno(int error)
{
	// Zero and negative values pass through, so a value that already is a status code can be given
	// again without harm.
	if (error <= 0)
		return error;
	for (const ErrnoMapping& mapping : kErrnoMappings) {
		if (mapping.error == error)
			return mapping.status;
	}
	// The errno block is 0x1000 codes wide and the mail codes start right after it. Without this
	// limit, error 0x1000 would become B_MAIL_NO_DAEMON.
	if (error >= 0x1000)
		return B_ERROR;
	// ERANGE, for instance, is not in the table and becomes B_POSIX_ERROR(ERANGE), the same value
	// as B_RESULT_NOT_REPRESENTABLE.
	return B_POSIX_ERROR(error);
}

int errno_from_status(int32_t status)
{
	if (status >= 0)
		return status;
	// Where several errno values share a status, the first entry wins, so the way back can lose
	// detail: EPERM becomes B_PERMISSION_DENIED, which gives EACCES, and ENODATA comes back as
	// ENOENT. Reordering the table changes these results.
	for (const ErrnoMapping& mapping : kErrnoMappings) {
		if (mapping.status == status)
			return mapping.error;
	}
	// Undoes B_POSIX_ERROR. The base itself is left out, as it would give errno 0, which means no
	// error.
	if (status > B_POSIX_ERROR_BASE && status < B_POSIX_ERROR_BASE + 0x1000)
		return status - B_POSIX_ERROR_BASE;
	// Reached by codes such as B_BAD_INDEX that have no errno counterpart.
	return EINVAL;
}

// Call it straight after the failed call, since another library call in between may change errno.
int32_t status_from_last_errno()
{
	return status_from_errno(errno);
}

// Looks for a named code first, then for an errno value, plain or offset by B_POSIX_ERROR_BASE,
// and last falls back to a text with the number.
const char* status_description(int32_t status)
{
	// The table has to come before the errno range: B_TOO_MANY_ARGS and three others lie in that
	// range but have texts of their own here. It also answers B_OK, so 0 never reaches the tests
	// below.
	for (const Description& description : kDescriptions) {
		if (description.status == status)
			return description.text;
	}
	if (status > 0)
		return ErrnoDescription(status);
	if (status > B_POSIX_ERROR_BASE && status < B_POSIX_ERROR_BASE + 0x1000)
		return ErrnoDescription(status - B_POSIX_ERROR_BASE);
	// Status -2, for example, gives "Unknown error (-2)", valid until this thread's next call that
	// fills the buffer.
	snprintf(tDescription, sizeof(tDescription), "Unknown error (%d)", (int)status);
	return tDescription;
}

// Interposes the C library's strerror for every module of the program; see Errors.h.
extern "C" char* strerror(int error) noexcept
{
	// The cast only serves the C signature. Callers must not write to the result, which may be a
	// string literal.
	return const_cast<char*>(status_description(error));
}
