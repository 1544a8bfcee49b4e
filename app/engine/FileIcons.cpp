/*
 * Scales a picture to a 32×32 and a 16×16 palette icon and sets both on a file's node info.
 * CreateIcons calls SizeIcons once per size; that takes the target rectangle from IconDestination
 * and 32-bit pixels from As32Bit, then samples. The caller owns the bitmap SizeIcons returns,
 * which is fully transparent when the source is unusable and null when the icon itself cannot be
 * made.
 */
#include "FileIcons.h"

#include <Bitmap.h>
#include <Mime.h>
#include <NodeInfo.h>
#include <SystemPalette.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>

// Spans are right minus left, one less than the pixel count. A 64×32 picture in a 0..31 frame has
// spans 63 and 31, so c = 31 * 31 / 63 = 15.25 and the rectangle runs from top 7.87 to bottom
// 23.13, centred.
BRect IconDestination(const BBitmap* source, BRect frame, bool keepAspect)
{
	BRect d = frame;
	if (!keepAspect)
		return d;
	BRect bounds = source->Bounds();
	float w = bounds.right - bounds.left;
	float h = bounds.bottom - bounds.top;
	if (h >= w) {
		// A 1×1 picture has both spans 0; it fills the frame instead of dividing by zero.
		if (h <= 0)
			return d;
		float width = d.right - d.left;
		float c = width * w / h;
		d.left += (width - c) * 0.5f;
		d.right = d.left + c;
	} else {
		float height = d.bottom - d.top;
		float c = height * h / w;
		d.top += (height - c) * 0.5f;
		d.bottom = d.top + c;
	}
	return d;
}

// The source in a 32-bit space, converted when it is in another one.
static const BBitmap* As32Bit(const BBitmap* source, std::unique_ptr<BBitmap>& converted)
{
	color_space space = source->ColorSpace();
	if (space == B_RGB32 || space == B_RGBA32)
		return source;
	// The caller's unique_ptr owns the copy, so it must outlive the returned pointer.
	converted = std::make_unique<BBitmap>(source->Bounds(), B_RGBA32);
	if (!converted->IsValid())
		return nullptr;
	converted->SetBits(source->Bits(), source->BitsLength(), 0, space);
	return converted.get();
}

// Nearest-pixel scaling: every icon pixel whose centre lies in the destination takes the source
// pixel under it; pixels with little coverage (alpha below half) stay transparent.
BBitmap* SizeIcons(const BBitmap* source, BRect frame, color_space space, bool keepAspect)
{
	if (space != B_CMAP8 && space != B_RGB32 && space != B_RGBA32)
		return nullptr;
	auto result = std::make_unique<BBitmap>(frame, space);
	if (!result->IsValid())
		return nullptr;
	uint8* bits = static_cast<uint8*>(result->Bits());
	int32 rowBytes = result->BytesPerRow();
	int32 width = frame.IntegerWidth() + 1;
	int32 height = frame.IntegerHeight() + 1;
	if (space == B_CMAP8) {
		memset(bits, B_TRANSPARENT_MAGIC_CMAP8, result->BitsLength());
	} else {
		for (int32 y = 0; y < height; y++) {
			uint32* row = reinterpret_cast<uint32*>(bits + y * rowBytes);
			std::fill(row, row + width, B_TRANSPARENT_MAGIC_RGBA32);
		}
	}
	if (source == nullptr || !source->IsValid())
		return result.release();
	std::unique_ptr<BBitmap> converted;
	const BBitmap* pixels = As32Bit(source, converted);
	if (pixels == nullptr)
		return result.release();

	BRect d = IconDestination(source, frame, keepAspect);
	// Icon pixels are addressed from 0, wherever the frame lies.
	d.OffsetBy(-frame.left, -frame.top);
	int32 sourceWidth = pixels->BytesPerRow() / 4;
	sourceWidth = std::min(sourceWidth, pixels->Bounds().IntegerWidth() + 1);
	// Rows are also capped by the buffer's real length, so sampling cannot run past it.
	int32 sourceHeight = std::min(pixels->Bounds().IntegerHeight() + 1,
	                              pixels->BitsLength() / std::max<int32>(pixels->BytesPerRow(), 1));
	// Rounds the edges to whole pixels and clips them to the icon: 7.87 to 23.13 gives rows 8 to
	// 23, 16 in all.
	int32 x0 = std::max(0, (int32)std::floor(d.left + 0.5f));
	int32 x1 = std::min(width - 1, (int32)std::floor(d.right + 0.5f));
	int32 y0 = std::max(0, (int32)std::floor(d.top + 0.5f));
	int32 y1 = std::min(height - 1, (int32)std::floor(d.bottom + 0.5f));
	if (sourceWidth <= 0 || sourceHeight <= 0 || x1 < x0 || y1 < y0)
		return result.release();
	bool hasAlpha = pixels->ColorSpace() == B_RGBA32;
	const uint8* sourceBits = static_cast<const uint8*>(pixels->Bits());
	for (int32 y = y0; y <= y1; y++) {
		// Samples at pixel centres: with 32 source rows on rows 8 to 23, y = 8 reads row 1 and y =
		// 23 row 31.
		int32 sy =
		    std::min(sourceHeight - 1, (int32)((y - y0 + 0.5) * sourceHeight / (y1 - y0 + 1)));
		const uint8* sourceRow = sourceBits + (int64)sy * pixels->BytesPerRow();
		uint8* row = bits + y * rowBytes;
		for (int32 x = x0; x <= x1; x++) {
			int32 sx =
			    std::min(sourceWidth - 1, (int32)((x - x0 + 0.5) * sourceWidth / (x1 - x0 + 1)));
			const uint8* p = sourceRow + 4 * sx;
			// Only B_RGBA32 carries alpha in its fourth byte; in B_RGB32 that byte is ignored.
			if (hasAlpha && p[3] < 128)
				continue;
			if (space == B_CMAP8) {
				// Pixels lie in memory as blue, green, red, hence the reversed indices.
				row[x] = index_for_color(p[2], p[1], p[0]);
			} else {
				uint32 pixel = 0xff000000u | (uint32)p[2] << 16 | (uint32)p[1] << 8 | p[0];
				memcpy(row + 4 * x, &pixel, 4);
			}
		}
	}
	return result.release();
}

void CreateIcons(const BBitmap* source, BNodeInfo* info)
{
	if (info->InitCheck() != B_OK)
		return;
	// Old icons go first, so none outlives a null source or a failed scaling.
	info->SetIcon(nullptr, B_LARGE_ICON);
	info->SetIcon(nullptr, B_MINI_ICON);
	if (source == nullptr)
		return;
	std::unique_ptr<BBitmap> large(SizeIcons(source, BRect(0, 0, 31, 31), B_CMAP8, true));
	if (large != nullptr)
		info->SetIcon(large.get(), B_LARGE_ICON);
	std::unique_ptr<BBitmap> mini(SizeIcons(source, BRect(0, 0, 15, 15), B_CMAP8, true));
	if (mini != nullptr)
		info->SetIcon(mini.get(), B_MINI_ICON);
}
