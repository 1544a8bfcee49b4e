// A clipboard: a message of named data (text as "text/plain", B_MIME_TYPE) shared between
// programs through the display. Lock it, read or Clear and fill Data(), then Commit.
#pragma once

#include <SupportDefs.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

class BMessage;
class BMessenger;

class BClipboard {
public:
	explicit BClipboard(const char* name, bool transient = false);
	virtual ~BClipboard();
	BClipboard(const BClipboard&) = delete;
	BClipboard& operator=(const BClipboard&) = delete;

	const char* Name() const;
	uint32 LocalCount() const;
	uint32 SystemCount() const;
	status_t StartWatching(BMessenger target);
	status_t StopWatching(BMessenger target);

	// Lock fetches the current contents from the display.
	bool Lock();
	void Unlock();
	bool IsLocked() const;

	status_t Clear();
	// Publishes Data() to other programs.
	status_t Commit();
	status_t Commit(bool failIfChanged);
	status_t Revert();

	BMessage* Data() const;
	BMessenger DataSource() const;

private:
	std::string fName;
	std::recursive_mutex fLock;
	std::unique_ptr<BMessage> fData;
	int32 fLockCount = 0; // changed only by the owner
	std::atomic<std::thread::id> fOwner{};
	uint32 fLocalCount = 0;
	uint32 fSystemCount = 0;
};

extern BClipboard* be_clipboard;
