// Fuzzes the bitmap archive constructor on flattened messages, then draws what it accepts into a
// small target in several modes, so that odd frames, row lengths and colour spaces reach the
// renderer too. Linked with the interface and app kits. The seeds are fuzz/bitmap/seeds/.
#include <Bitmap.h>
#include <Message.h>
#include <render/Painter.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
	BMessage archive;
	if (archive.Unflatten((const char*)data, size) != B_OK)
		return 0;
	BBitmap bitmap(&archive);
	if (bitmap.InitCheck() != B_OK) {
		if (bitmap.Bits() != nullptr || bitmap.BitsLength() != 0)
			abort();
		return 0;
	}
	BRect bounds = bitmap.Bounds();
	int32 rows = (int32)(bounds.Height() + 0.5) + 1;
	if (bitmap.Bits() == nullptr || bitmap.BitsLength() != rows * bitmap.BytesPerRow())
		abort();

	// What was accepted archives and reads back the same.
	BMessage again;
	if (bitmap.Archive(&again) != B_OK)
		abort();
	BBitmap copy(&again);
	if (copy.InitCheck() != B_OK || copy.BitsLength() != bitmap.BitsLength() ||
	    memcmp(copy.Bits(), bitmap.Bits(), bitmap.BitsLength()) != 0)
		abort();

	for (color_space space : {B_RGB32, B_CMAP8}) {
		int32 bytesPerPixel = space == B_CMAP8 ? 1 : 4;
		std::vector<uint8> pixels(16 * 12 * bytesPerPixel);
		BPrivate::RenderTarget target;
		target.bits = pixels.data();
		target.width = 16;
		target.height = 12;
		target.bytesPerRow = 16 * bytesPerPixel;
		target.space = space;
		BPrivate::Painter painter(target);
		for (drawing_mode mode : {B_OP_COPY, B_OP_OVER, B_OP_ALPHA, B_OP_INVERT}) {
			BPrivate::DrawState state;
			state.mode = mode;
			painter.DrawBitmap(state, &bitmap, bounds, BRect(-3, -2, 17, 13));
			painter.DrawBitmap(state, &bitmap, bounds.OffsetByCopy(5, 5), BRect(2, 2, 4, 4));
		}
	}
	return 0;
}
