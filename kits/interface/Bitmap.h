// A picture in memory: bounds, colour space and pixel rows. A bitmap made with
// B_BITMAP_ACCEPTS_VIEWS can have views attached that draw into it (the drawing itself lives in the
// renderer).
#pragma once

#include <GraphicsDefs.h>
#include <Rect.h>

#include <memory>

class BMessage;
class BView;
struct BitmapDrawing; // the views and renderer state of a bitmap that accepts views

enum {
	B_BITMAP_CLEAR_TO_WHITE = 0x00000001,
	B_BITMAP_ACCEPTS_VIEWS = 0x00000002,
	B_BITMAP_IS_AREA = 0x00000004,
	B_BITMAP_IS_LOCKED = 0x00000008 | 0x00000004,
	B_BITMAP_IS_CONTIGUOUS = 0x00000010 | 0x00000008 | 0x00000004,
	B_BITMAP_IS_OFFSCREEN = 0x00000020,
	B_BITMAP_WILL_OVERLAY = 0x00000040 | 0x00000020,
	B_BITMAP_RESERVE_OVERLAY_CHANNEL = 0x00000080,
	B_BITMAP_NO_SERVER_LINK = 0x00000100,
};

enum { B_ANY_BYTES_PER_ROW = -1 };

class BBitmap {
public:
	BBitmap(BRect bounds, uint32 flags, color_space space, int32 bytesPerRow = B_ANY_BYTES_PER_ROW);
	BBitmap(BRect bounds, color_space space, bool acceptsViews = false,
	        bool needsContiguous = false);
	// A copy of another bitmap's pixels, colour space and bounds.
	BBitmap(const BBitmap* source, bool acceptsViews = false, bool needsContiguous = false);
	// The archive constructor: fields "_frame", "_cspace", "_bmflags", "_rowbytes", "_data".
	explicit BBitmap(BMessage* archive);
	virtual ~BBitmap();
	BBitmap(const BBitmap&) = delete;
	BBitmap& operator=(const BBitmap&) = delete;

	static BBitmap* Instantiate(BMessage* archive); // null unless "class" is "BBitmap"
	virtual status_t Archive(BMessage* archive, bool deep = true) const;

	status_t InitCheck() const { return fInitStatus; }
	bool IsValid() const { return fInitStatus == B_OK; }

	void* Bits() const { return fBits.get(); }
	int32 BitsLength() const { return fBitsLength; }
	int32 BytesPerRow() const { return fBytesPerRow; }
	color_space ColorSpace() const { return fColorSpace; }
	BRect Bounds() const { return fBounds; }
	uint32 Flags() const { return fFlags; }

	status_t LockBits(uint32* state = nullptr);
	void UnlockBits();

	// Copies length bytes of data in colour space space into the bitmap, starting at the pixel
	// at byte offset offset of the bitmap, converting the colours. The data are rows of the
	// bitmap's width, each padded to 4 bytes (in the bitmap's own space: its own row length).
	void SetBits(const void* data, int32 length, int32 offset, color_space space);
	// The same with the data's row length given.
	status_t ImportBits(const void* data, int32 length, int32 bytesPerRow, int32 offset,
	                    color_space space);
	// Copies another bitmap of the same size, converting the colours.
	status_t ImportBits(const BBitmap* bitmap);

	// Views drawing into the bitmap (B_BITMAP_ACCEPTS_VIEWS only).
	void AddChild(BView* view);
	bool RemoveChild(BView* view);
	int32 CountChildren() const;
	BView* ChildAt(int32 index) const;
	BView* FindView(const char* name) const;
	bool Lock();
	void Unlock();
	bool IsLocked() const;

	BitmapDrawing* Drawing() const { return fDrawing.get(); } // for the renderer

private:
	int32 PixelWidth() const;
	int32 PixelHeight() const;
	void Allocate(BRect bounds, uint32 flags, color_space space, int32 bytesPerRow);

	struct FreeDeleter {
		void operator()(void* p) const;
	};

	BRect fBounds;
	color_space fColorSpace = B_NO_COLOR_SPACE;
	uint32 fFlags = 0;
	int32 fBytesPerRow = 0;
	int32 fBitsLength = 0;
	std::unique_ptr<uint8, FreeDeleter> fBits;
	status_t fInitStatus = B_NO_INIT;
	std::unique_ptr<BitmapDrawing> fDrawing;
};
