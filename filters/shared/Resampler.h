// Resizing 32-bit pictures (B_RGB32, B_RGBA32) with a Lanczos-3 filter, for the resize add-on and
// the batch tool's --resize.
//
// The filter works on the sRGB values as they are stored, not in linear light: that is what the
// reference resamplers (vipsthumbnail, ImageMagick's -resize) and viewers do, so our pictures
// look like theirs, and it keeps the work at one multiply-add per tap. Alpha is premultiplied for
// the filtering, so that the colours of clear pixels do not bleed into visible ones.
#pragma once

#include <Bitmap.h>

// The size of a width × height picture fitted inside maxWidth × maxHeight with its aspect
// kept (each side at least 1). A picture that fits already keeps its size unless enlarge.
void FitInside(int32 width, int32 height, int32 maxWidth, int32 maxHeight, bool enlarge,
               int32* fittedWidth, int32* fittedHeight);

// A new width × height bitmap in in's colour space, resampled from in; NULL when in is not a
// 32-bit bitmap, a size is not positive, or memory lacks. B_RGB32 results have alpha 255.
BBitmap* ResampleBitmap(const BBitmap* in, int32 width, int32 height);
