// Bitmap memory, pixel import with colour conversion, archiving, and the views of bitmaps that
// accept them.
#include <Bitmap.h>

#include <Message.h>
#include <SystemPalette.h>
#include <View.h>
#include <render/BitmapDrawing.h>
#include <render/ColorConversion.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

// Far beyond any picture the program handles, and small enough that a size read from a damaged
// file cannot exhaust memory by itself.
const int64 kMaxDimension = 1 << 16;
// Also keeps every accepted length within the int32 of fBitsLength.
const int64 kMaxBytes = (int64)1 << 30;

// The pixel count of an extent; -1 when it is not a sane size.
int64 PixelExtent(float low, float high)
{
	// NaN would slip through both range comparisons below and reach the integer cast.
	if (!std::isfinite(low) || !std::isfinite(high))
		return -1;
	// Edges are inclusive and the distance is rounded: 0 to 99 gives 100, 0 to 99.5 gives 101. An
	// empty extent such as 0 to -1 gives 0 and is refused.
	double extent = std::floor((double)high - (double)low + 0.5) + 1;
	if (extent < 1 || extent > (double)kMaxDimension)
		return -1;
	return (int64)extent;
}

void FillWhite(uint8* bits, int32 length, int32 bytesPerRow, int32 width, color_space space)
{
	switch (space) {
	case B_CMAP8:
		// White is looked up because its place in the palette need not be the last one.
		memset(bits, index_for_color(255, 255, 255), length);
		break;
	case B_GRAY1:
		memset(bits, 0, length); // a set bit is black
		break;
	case B_RGB15:
	case B_RGB15_BIG:
	case B_RGBA15:
	case B_RGBA15_BIG:
	case B_RGB16:
	case B_RGB16_BIG:
	case B_RGB24:
	case B_RGB24_BIG:
	case B_RGB32:
	case B_RGB32_BIG:
	case B_RGBA32:
	case B_RGBA32_BIG:
	case B_GRAY8:
		// All bits set is white in either byte order, and makes any alpha opaque too.
		memset(bits, 0xff, length);
		break;
	default: {
		// Subtractive spaces: no ink is white.
		(void)bytesPerRow;
		(void)width;
		memset(bits, 0, length);
		break;
	}
	}
}

} // namespace

// The pixels come from calloc, so they must go back through free, not delete.
void BBitmap::FreeDeleter::operator()(void* p) const
{
	free(p);
}

BBitmap::BBitmap(BRect bounds, uint32 flags, color_space space, int32 bytesPerRow)
{
	Allocate(bounds, flags, space, bytesPerRow);
}

BBitmap::BBitmap(BRect bounds, color_space space, bool acceptsViews, bool needsContiguous)
{
	uint32 flags = (acceptsViews ? B_BITMAP_ACCEPTS_VIEWS : 0) |
	               (needsContiguous ? B_BITMAP_IS_CONTIGUOUS : 0);
	Allocate(bounds, flags, space, B_ANY_BYTES_PER_ROW);
}

// Copies pixels but not attached views. Clearing to white is dropped, as the copy overwrites every
// byte.
BBitmap::BBitmap(const BBitmap* source, bool acceptsViews, bool needsContiguous)
{
	if (source == nullptr || source->InitCheck() != B_OK) {
		fInitStatus = B_BAD_VALUE;
		return;
	}
	uint32 flags = (source->Flags() & ~(B_BITMAP_ACCEPTS_VIEWS | B_BITMAP_CLEAR_TO_WHITE)) |
	               (acceptsViews ? B_BITMAP_ACCEPTS_VIEWS : 0) |
	               (needsContiguous ? B_BITMAP_IS_CONTIGUOUS : 0);
	// Passing on the source's row length gives both blocks the same layout and size, so one memcpy
	// can move them, padding included.
	Allocate(source->Bounds(), flags, source->ColorSpace(), source->BytesPerRow());
	if (fInitStatus == B_OK)
		memcpy(fBits.get(), source->Bits(), fBitsLength);
}

BBitmap::BBitmap(BMessage* archive)
{
	if (archive == nullptr) {
		fInitStatus = B_BAD_VALUE;
		return;
	}
	BRect frame;
	int32 space = 0;
	int32 flags = 0;
	int32 rowBytes = 0;
	const void* data = nullptr;
	ssize_t dataSize = 0;
	if (archive->FindRect("_frame", &frame) != B_OK ||
	    archive->FindInt32("_cspace", &space) != B_OK ||
	    archive->FindInt32("_bmflags", &flags) != B_OK ||
	    archive->FindInt32("_rowbytes", &rowBytes) != B_OK ||
	    archive->FindData("_data", B_RAW_TYPE, &data, &dataSize) != B_OK) {
		fInitStatus = B_BAD_VALUE;
		return;
	}
	// The row length must be positive here: -1 would mean B_ANY_BYTES_PER_ROW to Allocate, which
	// would then choose a length the data may not have.
	if (rowBytes <= 0 || get_bits_per_pixel((color_space)space) == 0) {
		fInitStatus = B_BAD_VALUE;
		return;
	}
	// Data too short for the frame is refused before any memory is taken for it.
	int64 rows = PixelExtent(frame.top, frame.bottom);
	// A frame of no usable size gives -1 rows; it passes here and is refused by Allocate.
	if (rows > 0 && dataSize < rows * rowBytes) {
		fInitStatus = B_BAD_DATA;
		return;
	}
	// A view-accepting archive comes back as plain memory: its views are not archived.
	Allocate(frame, (uint32)flags & ~(B_BITMAP_ACCEPTS_VIEWS | B_BITMAP_CLEAR_TO_WHITE),
	         (color_space)space, rowBytes);
	if (fInitStatus != B_OK)
		return;
	if (dataSize < fBitsLength) {
		fBits.reset();
		fBitsLength = 0;
		fInitStatus = B_BAD_DATA;
		return;
	}
	memcpy(fBits.get(), data, fBitsLength);
	// The flag was held back from Allocate and is restored now with an empty view list, so views
	// can be attached again.
	if ((uint32)flags & B_BITMAP_ACCEPTS_VIEWS) {
		fFlags |= B_BITMAP_ACCEPTS_VIEWS;
		fDrawing = std::make_unique<BitmapDrawing>();
	}
}

BBitmap::~BBitmap()
{
	if (fDrawing == nullptr)
		return;
	// The bitmap owns its views.
	std::vector<BView*> children;
	// The list is emptied and each owner cleared before deletion, so a view being destroyed finds
	// no link back to this half-destroyed bitmap.
	children.swap(fDrawing->children);
	for (BView* view : children) {
		view->SetOwner(nullptr, nullptr);
		delete view;
	}
}

// The caller owns the result and must still check InitCheck: a matching class name does not mean
// the other fields were good.
BBitmap* BBitmap::Instantiate(BMessage* archive)
{
	const char* className = nullptr;
	if (archive == nullptr || archive->FindString("class", &className) != B_OK ||
	    className == nullptr || strcmp(className, "BBitmap") != 0)
		return nullptr;
	return new BBitmap(archive);
}

// Writes the fields the archive constructor requires and stops at the first failure, which can
// leave the archive partly filled. Attached views are not written.
status_t BBitmap::Archive(BMessage* archive, bool /*deep*/) const
{
	if (archive == nullptr)
		return B_BAD_VALUE;
	if (fInitStatus != B_OK)
		return fInitStatus;
	status_t status = archive->AddString("class", "BBitmap");
	if (status == B_OK)
		status = archive->AddRect("_frame", fBounds);
	if (status == B_OK)
		status = archive->AddInt32("_cspace", (int32)fColorSpace);
	if (status == B_OK)
		status = archive->AddInt32("_bmflags", (int32)fFlags);
	if (status == B_OK)
		status = archive->AddInt32("_rowbytes", fBytesPerRow);
	if (status == B_OK)
		status = archive->AddData("_data", B_RAW_TYPE, fBits.get(), fBitsLength);
	return status;
}

// Shared by the constructors. Bounds, space and flags are recorded even on failure, but memory,
// lengths and B_OK are set only once every check has passed.
void BBitmap::Allocate(BRect bounds, uint32 flags, color_space space, int32 bytesPerRow)
{
	fBounds = bounds;
	fColorSpace = space;
	fFlags = flags;
	int64 width = PixelExtent(bounds.left, bounds.right);
	int64 height = PixelExtent(bounds.top, bounds.bottom);
	int32 minRow = width > 0 ? get_bytes_per_row(space, (int32)width) : 0;
	if (width < 0 || height < 0 || minRow <= 0) {
		fInitStatus = B_BAD_VALUE;
		return;
	}
	if (bytesPerRow == B_ANY_BYTES_PER_ROW)
		bytesPerRow = minRow;
	// Longer rows than needed are accepted as padding; shorter ones, including other negative
	// values, are refused.
	if (bytesPerRow < minRow) {
		fInitStatus = B_BAD_VALUE;
		return;
	}
	// Computed in 64 bits: 65536 rows of 262144 bytes are 2^34, which would wrap in an int32
	// before the limit could catch it.
	int64 length = (int64)bytesPerRow * height;
	if (length > kMaxBytes) {
		fInitStatus = B_NO_MEMORY;
		return;
	}
	// Zeroed memory means a new bitmap never shows leftover data.
	fBits.reset((uint8*)calloc(1, (size_t)length));
	if (fBits == nullptr) {
		fInitStatus = B_NO_MEMORY;
		return;
	}
	fBytesPerRow = bytesPerRow;
	fBitsLength = (int32)length;
	if (flags & B_BITMAP_CLEAR_TO_WHITE)
		FillWhite(fBits.get(), fBitsLength, fBytesPerRow, (int32)width, space);
	if (flags & B_BITMAP_ACCEPTS_VIEWS)
		fDrawing = std::make_unique<BitmapDrawing>();
	fInitStatus = B_OK;
}

int32 BBitmap::PixelWidth() const
{
	// Zero for an unusable bitmap, so PixelExtent's -1 never reaches the callers.
	return fInitStatus == B_OK ? (int32)PixelExtent(fBounds.left, fBounds.right) : 0;
}

int32 BBitmap::PixelHeight() const
{
	return fInitStatus == B_OK ? (int32)PixelExtent(fBounds.top, fBounds.bottom) : 0;
}

status_t BBitmap::LockBits(uint32* state)
{
	// The pixels live in ordinary memory; nothing can move them.
	if (state != nullptr)
		*state = 0;
	return fInitStatus == B_OK ? B_OK : B_NO_INIT;
}

void BBitmap::UnlockBits() {}

void BBitmap::SetBits(const void* data, int32 length, int32 offset, color_space space)
{
	int32 width = PixelWidth();
	int32 sourceRow = get_bytes_per_row(space, width);
	// In the bitmap's own space the rows may be longer than the minimum; taking that length leads
	// ImportBits to its plain copy. Its status is dropped, so bad input simply leaves the bitmap
	// unchanged.
	if (space == fColorSpace)
		sourceRow = fBytesPerRow;
	ImportBits(data, length, sourceRow, offset, space);
}

status_t BBitmap::ImportBits(const void* data, int32 length, int32 bytesPerRow, int32 offset,
                             color_space space)
{
	if (fInitStatus != B_OK)
		return B_NO_INIT;
	if (data == nullptr || length < 0 || offset < 0 || offset >= fBitsLength || bytesPerRow <= 0)
		return B_BAD_VALUE;
	const uint8* source = (const uint8*)data;
	uint8* bits = fBits.get();
	// Same layout on both sides: bytes are copied straight through, row padding included, and cut
	// off at the end of the bitmap.
	if (space == fColorSpace && bytesPerRow == fBytesPerRow) {
		memcpy(bits + offset, source, std::min(length, fBitsLength - offset));
		return B_OK;
	}
	int32 width = PixelWidth();
	int32 height = PixelHeight();
	int32 destinationBits = get_bits_per_pixel(fColorSpace);
	int32 sourceBits = get_bits_per_pixel(space);
	// Colours are converted through RGBA, so the source must be readable, the bitmap writable, and
	// a source row long enough for the full width.
	if (!BPrivate::can_read_space(space) || !BPrivate::can_write_space(fColorSpace) ||
	    get_bytes_per_row(space, width) > bytesPerRow)
		return B_BAD_VALUE;
	// The first pixel written is the one at offset. The data are laid out as if they covered
	// the bitmap from its first pixel with rows of bytesPerRow bytes, and begin at that pixel.
	int32 firstRow = offset / fBytesPerRow;
	// Turns the byte offset into a pixel. With 32 bits and rows of 40 bytes, offset 88 is row 2,
	// pixel 2.
	int32 firstX = (offset % fBytesPerRow) * 8 / destinationBits;
	// The offset fell into row padding, so writing begins with the next row. With 24 bits, width 5
	// and rows of 16, offset 15 gives pixel 5, which does not exist.
	if (firstX >= width) {
		firstRow++;
		firstX = 0;
	}
	// Subtracting base makes the first pixel written come from the first data byte. With 8-bit
	// source rows of 12 bytes and a start at row 2, pixel 2, base is 26; row 2 then starts at 0
	// and row 3 at 10.
	int64 base = (int64)firstRow * bytesPerRow + (int64)firstX * sourceBits / 8;
	std::vector<uint8> pixels((size_t)width * 4);
	for (int32 row = firstRow; row < height; row++) {
		int32 x = row == firstRow ? firstX : 0;
		int64 start = (int64)row * bytesPerRow + (int64)x * sourceBits / 8 - base;
		if (start >= length)
			break;
		// Data that end within a row give only their whole pixels: 14 bytes at 32 bits are 3.
		// Running out is no error, and the pixels beyond keep their old values.
		int32 count = (int32)std::min<int64>(width - x, (length - start) * 8 / sourceBits);
		if (count <= 0)
			break;
		// With 1-bit data the first pixel may lie inside a byte, so its bit position is passed
		// along.
		BPrivate::row_to_rgba32(source + start, space, sourceBits == 1 ? x % 8 : 0, count,
		                        pixels.data());
		// In a 1-bit bitmap x is a multiple of 8 here, as the offset counts bytes, so writing
		// starts on a whole byte.
		uint8* destination = bits + (int64)row * fBytesPerRow + (int64)x * destinationBits / 8;
		BPrivate::row_from_rgba32(pixels.data(), count, destination, fColorSpace);
	}
	return B_OK;
}

status_t BBitmap::ImportBits(const BBitmap* bitmap)
{
	if (bitmap == nullptr || bitmap->InitCheck() != B_OK)
		return B_BAD_VALUE;
	// Sizes are compared in pixels, so 0 to 9 matches 5 to 14. An unusable destination has size 0
	// and fails here as well.
	if (bitmap->PixelWidth() != PixelWidth() || bitmap->PixelHeight() != PixelHeight())
		return B_BAD_VALUE;
	return ImportBits(bitmap->Bits(), bitmap->BitsLength(), bitmap->BytesPerRow(), 0,
	                  bitmap->ColorSpace());
}

// Takes ownership of the view. One that already has a parent, window or bitmap is silently left
// alone, so no view gets two owners.
void BBitmap::AddChild(BView* view)
{
	if (fDrawing == nullptr || view == nullptr || view->Parent() != nullptr ||
	    view->Window() != nullptr || view->OwnerBitmap() != nullptr)
		return;
	// The same recursive mutex that Lock takes, so a thread already holding the bitmap can call
	// this without blocking itself.
	std::lock_guard<std::recursive_mutex> lock(fDrawing->lock);
	fDrawing->children.push_back(view);
	view->SetOwner(nullptr, this);
}

// Finds direct children only, and gives ownership back to the caller.
bool BBitmap::RemoveChild(BView* view)
{
	if (fDrawing == nullptr || view == nullptr)
		return false;
	std::lock_guard<std::recursive_mutex> lock(fDrawing->lock);
	auto& children = fDrawing->children;
	auto found = std::find(children.begin(), children.end(), view);
	if (found == children.end())
		return false;
	children.erase(found);
	view->SetOwner(nullptr, nullptr);
	return true;
}

int32 BBitmap::CountChildren() const
{
	if (fDrawing == nullptr)
		return 0;
	std::lock_guard<std::recursive_mutex> lock(fDrawing->lock);
	return (int32)fDrawing->children.size();
}

BView* BBitmap::ChildAt(int32 index) const
{
	if (fDrawing == nullptr)
		return nullptr;
	std::lock_guard<std::recursive_mutex> lock(fDrawing->lock);
	if (index < 0 || index >= (int32)fDrawing->children.size())
		return nullptr;
	// The mutex is released on return; hold Lock around the call and the use of the view if other
	// threads may remove it.
	return fDrawing->children[index];
}

BView* BBitmap::FindView(const char* name) const
{
	if (fDrawing == nullptr || name == nullptr)
		return nullptr;
	std::lock_guard<std::recursive_mutex> lock(fDrawing->lock);
	// Depth first: a child's whole subtree is searched before its next sibling, and the first
	// match wins.
	for (BView* view : fDrawing->children) {
		if (view->Name() != nullptr && strcmp(view->Name(), name) == 0)
			return view;
		if (BView* found = view->FindView(name))
			return found;
	}
	return nullptr;
}

// May be nested by one thread, with an Unlock for each call. Owner and count change only while the
// mutex is held.
bool BBitmap::Lock()
{
	if (fDrawing == nullptr)
		return false;
	fDrawing->lock.lock();
	fDrawing->owner = std::this_thread::get_id();
	fDrawing->lockCount++;
	return true;
}

void BBitmap::Unlock()
{
	if (fDrawing == nullptr || fDrawing->owner != std::this_thread::get_id())
		return;
	// The owner is cleared at the outermost Unlock, before the mutex is let go; done afterwards,
	// it could erase the id of the next thread to lock.
	if (--fDrawing->lockCount == 0)
		fDrawing->owner = std::thread::id();
	fDrawing->lock.unlock();
}

bool BBitmap::IsLocked() const
{
	// Tells whether the calling thread holds the lock, not whether some thread does.
	return fDrawing != nullptr && fDrawing->owner == std::this_thread::get_id();
}
