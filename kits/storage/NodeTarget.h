// Setting a node to a ref, an entry, or a folder and a path in it: the subclasses of BNode
// resolve each to a path the same way and then open that path in their own way.
#pragma once

#include "StoragePrivate.h"

#include <Directory.h>
#include <Entry.h>
#include <EntryRef.h>

#include <string>

namespace BPrivate::Storage {

inline status_t TargetPath(const entry_ref* ref, std::string* path)
{
	return ref == nullptr ? B_BAD_VALUE : PathForRef(ref, path);
}

inline status_t TargetPath(const BEntry* entry, std::string* path)
{
	if (entry == nullptr)
		return B_BAD_VALUE;
	if (entry->InitCheck() != B_OK)
		return entry->InitCheck();
	*path = entry->PathString();
	return B_OK;
}

inline status_t TargetPath(const BDirectory* dir, const char* name, std::string* path)
{
	if (dir == nullptr || dir->InitCheck() != B_OK || name == nullptr)
		return B_BAD_VALUE;
	*path = dir->Resolve(name);
	return B_OK;
}

// Unsets node, then sets it to the path the target stands for, or records why there is none
// (setStatus is the node's protected status setter, passed in by the node itself).
template <class Node, class... Target>
status_t SetNodeToTarget(Node* node, void (BNode::*setStatus)(status_t), const Target&... target)
{
	node->Unset();
	std::string path;
	status_t status = TargetPath(target..., &path);
	if (status != B_OK) {
		(node->*setStatus)(status);
		return status;
	}
	return node->SetTo(path.c_str());
}

} // namespace BPrivate::Storage
