// The thumbnail and the six lines of facts about the selected image.
#include "View.h"

#include "ImageListView.h"
#include "ThumbnailFacts.h"

#include <Bitmap.h>
#include <Entry.h>
#include <FirstFrame.h>
#include <ListItem.h>
#include <Node.h>
#include <NodeInfo.h>
#include <Path.h>
#include <StringView.h>
#include <TranslationUtils.h>
#include <Window.h>

#include <cstdio>
#include <ctime>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>

namespace {

std::string TimeText(const char* format, time_t when)
{
	char text[70];
	struct tm local;
	localtime_r(&when, &local);
	// strftime returns 0 when the text does not fit and then leaves the buffer undefined, so it is
	// made an empty string.
	if (strftime(text, sizeof(text), format, &local) == 0)
		text[0] = '\0';
	return text;
}

// The birth time where the file system keeps one, else the last status change.
time_t CreationTime(const std::string& path, const struct stat& st)
{
	struct statx sx;
	// A successful call is not enough: the mask tells whether the file system really filled in the
	// birth time.
	if (statx(AT_FDCWD, path.c_str(), 0, STATX_BTIME, &sx) == 0 && (sx.stx_mask & STATX_BTIME))
		return (time_t)sx.stx_btime.tv_sec;
	return st.st_ctime;
}

} // namespace

// Loads the picture for the first selected item, clears the old one from the screen, then fills
// the six labels. The window is locked three times for short stretches, so decoding and reading
// the file's facts happen outside these locks.
void View::GenerateThumbNailPreview()
{
	int32 index = fImageList->CurrentSelection(0);
	if (index < 0 || !fImageList->IsItemSelected(index))
		return;
	auto* item = dynamic_cast<BStringItem*>(fImageList->ItemAt(index));
	if (item == nullptr)
		return;
	std::string path = item->Text();
	// The pointer is nulled at once, because ClearThumbnail deletes it again on the failure path
	// below and a loader may leave it unset.
	delete fThumbnail;
	fThumbnail = nullptr;
	struct stat st = {};
	if (stat(path.c_str(), &st) != 0) {
		ClearThumbnail();
		return;
	}
	// Remembered even when no picture can be made of the file, so that ForgetDeletedThumbnail can
	// later clear its facts too.
	fThumbnailPath = path;

	std::string type = BPrivate::file_type(path.c_str());
	// A video shows its first frame.
	if (!type.empty() && fVideoType.Contains(type.c_str()))
		GetFirstFrameVideo(path.c_str(), &fThumbnail);
	else
		fThumbnail = BTranslationUtils::GetDisplayBitmap(path.c_str());
	BRect frame = ThumbnailFrame();
	// The old picture is painted over with the background colour first, since the new one may
	// cover less of the frame. The high colour then goes back to black for later drawing.
	if (Window()->Lock()) {
		SetHighColor(fSettings.MainBackgroundViewColor);
		FillRect(frame);
		SetHighColor(0, 0, 0);
		Window()->Unlock();
	}
	if (fThumbnail != nullptr) {
		fThumbnailBounds = fThumbnail->Bounds();
		fThumbnailDestination = ::ThumbnailDestination(fThumbnailBounds, frame);
	}
	if (Window()->Lock()) {
		Invalidate(frame);
		Window()->Unlock();
	}

	// A file that cannot be shown still tells what it is; the old picture's facts go.
	char text[128];
	std::string lines[6];
	lines[0] = SizeText(st.st_size);
	lines[1] = TimeText("Created: %A, %B %d %Y, %I:%M:%S %p", CreationTime(path, st));
	lines[2] = TimeText("Modified: %A, %B %d %Y, %I:%M:%S %p", st.st_mtime);
	snprintf(text, sizeof(text), "Kind: %s", type.empty() ? "unknown" : type.c_str());
	lines[3] = text;
	if (fThumbnail != nullptr) {
		// Bounds are inclusive: a right edge of 639 means 640 pixels.
		snprintf(text, sizeof(text), "Dimensions: %ld x %ld pixels",
		         (long)((int32)fThumbnailBounds.right + 1),
		         (long)((int32)fThumbnailBounds.bottom + 1));
		lines[4] = text;
		snprintf(text, sizeof(text), "Color space: %s", ColorSpaceName(fThumbnail->ColorSpace()));
		lines[5] = text;
	}
	if (Window()->Lock()) {
		for (int32 i = 0; i < 6; i++)
			fStatistics[i]->SetText(lines[i].c_str());
		Window()->Unlock();
	}
}

// Drops the bitmap, its path and the label texts together; the empty path makes
// ForgetDeletedThumbnail return at once.
void View::ClearThumbnail()
{
	delete fThumbnail;
	fThumbnail = nullptr;
	fThumbnailPath.clear();
	if (Window()->Lock()) {
		Invalidate(ThumbnailFrame());
		for (BStringView* label : fStatistics)
			label->SetText("");
		Window()->Unlock();
	}
}

// Compares by path text, not by item, so the thumbnail stays as long as some item in the list
// still names the same file.
void View::ForgetDeletedThumbnail()
{
	if (fThumbnailPath.empty())
		return;
	for (int32 i = 0; i < fImageList->CountItems(); i++) {
		auto* item = dynamic_cast<BStringItem*>(fImageList->ItemAt(i));
		if (item != nullptr && fThumbnailPath == item->Text())
			return;
	}
	ClearThumbnail();
}
