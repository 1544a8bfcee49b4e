// A small drawing target for pixel tests: a 32-bit or palette buffer inside a larger one whose
// margin holds a marker value, so that any write outside the target shows in every build.
#pragma once

#include <render/Painter.h>

#include <cstdint>
#include <vector>

class Canvas {
public:
	Canvas(int32 width, int32 height, color_space space = B_RGB32, uint32 fill = 0xffffffff);

	const BPrivate::RenderTarget& Target() const { return fTarget; }
	BPrivate::Painter& Painter() { return fPainter; }
	int32 Width() const { return fTarget.width; }
	int32 Height() const { return fTarget.height; }

	// A 32-bit pixel as 0xAARRGGBB, or a palette index.
	uint32 At(int32 x, int32 y) const;
	void Set(int32 x, int32 y, uint32 value);
	void Fill(uint32 value);
	// Pixels equal to value.
	int32 Count(uint32 value) const;
	// Pixels different from the fill the canvas was made with.
	int32 Ink() const;
	// The smallest rectangle holding every inked pixel (invalid when none).
	BRect InkFrame() const;
	// Whether the margin around the target is untouched.
	bool MarginIntact() const;

private:
	static const int32 kMargin = 8;
	uint8* Address(int32 x, int32 y) const;

	int32 fBytesPerPixel;
	int32 fOuterWidth;
	int32 fOuterHeight;
	uint32 fFill;
	std::vector<uint8> fBuffer;
	BPrivate::RenderTarget fTarget;
	BPrivate::Painter fPainter;
};

inline uint32 argb(uint8 r, uint8 g, uint8 b, uint8 a = 255)
{
	return (uint32)a << 24 | (uint32)r << 16 | (uint32)g << 8 | b;
}
