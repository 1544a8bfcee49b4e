// A symbolic link as a node of its own (not its target).
#pragma once

#include <Node.h>

class BSymLink : public BNode {
public:
	BSymLink() = default;
	explicit BSymLink(const entry_ref* ref);
	explicit BSymLink(const BEntry* entry);
	explicit BSymLink(const char* path);
	BSymLink(const BDirectory* dir, const char* path);
	~BSymLink() override = default;

	status_t SetTo(const entry_ref* ref);
	status_t SetTo(const BEntry* entry);
	status_t SetTo(const char* path);
	status_t SetTo(const BDirectory* dir, const char* path);
	void Unset();

	status_t GetStat(struct stat* st) const override;
	// The link's text, NUL-terminated; the length read or an error.
	ssize_t ReadLink(char* buffer, size_t size);
	bool IsAbsolute();

private:
	std::string fLinkPath;
};
