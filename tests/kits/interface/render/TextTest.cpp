// Fonts found through fontconfig and text drawn through FreeType.
#include "Canvas.h"

#include <Font.h>
#include <SystemPalette.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <thread>

using BPrivate::DrawState;

namespace {

const uint32 kWhite = argb(255, 255, 255);

// Pixels of a 32-bit canvas whose every channel lies within tolerance of colour's.
int32 CountNear(const Canvas& canvas, uint32 colour, uint32 tolerance)
{
	int32 count = 0;
	for (int32 y = 0; y < canvas.Height(); y++) {
		for (int32 x = 0; x < canvas.Width(); x++) {
			uint32 v = canvas.At(x, y);
			bool near = true;
			// The shifts 0, 8 and 16 cover the three colour channels; the top byte is left out, so
			// alpha does not matter.
			for (int shift = 0; shift < 24; shift += 8) {
				int32 a = (v >> shift) & 0xff, b = (colour >> shift) & 0xff;
				near = near && (uint32)std::abs(a - b) <= tolerance;
			}
			count += near;
		}
	}
	return count;
}

// Advance widths of Liberation Sans (metrically equal to the classic system font's metrics),
// in font units of 2048 to the em.
struct WidthCase {
	const char* text;
	// The sum of the advances of the characters. Pixels follow as units * size / 2048.
	int32 units;
};

// The expected names require the Liberation fonts to be installed and fontconfig to select them.
TEST(Fonts, SystemFontsResolveToTheirFamilies)
{
	font_family family;
	font_style style;
	be_plain_font->GetFamilyAndStyle(&family, &style);
	EXPECT_STREQ(family, "Liberation Sans");
	EXPECT_STREQ(style, "Regular");
	EXPECT_EQ(be_plain_font->Size(), 10);
	be_bold_font->GetFamilyAndStyle(&family, &style);
	EXPECT_STREQ(family, "Liberation Sans");
	EXPECT_STREQ(style, "Bold");
	EXPECT_EQ(be_bold_font->Size(), 12);
	be_fixed_font->GetFamilyAndStyle(&family, &style);
	EXPECT_EQ(be_fixed_font->Size(), 12);
	EXPECT_STREQ(family, "Liberation Mono");
	EXPECT_TRUE(be_fixed_font->IsFixed());
	EXPECT_FALSE(be_plain_font->IsFixed());
	// A BFont made without arguments starts out equal to the plain system font, which other tests
	// here rely on when they expect Liberation Sans.
	EXPECT_TRUE(BFont() == *be_plain_font);
}

TEST(Fonts, WidthsFollowTheFontMetrics)
{
	const WidthCase cases[] = {{"Hello", 1479 + 1139 + 455 + 455 + 1139},
	                           {"Quernix", 1593 + 1139 + 1139 + 682 + 1139 + 455 + 1024},
	                           {"W", 1933},
	                           {" ", 569},
	                           {"", 0}};
	for (const WidthCase& c : cases) {
		SCOPED_TRACE(c.text);
		// "Hello" is 4667 units, about 22.79 pixels at size 10 and 27.35 at size 12. The narrow
		// tolerance rules out advances rounded to whole pixels.
		EXPECT_NEAR(be_plain_font->StringWidth(c.text), c.units * 10.0 / 2048, 0.01);
		BFont twelve(be_plain_font);
		twelve.SetSize(12);
		EXPECT_NEAR(twelve.StringWidth(c.text), c.units * 12.0 / 2048, 0.01);
	}
	// The second argument limits how much of the string is measured.
	EXPECT_FLOAT_EQ(be_plain_font->StringWidth("Hello", 2), be_plain_font->StringWidth("He"));
	// Sizes too large to draw still measure.
	BFont huge(be_plain_font);
	huge.SetSize(3000);
	EXPECT_NEAR(huge.StringWidth("W"), 1933 * 3000.0 / 2048, 0.5);
	Canvas canvas(8, 8);
	DrawState state;
	state.font = huge;
	// Nothing is said about what appears at this size; the call only has to leave the memory
	// around the canvas alone.
	canvas.Painter().DrawString(state, "W", 1, BPoint(0, 7));
	EXPECT_TRUE(canvas.MarginIntact());
	EXPECT_GT(be_bold_font->StringWidth("Hello"), be_plain_font->StringWidth("Hello"));
	// Fixed width: every character as wide as the next.
	EXPECT_FLOAT_EQ(be_fixed_font->StringWidth("iiii"), be_fixed_font->StringWidth("WWWW"));
}

TEST(Fonts, HeightAndEscapements)
{
	font_height height;
	be_plain_font->GetHeight(&height);
	// Liberation Sans: ascender 1854, descender 434 units.
	EXPECT_NEAR(height.ascent, 1854 * 10.0 / 2048, 0.01);
	EXPECT_NEAR(height.descent, 434 * 10.0 / 2048, 0.01);
	EXPECT_GE(height.leading, 0);

	// Needs room for one value per character. Escapements are fractions of the font size, not
	// pixels: "H" gives 1479 / 2048, about 0.72, whatever the size.
	float escapements[3];
	be_plain_font->GetEscapements("Hel", 3, escapements);
	EXPECT_NEAR(escapements[0], 1479 / 2048.0, 0.001);
	EXPECT_NEAR(escapements[2], 455 / 2048.0, 0.001);
}

TEST(Fonts, FamilyAndStyleAndFace)
{
	BFont font;
	EXPECT_EQ(font.SetFamilyAndStyle("No Such Family Anywhere", "Regular"), B_NAME_NOT_FOUND);
	font_family family;
	// The failed call above must leave the font as it was. The style is not wanted here, so null
	// is passed for it.
	font.GetFamilyAndStyle(&family, nullptr);
	EXPECT_STREQ(family, "Liberation Sans");
	ASSERT_EQ(font.SetFamilyAndStyle("Liberation Serif", "Bold"), B_OK);
	font_style style;
	font.GetFamilyAndStyle(&family, &style);
	EXPECT_STREQ(family, "Liberation Serif");
	EXPECT_STREQ(style, "Bold");
	EXPECT_TRUE(font.Face() & B_BOLD_FACE);
	// The new face replaces the old one instead of adding to it: the style becomes "Italic", not a
	// bold italic.
	font.SetFace(B_ITALIC_FACE);
	font.GetFamilyAndStyle(&family, &style);
	EXPECT_STREQ(style, "Italic");
}

TEST(Fonts, TruncatesToFit)
{
	const char* path = "holiday pictures/beach at sunset, day two.png";
	float full = be_plain_font->StringWidth(path);
	for (uint32 mode : {B_TRUNCATE_END, B_TRUNCATE_MIDDLE, B_TRUNCATE_BEGINNING}) {
		SCOPED_TRACE(mode);
		// A string exactly as wide as the limit counts as fitting and comes back unchanged.
		EXPECT_EQ(be_plain_font->TruncatedString(path, mode, full), path);
		std::string cut = be_plain_font->TruncatedString(path, mode, 80);
		EXPECT_LE(be_plain_font->StringWidth(cut.c_str()), 80);
		// A few pixels more would not have fitted another character.
		EXPECT_GT(be_plain_font->StringWidth(cut.c_str()), 80 - 12);
		// The ellipsis character takes three bytes in UTF-8, which is why the tail starts at
		// ellipsis + 3.
		size_t ellipsis = cut.find("\xE2\x80\xA6");
		ASSERT_NE(ellipsis, std::string::npos);
		std::string head = cut.substr(0, ellipsis);
		std::string tail = cut.substr(ellipsis + 3);
		// What is kept must be an unchanged beginning and end of the path, so text is only ever
		// removed at the ellipsis.
		EXPECT_EQ(std::string(path).substr(0, head.size()), head);
		EXPECT_EQ(std::string(path).substr(strlen(path) - tail.size()), tail);
		if (mode == B_TRUNCATE_END) {
			EXPECT_TRUE(tail.empty());
		}
		if (mode == B_TRUNCATE_BEGINNING) {
			EXPECT_TRUE(head.empty());
		}
		if (mode == B_TRUNCATE_MIDDLE) {
			EXPECT_TRUE(!head.empty() && !tail.empty());
		}
	}
	// One pixel cannot hold even the ellipsis, so the result is empty rather than too wide.
	EXPECT_EQ(be_plain_font->TruncatedString(path, B_TRUNCATE_END, 1), "");
	// Multi-byte characters are never split.
	std::string accented = be_plain_font->TruncatedString("ééééééééééé", B_TRUNCATE_END, 30);
	EXPECT_EQ(accented.substr(accented.size() - 3), "\xE2\x80\xA6");
	// Each "é" takes two bytes, so an odd number before the ellipsis would mean that one was cut
	// in half.
	EXPECT_EQ((accented.size() - 3) % 2, 0u);

	const char* in[] = {path};
	char buffer[64];
	// The caller provides the output memory. The path has 45 bytes, so 64 are enough for it with
	// an ellipsis and the terminating zero.
	char* out[] = {buffer};
	be_plain_font->GetTruncatedStrings(in, 1, B_TRUNCATE_END, 80, out);
	EXPECT_EQ(std::string(buffer), be_plain_font->TruncatedString(path, B_TRUNCATE_END, 80));
}

TEST(Text, InkLiesInTheExpectedBox)
{
	Canvas canvas(80, 24, B_RGB32, kWhite);
	DrawState state;
	const char* text = "Hello";
	// The point is the left end of the baseline, so "Hello", which has no descenders, must lie on
	// or above row 16. The return value is the distance the pen moved, not the width of the ink.
	float advance = canvas.Painter().DrawString(state, text, 5, BPoint(4, 16));
	float width = be_plain_font->StringWidth(text);
	EXPECT_FLOAT_EQ(advance, width);
	font_height height;
	be_plain_font->GetHeight(&height);
	BRect ink = canvas.InkFrame();
	ASSERT_TRUE(ink.IsValid());
	EXPECT_GE(ink.left, 4 - 1);
	EXPECT_LE(ink.left, 4 + 2);
	EXPECT_GE(ink.top, 16 - height.ascent - 1);
	EXPECT_LE(ink.bottom, 16);
	// The ink spans nearly the advance (the last glyph's side bearing stays empty).
	EXPECT_NEAR(ink.right - 4 + 1, width, 3);
	// Anti-aliased: near black inside the strokes, greys at their edges.
	EXPECT_GT(CountNear(canvas, argb(0, 0, 0), 96), 10);
	int32 greys = 0;
	for (int32 y = 0; y < canvas.Height(); y++) {
		for (int32 x = 0; x < canvas.Width(); x++) {
			uint32 v = canvas.At(x, y);
			// Counts pixels that are neither background nor full black; without anti-aliasing
			// there would be none.
			greys += v != kWhite && v != argb(0, 0, 0);
		}
	}
	EXPECT_GT(greys, 10);
}

TEST(Text, HighColourAndDeltasAndClipping)
{
	Canvas canvas(80, 24, B_RGB32, argb(216, 216, 216));
	DrawState state;
	state.high = make_color(255, 0, 0);
	canvas.Painter().DrawString(state, "Hi", 2, BPoint(2, 16));
	EXPECT_GT(CountNear(canvas, argb(255, 0, 0), 96), 5);
	// Every inked pixel lies between the panel grey and the high colour.
	for (int32 y = 0; y < canvas.Height(); y++) {
		for (int32 x = 0; x < canvas.Width(); x++) {
			uint32 v = canvas.At(x, y);
			ASSERT_GE((v >> 16) & 0xff, 216u);
			// Mixing (216, 216, 216) with (255, 0, 0) lowers green and blue equally, so they stay
			// the same while red stays at 216 or above.
			ASSERT_EQ((v >> 8) & 0xff, v & 0xff);
		}
	}
	// The first value is added after each visible character and the second after each space, so "a
	// b" grows by 2 + 5 + 2 = 9. Only the returned advances are compared, so drawing over the
	// earlier text does no harm.
	escapement_delta delta = {2, 5};
	float plain = canvas.Painter().DrawString(state, "a b", 3, BPoint(2, 16));
	float spaced = canvas.Painter().DrawString(state, "a b", 3, BPoint(2, 16), &delta);
	EXPECT_FLOAT_EQ(spaced - plain, 2 + 5 + 2);

	// Text half outside, and far outside, writes only inside.
	Canvas small(10, 6);
	small.Painter().DrawString(state, "Quernix", 7, BPoint(-8, 10));
	small.Painter().DrawString(state, "Quernix", 7, BPoint(-1e7, 1e7));
	// The bytes 0xff and 0xfe cannot occur in UTF-8, and 0xc3 begins a character whose second byte
	// lies beyond the given length of 8. Decoding has to cope without reading on.
	small.Painter().DrawString(state, "\xff\xfe bad \xc3", 8, BPoint(0, 5));
	EXPECT_TRUE(small.MarginIntact());
	EXPECT_GT(small.Ink(), 0);
}

TEST(Text, UnderscoreRunsBelowTheBaseline)
{
	Canvas canvas(60, 24, B_RGB32, kWhite);
	DrawState state;
	state.font.SetFace(B_REGULAR_FACE | B_UNDERSCORE_FACE);
	float advance = canvas.Painter().DrawString(state, "nun", 3, BPoint(4, 14));
	// "n" and "u" reach no lower than the baseline: what lies below it is the underscore, a
	// solid line as long as the advance.
	int32 below = 0;
	// The baseline is row 14, so the count starts one row below it.
	for (int32 y = 15; y < 24; y++) {
		for (int32 x = 0; x < 60; x++)
			below += canvas.At(x, y) != kWhite;
	}
	// At least one row as long as the advance, give or take a pixel, and at most two such rows.
	EXPECT_GE(below, (int32)advance - 1);
	EXPECT_LE(below, 2 * ((int32)advance + 1));
	EXPECT_TRUE(canvas.At(5, 15) != kWhite || canvas.At(5, 16) != kWhite);
}

TEST(Text, PaletteTargetGetsPaletteColours)
{
	Canvas canvas(40, 20, B_CMAP8, 0);
	canvas.Fill(215); // white
	DrawState state;
	canvas.Painter().DrawString(state, "Ok", 2, BPoint(2, 14));
	int32 dark = 0; // ink in palette colours close to black
	for (int32 y = 0; y < canvas.Height(); y++) {
		for (int32 x = 0; x < canvas.Width(); x++) {
			// On this canvas At returns a palette index, which has to be looked up before its
			// brightness can be judged.
			rgb_color c = system_colors()->color_list[canvas.At(x, y)];
			dark += c.red < 96 && c.green < 96 && c.blue < 96;
		}
	}
	EXPECT_GT(dark, 5);
	EXPECT_TRUE(canvas.MarginIntact());
}

// Several threads drawing text at once get what one thread alone gets.
TEST(Text, ThreadsDrawTheSameText)
{
	const char* text = "The quick brown fox jumps over the lazy dog 0123456789";
	Canvas reference(400, 24);
	DrawState state;
	state.font.SetSize(13.5);
	reference.Painter().DrawString(state, text, (int32)strlen(text), BPoint(2, 16));
	std::vector<std::unique_ptr<Canvas>> canvases;
	// Each thread draws on its own canvas, so the threads can only disturb one another through
	// what the font and text code shares.
	for (int i = 0; i < 6; i++)
		canvases.push_back(std::make_unique<Canvas>(400, 24));
	std::vector<std::thread> threads;
	for (auto& canvas : canvases) {
		// The canvas pointer is copied when the thread is made, as the loop moves on. The text and
		// the state are captured by reference, and the threads only read them.
		threads.emplace_back([&, c = canvas.get()] {
			for (int round = 0; round < 20; round++) {
				DrawState own = state;
				// Odd rounds use the size of the reference and even rounds go from 9 to 27, so
				// threads ask for the same and for different sizes at once.
				own.font.SetSize(round % 2 ? 13.5f : 9.0f + round);
				c->Painter().DrawString(own, text, (int32)strlen(text), BPoint(2, 16));
				// Wipes the practice rounds, so the final drawing starts from a blank canvas as
				// the reference did.
				c->Fill(kWhite);
			}
			c->Painter().DrawString(state, text, (int32)strlen(text), BPoint(2, 16));
		});
	}
	// All threads must finish before the canvases are read and before the locals they refer to go
	// away.
	for (std::thread& t : threads)
		t.join();
	for (auto& canvas : canvases) {
		for (int32 x = 0; x < 400; x++) {
			for (int32 y = 0; y < 24; y++)
				ASSERT_EQ(canvas->At(x, y), reference.At(x, y));
		}
	}
}

} // namespace
