/*
 * Reads, changes and rewrites the resource block at the end of a file. SetTo duplicates the file's
 * descriptor and has ParseBlock check the trailer and table; the data itself stays on disk until
 * Load fetches it through that descriptor. Additions and removals change only fResources in
 * memory, and Sync lays the whole block out afresh from fBlockStart. The adding, removing and
 * syncing methods need a successful SetTo or SetToImage first and otherwise return fStatus.
 */
#include "Resources.h"

#include "StoragePrivate.h"

#include <File.h>

#include <cerrno>
#include <cstring>
#include <dlfcn.h>
#include <link.h>
#include <new>
#include <unistd.h>

using namespace BPrivate::Storage;

namespace {

const char kMagic[8] = {'Q', 'X', 'R', 'S', 'R', 'C', '0', '1'};
const size_t kTrailerSize = 32;
const size_t kRecordFixedSize = 4 + 4 + 8 + 8 + 2;
// A table beyond this is no table of ours.
const uint64 kMaxTableSize = 16 * 1024 * 1024;

uint16 Get16(const uint8* p)
{
	return static_cast<uint16>(p[0] | (p[1] << 8));
}

uint32 Get32(const uint8* p)
{
	return uint32(p[0]) | (uint32(p[1]) << 8) | (uint32(p[2]) << 16) | (uint32(p[3]) << 24);
}

uint64 Get64(const uint8* p)
{
	return uint64(Get32(p)) | (uint64(Get32(p + 4)) << 32);
}

void Put16(std::vector<uint8>* out, uint16 value)
{
	out->push_back(static_cast<uint8>(value));
	out->push_back(static_cast<uint8>(value >> 8));
}

void Put32(std::vector<uint8>* out, uint32 value)
{
	for (int i = 0; i < 4; i++)
		out->push_back(static_cast<uint8>(value >> (8 * i)));
}

void Put64(std::vector<uint8>* out, uint64 value)
{
	for (int i = 0; i < 8; i++)
		out->push_back(static_cast<uint8>(value >> (8 * i)));
}

// Fills the whole buffer or fails: short reads go on where they stopped, and the file ending early
// gives false. pread leaves the descriptor's file position alone.
bool ReadFromFD(void* cookie, uint64 offset, void* buffer, size_t size)
{
	int fd = *static_cast<int*>(cookie);
	uint8* bytes = static_cast<uint8*>(buffer);
	size_t done = 0;
	while (done < size) {
		ssize_t got = pread(fd, bytes + done, size - done, static_cast<off_t>(offset + done));
		if (got < 0 && errno == EINTR)
			continue;
		if (got <= 0)
			return false;
		done += got;
	}
	return true;
}

} // namespace

BResources::BResources(const BFile* file, bool clobber)
{
	SetTo(file, clobber);
}

BResources::~BResources()
{
	Unset();
}

void BResources::Unset()
{
	// Changes not yet written by Sync are dropped here, along with every pointer that LoadResource
	// or GetResourceInfo gave out.
	if (fFd >= 0)
		close(fFd);
	fFd = -1;
	fBlockStart = 0;
	fResources.clear();
	fStatus = B_NO_INIT;
}

status_t BResources::SetTo(const BFile* file, bool clobber)
{
	Unset();
	if (file == nullptr)
		return fStatus = B_BAD_VALUE;
	if (file->InitCheck() != B_OK)
		return fStatus = file->InitCheck();
	fFd = file->Dup();
	if (fFd < 0)
		return fStatus = LastErrorStatus();
	struct stat st;
	if (fstat(fFd, &st) != 0)
		return fStatus = LastErrorStatus();
	if (!S_ISREG(st.st_mode))
		return fStatus = B_BAD_VALUE;
	uint64 fileSize = static_cast<uint64>(st.st_size);
	std::vector<Resource> resources;
	uint64 blockStart = fileSize;
	// The block is parsed even with clobber, since Sync needs to know where it starts.
	status_t status = ParseBlock(ReadFromFD, &fFd, fileSize, &resources, &blockStart);
	if (status != B_OK && !clobber) {
		close(fFd);
		fFd = -1;
		return fStatus = status;
	}
	// When clobber overrides a parse error, the whole file counts as its own contents and the next
	// Sync appends after it.
	fBlockStart = status == B_OK ? blockStart : fileSize;
	if (!clobber)
		fResources = std::move(resources);
	return fStatus = B_OK;
}

status_t BResources::SetToImage(const void* address, bool clobber)
{
	Unset();
	if (address == nullptr)
		return fStatus = B_BAD_VALUE;
	Dl_info info;
	struct link_map* map = nullptr;
	if (dladdr1(address, &info, reinterpret_cast<void**>(&map), RTLD_DL_LINKMAP) == 0)
		return fStatus = B_BAD_ADDRESS;
	// The program itself has no name of its own in the loader's list.
	const char* path = "/proc/self/exe";
	if (map != nullptr && map->l_name != nullptr && map->l_name[0] != '\0')
		path = map->l_name; // a library or add-on, by the name it was loaded under
	else if (map == nullptr && info.dli_fname != nullptr && info.dli_fname[0] == '/')
		path = info.dli_fname;
	// SetTo keeps its own duplicate of the descriptor, so the file may go at the end of this
	// method. It is opened read-only, so Sync cannot write through it.
	BFile file(path, B_READ_ONLY);
	return SetTo(&file, clobber);
}

// Checks everything before it hands anything out: records collect in a local vector, and the out
// parameters get the block only at the end. On an error they hold an empty list and fileSize.
status_t BResources::ParseBlock(ReadAtFunc readAt, void* cookie, uint64 fileSize,
                                std::vector<Resource>* resources, uint64* blockStart)
{
	resources->clear();
	*blockStart = fileSize;
	if (fileSize < kTrailerSize)
		return B_OK;
	uint8 trailer[kTrailerSize];
	if (!readAt(cookie, fileSize - kTrailerSize, trailer, kTrailerSize))
		return B_IO_ERROR;
	if (memcmp(trailer, kMagic, sizeof(kMagic)) != 0)
		return B_OK;

	uint64 start = Get64(trailer + 8);
	uint64 tableOffset = Get64(trailer + 16);
	uint32 count = Get32(trailer + 24);
	// Worked example: 100 bytes of own contents and one 5-byte resource named "ab" give start 100,
	// the table at 105 and one record of 26 + 2 bytes. The table ends at 133 and the file at 165.
	uint64 tableEnd = fileSize - kTrailerSize;
	if (Get32(trailer + 28) != 0 || start > tableOffset || tableOffset > tableEnd)
		return B_BAD_DATA;
	uint64 tableSize = tableEnd - tableOffset;
	// Bounds count before the reserve below: a 60-byte table can hold at most 60 / 26 = 2 records,
	// so a count of 3 is refused.
	if (tableSize > kMaxTableSize || count > tableSize / kRecordFixedSize)
		return B_BAD_DATA;

	std::vector<uint8> table(tableSize);
	if (tableSize > 0 && !readAt(cookie, tableOffset, table.data(), tableSize))
		return B_IO_ERROR;

	std::vector<Resource> parsed;
	parsed.reserve(count);
	size_t pos = 0;
	for (uint32 i = 0; i < count; i++) {
		if (table.size() - pos < kRecordFixedSize)
			return B_BAD_DATA;
		const uint8* record = table.data() + pos;
		Resource resource;
		resource.type = Get32(record);
		resource.id = static_cast<int32>(Get32(record + 4));
		resource.offset = Get64(record + 8);
		resource.size = Get64(record + 16);
		uint16 nameLength = Get16(record + 24);
		pos += kRecordFixedSize;
		if (table.size() - pos < nameLength)
			return B_BAD_DATA;
		// The data lies between the block's start and the table.
		if (resource.offset < start || resource.offset > tableOffset ||
		    resource.size > tableOffset - resource.offset)
			return B_BAD_DATA;
		resource.name.assign(reinterpret_cast<const char*>(table.data() + pos), nameLength);
		// Names are handed out as C strings, which an inner NUL would cut short.
		if (resource.name.find('\0') != std::string::npos)
			return B_BAD_DATA;
		pos += nameLength;
		// Find by type and id relies on each pair occurring once.
		for (const Resource& other : parsed) {
			if (other.type == resource.type && other.id == resource.id)
				return B_BAD_DATA;
		}
		parsed.push_back(std::move(resource));
	}
	// Bytes left over after the last record mean that count and table disagree.
	if (pos != table.size())
		return B_BAD_DATA;
	*resources = std::move(parsed);
	*blockStart = start;
	return B_OK;
}

// Gives a pointer into fResources, which holds only until the vector changes.
const BResources::Resource* BResources::Find(type_code type, int32 id) const
{
	for (const Resource& resource : fResources) {
		if (resource.type == type && resource.id == id)
			return &resource;
	}
	return nullptr;
}

// Names need not be unique, so the first match in list order wins. An unnamed resource has the
// name "" and is found by it.
const BResources::Resource* BResources::Find(type_code type, const char* name) const
{
	if (name == nullptr)
		return nullptr;
	for (const Resource& resource : fResources) {
		if (resource.type == type && resource.name == name)
			return &resource;
	}
	return nullptr;
}

BResources::Resource* BResources::FindMutable(const Resource* resource)
{
	// The pointer must come from fResources: its distance from the first element is the index,
	// which gives non-const access.
	return resource == nullptr ? nullptr : &fResources[resource - fResources.data()];
}

const void* BResources::Load(const Resource* found, size_t* outSize)
{
	Resource* resource = FindMutable(found);
	if (resource == nullptr)
		return nullptr;
	if (!resource->loaded) {
		// The limit keeps size + 1 from wrapping to 0 in the allocation.
		if (fFd < 0 || resource->size > SIZE_MAX - 1)
			return nullptr;
		// The spare byte is neither filled in nor counted in outSize. A resource of size 0 still
		// gives a non-null pointer, so null always means failure.
		std::unique_ptr<uint8[]> data(new (std::nothrow) uint8[resource->size + 1]);
		if (!data)
			return nullptr;
		if (resource->size > 0 && !ReadFromFD(&fFd, resource->offset, data.get(), resource->size))
			return nullptr;
		// Kept for later calls. The buffer stays where it is when fResources grows, as only the
		// owning pointer moves.
		resource->data = std::move(data);
		resource->loaded = true;
	}
	if (outSize != nullptr)
		*outSize = resource->size;
	return resource->data.get();
}

bool BResources::HasResource(type_code type, int32 id) const
{
	return Find(type, id) != nullptr;
}

bool BResources::HasResource(type_code type, const char* name) const
{
	return Find(type, name) != nullptr;
}

const void* BResources::LoadResource(type_code type, int32 id, size_t* outSize)
{
	return Load(Find(type, id), outSize);
}

const void* BResources::LoadResource(type_code type, const char* name, size_t* outSize)
{
	return Load(Find(type, name), outSize);
}

bool BResources::GetResourceInfo(int32 byIndex, type_code* typeFound, int32* idFound,
                                 const char** nameFound, size_t* lengthFound) const
{
	if (byIndex < 0 || byIndex >= CountResources())
		return false;
	const Resource& resource = fResources[byIndex];
	if (typeFound != nullptr)
		*typeFound = resource.type;
	if (idFound != nullptr)
		*idFound = resource.id;
	if (nameFound != nullptr)
		*nameFound = resource.name.c_str();
	if (lengthFound != nullptr)
		*lengthFound = resource.size;
	return true;
}

// andIndex counts only resources of byType: with types A, B, A, index 1 of A is the third in the
// list. A negative index matches nothing.
bool BResources::GetResourceInfo(type_code byType, int32 andIndex, int32* idFound,
                                 const char** nameFound, size_t* lengthFound) const
{
	int32 index = 0;
	for (const Resource& resource : fResources) {
		if (resource.type != byType)
			continue;
		if (index++ == andIndex) {
			if (idFound != nullptr)
				*idFound = resource.id;
			if (nameFound != nullptr)
				*nameFound = resource.name.c_str();
			if (lengthFound != nullptr)
				*lengthFound = resource.size;
			return true;
		}
	}
	return false;
}

bool BResources::GetResourceInfo(type_code byType, int32 andId, const char** nameFound,
                                 size_t* lengthFound) const
{
	const Resource* resource = Find(byType, andId);
	if (resource == nullptr)
		return false;
	if (nameFound != nullptr)
		*nameFound = resource->name.c_str();
	if (lengthFound != nullptr)
		*lengthFound = resource->size;
	return true;
}

bool BResources::GetResourceInfo(type_code byType, const char* andName, int32* idFound,
                                 size_t* lengthFound) const
{
	const Resource* resource = Find(byType, andName);
	if (resource == nullptr)
		return false;
	if (idFound != nullptr)
		*idFound = resource->id;
	if (lengthFound != nullptr)
		*lengthFound = resource->size;
	return true;
}

status_t BResources::AddResource(type_code type, int32 id, const void* data, size_t length,
                                 const char* name)
{
	if (fStatus != B_OK)
		return fStatus;
	if (data == nullptr && length > 0)
		return B_BAD_VALUE;
	// The record stores the name's length in 16 bits, so 65535 bytes is the most.
	if (name != nullptr && strlen(name) > 0xffff)
		return B_NAME_TOO_LONG;
	Resource resource;
	resource.type = type;
	resource.id = id;
	resource.name = name != nullptr ? name : "";
	resource.size = length;
	resource.data.reset(new (std::nothrow) uint8[length + 1]);
	if (!resource.data)
		return B_NO_MEMORY;
	// The copy is made before the old resource is replaced, so data may point into the very
	// resource being replaced.
	if (length > 0)
		memcpy(resource.data.get(), data, length);
	resource.loaded = true;
	// A replaced resource keeps its place in the list, so the indexes of GetResourceInfo do not
	// shift.
	if (Resource* existing = FindMutable(Find(type, id)))
		*existing = std::move(resource);
	else
		fResources.push_back(std::move(resource));
	return B_OK;
}

status_t BResources::RemoveResource(type_code type, int32 id)
{
	if (fStatus != B_OK)
		return fStatus;
	const Resource* resource = Find(type, id);
	if (resource == nullptr)
		return B_BAD_VALUE;
	fResources.erase(fResources.begin() + (resource - fResources.data()));
	return B_OK;
}

status_t BResources::Sync()
{
	if (fStatus != B_OK)
		return fStatus;
	// Every resource comes into memory first: truncating the file drops the old block.
	for (const Resource& resource : fResources) {
		if (Load(&resource, nullptr) == nullptr)
			return B_IO_ERROR;
	}
	std::vector<uint8> block;
	std::vector<uint8> table;
	std::vector<uint64> offsets;
	for (const Resource& resource : fResources) {
		// Offsets count from the file's start, so each is fBlockStart plus what block holds so
		// far: with fBlockStart 100 and sizes 5 and 7 they are 100 and 105, and the table starts
		// at 112.
		offsets.push_back(fBlockStart + block.size());
		block.insert(block.end(), resource.data.get(), resource.data.get() + resource.size);
	}
	uint64 tableOffset = fBlockStart + block.size();
	for (size_t i = 0; i < fResources.size(); i++) {
		const Resource& resource = fResources[i];
		Put32(&table, resource.type);
		Put32(&table, static_cast<uint32>(resource.id));
		Put64(&table, offsets[i]);
		Put64(&table, resource.size);
		Put16(&table, static_cast<uint16>(resource.name.size()));
		table.insert(table.end(), resource.name.begin(), resource.name.end());
	}
	block.insert(block.end(), table.begin(), table.end());
	if (!fResources.empty()) {
		block.insert(block.end(), kMagic, kMagic + sizeof(kMagic));
		Put64(&block, fBlockStart);
		Put64(&block, tableOffset);
		Put32(&block, static_cast<uint32>(fResources.size()));
		// ParseBlock refuses a trailer whose last four bytes are not 0.
		Put32(&block, 0);
	}

	// Without the cut, a shorter new block would leave the old trailer at the file's end, where
	// ParseBlock looks for it.
	if (ftruncate(fFd, static_cast<off_t>(fBlockStart)) != 0)
		return LastErrorStatus();
	size_t done = 0;
	while (done < block.size()) {
		ssize_t written = pwrite(fFd, block.data() + done, block.size() - done,
		                         static_cast<off_t>(fBlockStart + done));
		if (written < 0 && errno == EINTR)
			continue;
		if (written <= 0)
			return written < 0 ? LastErrorStatus() : B_IO_ERROR;
		done += written;
	}
	for (size_t i = 0; i < fResources.size(); i++)
		fResources[i].offset = offsets[i];
	return B_OK;
}
