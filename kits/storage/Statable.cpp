/*
 * Answers questions about a file by calling the subclass's GetStat and picking one part of the
 * result. The type tests go through HasFileType and the getters through GetStatField, so errors
 * are handled in those two places. Nothing is cached: each call asks GetStat again.
 */
#include "Statable.h"

namespace {

bool HasFileType(const BStatable* statable, mode_t type)
{
	struct stat st;
	// The type is a code, not a set of bits: S_IFLNK contains the bit of S_IFREG, so only
	// comparing the whole masked value tells them apart. A failed stat gives false.
	return statable->GetStat(&st) == B_OK && (st.st_mode & S_IFMT) == type;
}

// One field of the stat into *out; B_BAD_VALUE without out, else the stat's status.
template <typename Value, typename Pick>
status_t GetStatField(const BStatable* statable, Value* out, Pick pick)
{
	struct stat st;
	status_t status = statable->GetStat(&st);
	// On failure *out keeps its old value.
	if (status == B_OK && out != nullptr)
		*out = pick(st);
	return out == nullptr ? B_BAD_VALUE : status;
}

} // namespace

bool BStatable::IsFile() const
{
	return HasFileType(this, S_IFREG);
}

bool BStatable::IsDirectory() const
{
	return HasFileType(this, S_IFDIR);
}

bool BStatable::IsSymLink() const
{
	return HasFileType(this, S_IFLNK);
}

status_t BStatable::GetNodeRef(node_ref* ref) const
{
	return GetStatField(this, ref, [](const struct stat& st) {
		node_ref value;
		value.device = st.st_dev;
		value.node = st.st_ino;
		return value;
	});
}

status_t BStatable::GetOwner(uid_t* owner) const
{
	return GetStatField(this, owner, [](const struct stat& st) { return st.st_uid; });
}

status_t BStatable::GetGroup(gid_t* group) const
{
	return GetStatField(this, group, [](const struct stat& st) { return st.st_gid; });
}

status_t BStatable::GetPermissions(mode_t* permissions) const
{
	// Drops the type bits and keeps the rest: 0100644 becomes 0644, and 0104755 keeps its
	// set-user-id bit as 04755.
	return GetStatField(this, permissions,
	                    [](const struct stat& st) { return (mode_t)(st.st_mode & ~S_IFMT); });
}

status_t BStatable::GetSize(off_t* size) const
{
	return GetStatField(this, size, [](const struct stat& st) { return st.st_size; });
}

status_t BStatable::GetModificationTime(time_t* mtime) const
{
	return GetStatField(this, mtime, [](const struct stat& st) { return st.st_mtime; });
}

status_t BStatable::GetCreationTime(time_t* ctime) const
{
	// Linux keeps no creation time that stat reports; the change time is the closest.
	return GetStatField(this, ctime, [](const struct stat& st) { return st.st_ctime; });
}

status_t BStatable::GetAccessTime(time_t* atime) const
{
	return GetStatField(this, atime, [](const struct stat& st) { return st.st_atime; });
}
