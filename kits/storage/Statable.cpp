#include "Statable.h"

bool BStatable::IsFile() const
{
	struct stat st;
	return GetStat(&st) == B_OK && S_ISREG(st.st_mode);
}

bool BStatable::IsDirectory() const
{
	struct stat st;
	return GetStat(&st) == B_OK && S_ISDIR(st.st_mode);
}

bool BStatable::IsSymLink() const
{
	struct stat st;
	return GetStat(&st) == B_OK && S_ISLNK(st.st_mode);
}

status_t BStatable::GetNodeRef(node_ref* ref) const
{
	struct stat st;
	status_t status = GetStat(&st);
	if (status == B_OK && ref != nullptr) {
		ref->device = st.st_dev;
		ref->node = st.st_ino;
	}
	return ref == nullptr ? B_BAD_VALUE : status;
}

status_t BStatable::GetOwner(uid_t* owner) const
{
	struct stat st;
	status_t status = GetStat(&st);
	if (status == B_OK && owner != nullptr)
		*owner = st.st_uid;
	return owner == nullptr ? B_BAD_VALUE : status;
}

status_t BStatable::GetGroup(gid_t* group) const
{
	struct stat st;
	status_t status = GetStat(&st);
	if (status == B_OK && group != nullptr)
		*group = st.st_gid;
	return group == nullptr ? B_BAD_VALUE : status;
}

status_t BStatable::GetPermissions(mode_t* permissions) const
{
	struct stat st;
	status_t status = GetStat(&st);
	if (status == B_OK && permissions != nullptr)
		*permissions = st.st_mode & ~S_IFMT;
	return permissions == nullptr ? B_BAD_VALUE : status;
}

status_t BStatable::GetSize(off_t* size) const
{
	struct stat st;
	status_t status = GetStat(&st);
	if (status == B_OK && size != nullptr)
		*size = st.st_size;
	return size == nullptr ? B_BAD_VALUE : status;
}

status_t BStatable::GetModificationTime(time_t* mtime) const
{
	struct stat st;
	status_t status = GetStat(&st);
	if (status == B_OK && mtime != nullptr)
		*mtime = st.st_mtime;
	return mtime == nullptr ? B_BAD_VALUE : status;
}

status_t BStatable::GetCreationTime(time_t* ctime) const
{
	// Linux keeps no creation time that stat reports; the change time is the closest.
	struct stat st;
	status_t status = GetStat(&st);
	if (status == B_OK && ctime != nullptr)
		*ctime = st.st_ctime;
	return ctime == nullptr ? B_BAD_VALUE : status;
}

status_t BStatable::GetAccessTime(time_t* atime) const
{
	struct stat st;
	status_t status = GetStat(&st);
	if (status == B_OK && atime != nullptr)
		*atime = st.st_atime;
	return atime == nullptr ? B_BAD_VALUE : status;
}
