// A font: family and style, pixel size and face, with metrics and string widths. Fonts are found
// through fontconfig and drawn through FreeType; sizes are pixel sizes (72 dpi).
#pragma once

#include <SupportDefs.h>

#include <memory>
#include <string>

namespace BPrivate {
class FontFace;
}

#define B_FONT_FAMILY_LENGTH 63
#define B_FONT_STYLE_LENGTH 63
typedef char font_family[B_FONT_FAMILY_LENGTH + 1];
typedef char font_style[B_FONT_STYLE_LENGTH + 1];

// Faces (combinable in SetFace).
enum {
	B_ITALIC_FACE = 0x0001,
	B_UNDERSCORE_FACE = 0x0002,
	B_NEGATIVE_FACE = 0x0004,
	B_OUTLINED_FACE = 0x0008,
	B_STRIKEOUT_FACE = 0x0010,
	B_BOLD_FACE = 0x0020,
	B_REGULAR_FACE = 0x0040,
};

// Parts of a font that BView::SetFont copies.
enum {
	B_FONT_FAMILY_AND_STYLE = 0x0001,
	B_FONT_SIZE = 0x0002,
	B_FONT_SHEAR = 0x0004,
	B_FONT_ROTATION = 0x0008,
	B_FONT_SPACING = 0x0010,
	B_FONT_ENCODING = 0x0020,
	B_FONT_FACE = 0x0040,
	B_FONT_FLAGS = 0x0080,
	B_FONT_ALL = 0x00FF,
};

enum {
	B_TRUNCATE_END = 0,
	B_TRUNCATE_BEGINNING = 1,
	B_TRUNCATE_MIDDLE = 2,
	B_TRUNCATE_SMART = 3,
};

enum { B_CHAR_SPACING = 0, B_STRING_SPACING = 1, B_BITMAP_SPACING = 2, B_FIXED_SPACING = 3 };

struct font_height {
	float ascent;
	float descent;
	float leading;
};

// Extra space added after each glyph by DrawString (nonspace) and after each space (space).
struct escapement_delta {
	float nonspace;
	float space;
};

class BFont {
public:
	BFont();
	BFont(const BFont& font) = default;
	explicit BFont(const BFont* font);
	BFont& operator=(const BFont& font) = default;
	bool operator==(const BFont& font) const;
	bool operator!=(const BFont& font) const { return !(*this == font); }

	// B_OK when the family (and the style, when given) is installed; the font is left unchanged
	// otherwise. A null style keeps the current face.
	status_t SetFamilyAndStyle(const char* family, const char* style);
	void GetFamilyAndStyle(font_family* family, font_style* style) const;
	void SetSize(float size);
	float Size() const { return fSize; }
	void SetFace(uint16 face);
	uint16 Face() const { return fFace; }
	void SetSpacing(uint8 spacing) { fSpacing = spacing; }
	uint8 Spacing() const { return fSpacing; }
	void SetShear(float shear) { fShear = shear; }
	float Shear() const { return fShear; }
	void SetRotation(float rotation) { fRotation = rotation; }
	float Rotation() const { return fRotation; }
	void SetFlags(uint32 flags) { fFlags = flags; }
	uint32 Flags() const { return fFlags; }
	bool IsFixed() const;

	// Copies the parts named by mask (B_FONT_SIZE ...) from font.
	void CopyFrom(const BFont& font, uint32 mask = B_FONT_ALL);

	// The advance of the first length bytes of the UTF-8 string, in pixels.
	float StringWidth(const char* string) const;
	float StringWidth(const char* string, int32 length) const;
	void GetStringWidths(const char* strings[], const int32 lengths[], int32 count,
	                     float widths[]) const;
	void GetHeight(font_height* height) const;
	// The advance of each of the first numChars characters, as a fraction of the size.
	void GetEscapements(const char* string, int32 numChars, float escapements[]) const;

	// Shortens strings to fit width pixels, putting "…" where text was removed. Each out[i]
	// needs room for the length of in[i] plus 3 bytes.
	void GetTruncatedStrings(const char* in[], int32 count, uint32 mode, float width,
	                         char* out[]) const;
	std::string TruncatedString(const char* string, uint32 mode, float width) const;

	void PrintToStream() const;

	// The face FreeType renders; for the renderer. Never null: falls back to any font found.
	std::shared_ptr<BPrivate::FontFace> RenderFace() const;

private:
	std::string fFamily;
	std::string fStyle; // empty: derived from fFace
	float fSize = 10;   // a new font is the plain system font
	uint16 fFace = B_REGULAR_FACE;
	uint8 fSpacing = B_BITMAP_SPACING;
	float fShear = 90;
	float fRotation = 0;
	uint32 fFlags = 0;
};

extern const BFont* be_plain_font;
extern const BFont* be_bold_font;
extern const BFont* be_fixed_font;
