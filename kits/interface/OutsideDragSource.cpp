/*
 * Answers another program's requests for dragged data by asking the drag's own reply handler with
 * synchronous B_COPY_TARGET messages. DataForType tries an answer in memory first and falls back
 * to SaveTo with a scratch file, and SaveTo judges success by the file found on disk. The shared
 * pointer keeps the session alive after it stops being the current drag.
 */
#include "OutsideDragSource.h"

#include <AppDefs.h>
#include <Entry.h>
#include <Message.h>
#include <Mime.h>
#include <OS.h>
#include <TypeConstants.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <iterator>

namespace BPrivate {

namespace {

// How long a reply handler may take over one answer: a large picture is encoded meanwhile.
const bigtime_t kAnswerTimeout = 20000000;

// mkdtemp replaces the X's in place, so it needs a writable, null-terminated copy. An empty result
// means failure.
std::string ScratchFolder()
{
	const char* base = getenv("TMPDIR");
	std::string pattern =
	    std::string(base != nullptr && base[0] != '\0' ? base : "/tmp") + "/quernix-drag-XXXXXX";
	std::vector<char> name(pattern.begin(), pattern.end());
	name.push_back('\0');
	return mkdtemp(name.data()) != nullptr ? std::string(name.data()) : std::string();
}

} // namespace

OutsideDragSource::OutsideDragSource(std::shared_ptr<DragSession> drag) : fDrag(std::move(drag)) {}

bool OutsideDragSource::OffersFileType(const std::string& type) const
{
	const char* offered = nullptr;
	for (int32 i = 0; fDrag->message->FindString("be:filetypes", i, &offered) == B_OK; i++) {
		if (type == offered)
			return true;
	}
	return false;
}

bool OutsideDragSource::DataForType(const std::string& type, std::vector<uint8>* data)
{
	if (!fDrag->replyTo.IsValid())
		return false;
	BMessage request(B_COPY_TARGET);
	request.AddString("be:types", type.c_str());
	BMessage reply;
	if (fDrag->replyTo.SendMessage(&request, &reply, kAnswerTimeout, kAnswerTimeout) == B_OK &&
	    reply.what == B_MIME_DATA) {
		const void* bytes = nullptr;
		ssize_t size = 0;
		// An empty answer counts as none, so the file route below is still tried.
		if (reply.FindData(type.c_str(), B_MIME_TYPE, &bytes, &size) == B_OK && size > 0) {
			data->assign((const uint8*)bytes, (const uint8*)bytes + size);
			return true;
		}
	}
	if (!OffersFileType(type))
		return false;
	std::string folder = ScratchFolder();
	if (folder.empty())
		return false;
	std::string path = folder + "/clip";
	bool made = SaveTo(path, type);
	if (made) {
		std::ifstream in(path, std::ios::binary);
		data->assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
		made = !data->empty();
	}
	// Done on failure too, as the handler may have left an empty file. The file goes first because
	// rmdir removes only empty folders.
	unlink(path.c_str());
	rmdir(folder.c_str());
	return made;
}

bool OutsideDragSource::SaveTo(const std::string& path, const std::string& type)
{
	// Splits the path into folder and name: "/tmp/a/clip" gives "/tmp/a" and "clip", while "/clip"
	// gives the root folder. A path without a slash or ending in one is refused.
	size_t slash = path.rfind('/');
	if (!fDrag->replyTo.IsValid() || slash == std::string::npos || slash + 1 >= path.size() ||
	    !OffersFileType(type))
		return false;
	entry_ref folder;
	std::string folderPath = slash == 0 ? std::string("/") : path.substr(0, slash);
	if (get_ref_for_path(folderPath.c_str(), &folder) != B_OK)
		return false;
	BMessage request(B_COPY_TARGET);
	request.AddString("be:types", B_FILE_MIME_TYPE);
	request.AddString("be:filetypes", type.c_str());
	request.AddString("name", path.substr(slash + 1).c_str());
	request.AddRef("directory", &folder);
	// The handler sends no reply; the waiting ends when it has handled the request.
	BMessage reply;
	if (fDrag->replyTo.SendMessage(&request, &reply, kAnswerTimeout, kAnswerTimeout) != B_OK)
		return false;
	struct stat st;
	return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0;
}

void OutsideDragSource::Finished(bool dropped)
{
	(void)dropped;
}

void OutsideDragSource::Cancelled()
{
	// A different drag may be current by now, and it must not be ended in place of this one.
	if (CurrentDrag() != fDrag)
		return;
	SetCurrentDrag(nullptr);
	if (fDrag->bitmap != nullptr)
		DisplayBackend::Default()->HideDragImage();
}

} // namespace BPrivate
