#include "PictureLoader.h"

#include "MemoryBudget.h"

#include <Bitmap.h>
#include <BitmapStream.h>
#include <Errors.h>
#include <File.h>
#include <TranslationUtils.h>
#include <TranslatorFormats.h>
#include <TranslatorRoster.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// What a picture costs per pixel at most: 4 bytes of decoded bitmap, up to 6 more for a
// progressive JPEG's coefficients while it is read, 4 for a filter's result beside its input.
const uint64 kBytesPerPixel = 12;

// A descriptor that is closed when it goes.
class Descriptor {
public:
	explicit Descriptor(int fd) : fFd(fd) {}
	~Descriptor()
	{
		if (fFd >= 0)
			close(fFd);
	}
	Descriptor(const Descriptor&) = delete;
	Descriptor& operator=(const Descriptor&) = delete;
	int Get() const { return fFd; }

private:
	int fFd;
};

} // namespace

PictureLoader::PictureLoader(MemoryBudget* budget, const std::atomic<bool>* cancel)
    : fBudget(budget), fCancel(cancel)
{
}

PictureLoader::~PictureLoader()
{
	if (fBudget != nullptr)
		fBudget->Give(fHeld);
}

uint64 PictureLoader::BytesFor(int64 width, int64 height)
{
	return (uint64)width * (uint64)height * kBytesPerPixel;
}

void PictureLoader::Admit(int64 width, int64 height)
{
	uint64 bytes = BytesFor(width, height);
	if (fBudget == nullptr || bytes <= fHeld)
		return;
	// Never wait while holding a share: a worker that holds memory and waits for more could wait
	// on another that does the same.
	fBudget->Give(fHeld);
	fHeld = fBudget->Take(bytes, fCancel);
}

void PictureLoader::Refused(int64 width, int64 height)
{
	fRefused = true;
	fRefusedWidth = width;
	fRefusedHeight = height;
}

BBitmap* PictureLoader::Load(const char* path, BTranslatorRoster* roster, BMessage* ioExtension,
                             ConversionFailure* failure)
{
	if (roster == nullptr)
		roster = BTranslatorRoster::Default();
	// Opening a FIFO for reading waits for a writer; without blocking it opens at once, and a
	// special file is refused before anything reads it.
	Descriptor fd(open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC));
	if (fd.Get() < 0) {
		*failure = ConversionFailure::CannotRead(status_from_last_errno());
		return nullptr;
	}
	struct stat st;
	if (fstat(fd.Get(), &st) != 0) {
		*failure = ConversionFailure::CannotRead(status_from_last_errno());
		return nullptr;
	}
	if (!S_ISREG(st.st_mode)) {
		*failure = S_ISDIR(st.st_mode) ? ConversionFailure::CannotRead(B_IS_A_DIRECTORY)
		                               : ConversionFailure::SpecialFile();
		return nullptr;
	}
	// The file just checked, whatever its name points to by now.
	BFile file(("/proc/self/fd/" + std::to_string(fd.Get())).c_str(), B_READ_ONLY);
	if (file.InitCheck() != B_OK) {
		*failure = ConversionFailure::CannotRead(file.InitCheck());
		return nullptr;
	}

	BPrivate::PixelWatch* previous = BPrivate::set_pixel_watch(this);
	translator_info info = {};
	status_t status = roster->Identify(&file, ioExtension, &info, 0, nullptr, B_TRANSLATOR_BITMAP);
	BBitmapStream stream;
	BBitmap* bitmap = nullptr;
	if (status == B_OK) {
		status = roster->Translate(&file, &info, ioExtension, &stream, B_TRANSLATOR_BITMAP);
		if (status == B_OK && stream.DetachBitmap(&bitmap) != B_OK)
			status = B_NO_MEMORY;
		fMime = info.MIME;
	} else if (status == B_NO_TRANSLATOR && !fRefused) {
		// No translator reads the native format itself.
		bitmap = BTranslationUtils::GetBitmap(&file, roster, ioExtension);
		if (bitmap != nullptr) {
			status = B_OK;
			fMime = "image/x-be-bitmap";
		}
	}
	BPrivate::set_pixel_watch(previous);

	if (status == B_OK && bitmap != nullptr)
		return bitmap;
	delete bitmap;
	if (fRefused)
		*failure = ConversionFailure::TooLarge(fRefusedWidth, fRefusedHeight);
	else
		*failure = ConversionFailure::FromReadStatus(status);
	return nullptr;
}
