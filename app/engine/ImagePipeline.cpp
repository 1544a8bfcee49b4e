/*
 * Takes a loaded bitmap through the filters, an optional fit and a translator into an output file.
 * Bitmaps are passed by pointer to pointer, so a step can destroy the one it replaces and leave
 * the caller holding the current one. WriteBitmap fills a temporary OutputFile, sets its icons and
 * type, and only then hands it to PlaceFinished, so a half-written file does not show under the
 * final name.
 */
#include "ImagePipeline.h"

#include "FileIcons.h"
#include "OutputFile.h"
#include "OutputPath.h"

#include <Bitmap.h>
#include <BitmapStream.h>
#include <FilterHost.h>
#include <Node.h>
#include <NodeInfo.h>
#include <Resampler.h>
#include <TranslatorRoster.h>

void RunFilterChain(const std::vector<std::string>& chain, BBitmap** in, BBitmap** out,
                    bool* inputOwned)
{
	size_t count = chain.size();
	for (size_t i = 0; i < count; i++) {
		int32 slot = FindFilter(chain[i].c_str());
		if (slot >= 0)
			gExternalFilters[slot]->Process(*in, out);
		// The last step's result stays in *out. When an earlier step gives nothing, *in is kept
		// and feeds the next filter.
		if (count > 1 && i != count - 1 && *out != nullptr) {
			// The result is the next step's input. It keeps its own colour space (alpha
			// included), and taking it over costs no copy.
			delete *in;
			*in = *out;
			*out = nullptr;
		}
	}
	// If only the last step gave nothing, *in is already the result of an earlier step, and that
	// is what gets passed on. Both pointers then name one bitmap.
	if (*out == nullptr) {
		*out = *in;
		*inputOwned = false;
	}
}

void FitPicture(const FitSize& fit, BBitmap** picture)
{
	if (fit.width <= 0 || fit.height <= 0 || *picture == nullptr)
		return;
	// Bounds count from 0 to the last pixel: a picture 640 pixels wide has an IntegerWidth of 639.
	int32 width = (*picture)->Bounds().IntegerWidth() + 1;
	int32 height = (*picture)->Bounds().IntegerHeight() + 1;
	int32 fittedWidth, fittedHeight;
	FitInside(width, height, fit.width, fit.height, false, &fittedWidth, &fittedHeight);
	if (fittedWidth == width && fittedHeight == height)
		return;
	BBitmap* fitted = ResampleBitmap(*picture, fittedWidth, fittedHeight);
	if (fitted == nullptr)
		return;
	delete *picture;
	*picture = fitted;
}

status_t WriteBitmap(BBitmap** bitmap, const OutputName& name, const WriteOptions& options,
                     std::string* placed)
{
	if (*bitmap == nullptr)
		return B_BAD_VALUE;
	OutputFile file(OutputFile::FolderOf(name.path));
	if (file.InitCheck() != B_OK)
		return file.InitCheck();

	BTranslatorRoster* roster =
	    options.roster != nullptr ? options.roster : BTranslatorRoster::Default();
	status_t status;
	{
		// The stream lends the bitmap to the translator; no copy is made for writing.
		BBitmapStream stream(*bitmap);
		status = roster->Translate(&stream, nullptr, options.extension, &file, options.type);
		// The stream deletes a bitmap it still holds when it is destroyed, so the bitmap is taken
		// back before this block ends, after a failed translation too.
		if (stream.DetachBitmap(bitmap) != B_OK)
			*bitmap = nullptr;
	}
	// The file's own error says why (a full disk), where the writer says only that it failed.
	if (status != B_OK && file.WriteError() != B_OK)
		return file.WriteError();
	if (status != B_OK)
		return status;
	if (options.cancel != nullptr && options.cancel->load())
		return B_CANCELED;

	{
		BNode node(file.NodePath().c_str());
		BNodeInfo info(&node);
		if (options.icons)
			CreateIcons(*bitmap, &info);
		if (!options.mime.empty())
			info.SetType(options.mime.c_str());
	}
	return PlaceFinished(&file, name, options, placed);
}

status_t PlaceFinished(OutputFile* file, const OutputName& name, const WriteOptions& options,
                       std::string* placed)
{
	// A placing function decides alone; cancel and overwrite are not looked at here.
	if (options.place)
		return options.place(file, name, placed);
	if (options.cancel != nullptr && options.cancel->load())
		return B_CANCELED;
	return PlaceOutput(file, name, options.overwrite, placed);
}

status_t PlaceOutput(OutputFile* file, const OutputName& name, bool overwrite, std::string* placed)
{
	if (!overwrite)
		return file->PlaceNoReplace(name, placed);
	status_t status = file->PlaceReplacing(name.path);
	if (status == B_OK && placed != nullptr)
		*placed = name.path;
	return status;
}
