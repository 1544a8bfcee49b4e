// Typed, numbered resources kept in a block appended to a file, usually a program or an add-on:
// the dynamic loader reads only what the file's headers point at, so the file still runs.
//
// The block, all numbers little-endian:
//   the resources' data, one after the other;
//   the table, one record per resource: uint32 type, int32 id, uint64 data offset (from the
//   file's start), uint64 data size, uint16 name length, the name's bytes (no NUL);
//   the trailer, 32 bytes at the very end of the file: the magic "QXRSRC01", uint64 offset of the
//   block's start, uint64 offset of the table, uint32 number of resources, uint32 0.
// A table that points outside the block, overlaps the trailer, repeats a type and id or ends
// early makes the whole block corrupt: SetTo gives B_BAD_DATA and no resource is read.
// A file without a trailer simply has no resources.
#pragma once

#include <StorageDefs.h>

#include <memory>
#include <string>
#include <vector>

class BFile;

class BResources {
public:
	BResources() = default;
	// With clobber, the file's existing resources are ignored (and replaced at the next Sync).
	explicit BResources(const BFile* file, bool clobber = false);
	virtual ~BResources();
	BResources(const BResources&) = delete;
	BResources& operator=(const BResources&) = delete;

	// Reads the resources of file. The object keeps a duplicate of the file's descriptor;
	// changes are written back by Sync (the file must be open for writing then).
	status_t SetTo(const BFile* file, bool clobber = false);
	// The resources of the program or add-on file whose code or data holds address.
	status_t SetToImage(const void* address, bool clobber = false);
	void Unset();
	status_t InitCheck() const { return fStatus; }

	bool HasResource(type_code type, int32 id) const;
	bool HasResource(type_code type, const char* name) const;

	// A pointer to the data, owned by this object and valid until the resource changes or the
	// object goes; null when there is no such resource. outSize may be null.
	const void* LoadResource(type_code type, int32 id, size_t* outSize);
	const void* LoadResource(type_code type, const char* name, size_t* outSize);

	// The name pointers stay owned by this object. Any out pointer may be null.
	bool GetResourceInfo(int32 byIndex, type_code* typeFound, int32* idFound,
	                     const char** nameFound, size_t* lengthFound) const;
	bool GetResourceInfo(type_code byType, int32 andIndex, int32* idFound, const char** nameFound,
	                     size_t* lengthFound) const;
	bool GetResourceInfo(type_code byType, int32 andId, const char** nameFound,
	                     size_t* lengthFound) const;
	bool GetResourceInfo(type_code byType, const char* andName, int32* idFound,
	                     size_t* lengthFound) const;
	int32 CountResources() const { return static_cast<int32>(fResources.size()); }

	// Adds a resource, replacing one of the same type and id.
	status_t AddResource(type_code type, int32 id, const void* data, size_t length,
	                     const char* name = nullptr);
	status_t RemoveResource(type_code type, int32 id);
	// Writes the resources back: the file keeps its contents up to the old block, then the new
	// block follows. With no resources left the file ends where its own contents end.
	status_t Sync();

	// The parser, for files and for data in memory: fills resources from a whole file's bytes.
	struct Resource {
		type_code type = 0;
		int32 id = 0;
		std::string name;
		uint64 offset = 0; // in the file
		uint64 size = 0;
		std::unique_ptr<uint8[]> data; // loaded on demand
		bool loaded = false;
	};
	// Reads the trailer and table from a file of fileSize bytes through readAt; gives B_OK with
	// blockStart == fileSize when there is no block.
	typedef bool (*ReadAtFunc)(void* cookie, uint64 offset, void* buffer, size_t size);
	static status_t ParseBlock(ReadAtFunc readAt, void* cookie, uint64 fileSize,
	                           std::vector<Resource>* resources, uint64* blockStart);

private:
	const Resource* Find(type_code type, int32 id) const;
	const Resource* Find(type_code type, const char* name) const;
	const void* Load(const Resource* resource, size_t* outSize);
	Resource* FindMutable(const Resource* resource);

	int fFd = -1;
	uint64 fBlockStart = 0; // where the file's own contents end
	std::vector<Resource> fResources;
	status_t fStatus = B_NO_INIT;
};
