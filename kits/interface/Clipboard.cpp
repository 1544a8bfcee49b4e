/*
 * Holds clipboard data in a message and exchanges its plain text with the display. The outermost
 * Lock fetches the current text, the holder edits the message, and Commit sends the text back.
 * Only a clipboard named "system" reaches the display; others keep their data inside the object.
 * Clear, Commit and Data refuse a thread that doesn't hold the lock.
 */
#include <Clipboard.h>

#include <Message.h>
#include <Messenger.h>
#include <backend/DisplayBackend.h>

#include <cstring>

using BPrivate::DisplayBackend;

static BClipboard sSystemClipboard("system");
BClipboard* be_clipboard = &sSystemClipboard;

static const char* kTextType = "text/plain";

BClipboard::BClipboard(const char* name, bool transient)
    : fName(name != nullptr ? name : ""), fData(std::make_unique<BMessage>())
{
	(void)transient;
}

BClipboard::~BClipboard() = default;

const char* BClipboard::Name() const
{
	return fName.c_str();
}

uint32 BClipboard::LocalCount() const
{
	return fLocalCount;
}

uint32 BClipboard::SystemCount() const
{
	return fSystemCount;
}

status_t BClipboard::StartWatching(BMessenger)
{
	return B_OK;
}

status_t BClipboard::StopWatching(BMessenger)
{
	return B_OK;
}

bool BClipboard::Lock()
{
	fLock.lock();
	fOwner = std::this_thread::get_id();
	// Only the outermost lock fetches; a nested one would otherwise discard changes not yet
	// committed. A failed fetch leaves the old data in place and the lock still succeeds.
	if (fLockCount++ == 0)
		Revert();
	return true;
}

void BClipboard::Unlock()
{
	if (!IsLocked())
		return;
	// The owner is cleared while the mutex is still held; doing it later could wipe the id of the
	// next holder.
	if (--fLockCount == 0)
		fOwner = std::thread::id();
	fLock.unlock();
}

bool BClipboard::IsLocked() const
{
	return fOwner == std::this_thread::get_id();
}

status_t BClipboard::Clear()
{
	if (!IsLocked())
		return B_NOT_ALLOWED;
	fData->MakeEmpty();
	return B_OK;
}

status_t BClipboard::Commit()
{
	return Commit(false);
}

status_t BClipboard::Commit(bool failIfChanged)
{
	(void)failIfChanged;
	if (!IsLocked())
		return B_NOT_ALLOWED;
	const void* data = nullptr;
	ssize_t size = 0;
	std::string text;
	// Only the text entry is sent. Without one, the display receives an empty string.
	if (fData->FindData(kTextType, B_MIME_TYPE, &data, &size) == B_OK && size >= 0)
		text.assign((const char*)data, (size_t)size);
	if (fName == "system" && !DisplayBackend::Default()->SetClipboardText(text))
		return B_ERROR;
	fLocalCount++;
	fSystemCount++;
	return B_OK;
}

// Fetches the system clipboard's text (other programs may have changed it).
status_t BClipboard::Revert()
{
	if (fName != "system")
		return B_OK;
	std::string text;
	if (!DisplayBackend::Default()->GetClipboardText(&text))
		return B_ERROR;
	// Emptied only after the fetch succeeded, so an error keeps the previous contents.
	fData->MakeEmpty();
	if (!text.empty())
		fData->AddData(kTextType, B_MIME_TYPE, text.data(), (ssize_t)text.size());
	return B_OK;
}

BMessage* BClipboard::Data() const
{
	return IsLocked() ? fData.get() : nullptr;
}

BMessenger BClipboard::DataSource() const
{
	return BMessenger();
}
