// The viewer's answer to a drop target's request for the dragged clipping (B_COPY_TARGET): the
// clipping made again from the selection and the current image as they are now, sent back as
// TGA data, or written as a file of the chosen type where the target asks. A file appears under
// its name only once it is complete, and only inside the folder the target names.
#include "ViewerWindow.h"

#include "PlainFileName.h"
#include "ViewerView.h"

#include <OutputFile.h>
#include <OutputFormat.h>

#include <AppDefs.h>
#include <Bitmap.h>
#include <BitmapStream.h>
#include <DataIO.h>
#include <Entry.h>
#include <Message.h>
#include <Mime.h>
#include <Node.h>
#include <NodeInfo.h>
#include <Path.h>
#include <TranslatorRoster.h>

#include <strings.h>
#include <sys/stat.h>

#include <string>

namespace {

const uint32 kTargaFormat = 'TGA ';

void ReplyWithTarga(BMessage* request, BPositionIO* stream)
{
	BMallocIO buffer;
	BTranslatorRoster::Default()->Translate(stream, nullptr, nullptr, &buffer, kTargaFormat);
	BMessage reply(B_MIME_DATA);
	reply.AddData("image/x-targa", B_MIME_TYPE, buffer.Buffer(), (ssize_t)buffer.BufferLength(),
	              true);
	request->SendReply(&reply, (BHandler*)nullptr, B_INFINITE_TIMEOUT);
}

// The type code of the first translator format, in roster order, whose MIME type is mime;
// 0 when no translator writes it.
uint32 FormatForMime(const char* mime)
{
	for (const OutputFormat& format : AllOutputFormats(BTranslatorRoster::Default())) {
		if (format.mime == mime)
			return format.type;
	}
	return 0;
}

void WriteClipFile(const BMessage* request, BPositionIO* stream)
{
	const char* fileType = nullptr;
	const char* name = nullptr;
	entry_ref directory;
	if (request->FindString("be:filetypes", &fileType) != B_OK ||
	    request->FindString("name", &name) != B_OK ||
	    request->FindRef("directory", &directory) != B_OK || !IsPlainFileName(name))
		return;
	BPath folder(&directory);
	if (folder.InitCheck() != B_OK)
		return;
	std::string folderPath = std::string(folder.Path()) + "/";
	std::string path = folderPath + name;
	uint32 format = FormatForMime(fileType);
	if (format != 0) {
		OutputFile file(folderPath);
		if (file.InitCheck() == B_OK && BTranslatorRoster::Default()->Translate(
		                                    stream, nullptr, nullptr, &file, format) == B_OK) {
			BNode node(file.NodePath().c_str());
			BNodeInfo(&node).SetType(fileType);
			if (file.PlaceReplacing(path) == B_OK)
				return;
		}
	}
	// Nothing written: the file the target made keeps its contents and gets the type.
	struct stat st;
	if (lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode)) {
		BNode node(path.c_str());
		BNodeInfo(&node).SetType(fileType);
	}
}

} // namespace

void ViewerWindow::ActionCopy(BMessage* request)
{
	const char* type = nullptr;
	if (request->FindString("be:types", &type) != B_OK)
		return;
	BBitmap* bitmap = fView->NewDragBitmap();
	fView->CropForDrag(&bitmap);
	{
		BBitmapStream stream(bitmap);
		if (strcasecmp(type, B_FILE_MIME_TYPE) != 0)
			ReplyWithTarga(request, &stream);
		else
			WriteClipFile(request, &stream);
		if (stream.DetachBitmap(&bitmap) != B_OK)
			bitmap = nullptr;
	}
	delete bitmap;
}
