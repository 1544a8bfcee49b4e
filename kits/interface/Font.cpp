// BFont: a description of a font (family, style, size, face) resolved to an installed face when
// it is measured or drawn.
#include <Font.h>

#include <render/FontFace.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <strings.h>
#include <vector>

using BPrivate::FontFace;

namespace {

const char* const kPlainFamily = "Liberation Sans";
const char* const kFixedFamily = "Liberation Mono";
const char* const kEllipsis = "\xE2\x80\xA6";

// The null style leaves fStyle empty, so the face bits set next decide between regular and bold
// when the font is resolved.
BFont MakeFont(const char* family, uint16 face, float size)
{
	BFont font;
	font.SetFamilyAndStyle(family, nullptr);
	font.SetFace(face);
	font.SetSize(size);
	return font;
}

// The system fonts at the classic sizes, which the program's frames are laid out for.
const BFont sPlainFont = MakeFont(kPlainFamily, B_REGULAR_FACE, 10);
const BFont sBoldFont = MakeFont(kPlainFamily, B_BOLD_FACE, 12);
const BFont sFixedFont = MakeFont(kFixedFamily, B_REGULAR_FACE, 12);

// Derives face bits from a style name by a case-insensitive substring search. "Bold Oblique" gives
// 0x0020 | 0x0001 = 0x0021, while a name with none of the words, such as "Condensed", gives
// B_REGULAR_FACE. The regular bit is never combined with the others here.
uint16 FaceForStyle(const char* style)
{
	uint16 face = 0;
	if (strcasestr(style, "bold") != nullptr)
		face |= B_BOLD_FACE;
	if (strcasestr(style, "italic") != nullptr || strcasestr(style, "oblique") != nullptr)
		face |= B_ITALIC_FACE;
	return face != 0 ? face : (uint16)B_REGULAR_FACE;
}

} // namespace

const BFont* be_plain_font = &sPlainFont;
const BFont* be_bold_font = &sBoldFont;
const BFont* be_fixed_font = &sFixedFont;

BFont::BFont() : fFamily(kPlainFamily) {}

// A null font gives the same result as the default constructor: the plain family, with size, face
// and the rest from the member initializers.
BFont::BFont(const BFont* font)
{
	if (font != nullptr)
		*this = *font;
	else
		fFamily = kPlainFamily;
}

// Compares what was asked for, not the face it resolves to: a font with the style "Bold" differs
// from one with an empty style and B_BOLD_FACE, even if both find the same face.
bool BFont::operator==(const BFont& font) const
{
	return fFamily == font.fFamily && fStyle == font.fStyle && fSize == font.fSize &&
	       fFace == font.fFace && fSpacing == font.fSpacing && fShear == font.fShear &&
	       fRotation == font.fRotation && fFlags == font.fFlags;
}

status_t BFont::SetFamilyAndStyle(const char* family, const char* style)
{
	if (family == nullptr || family[0] == '\0')
		return B_BAD_VALUE;
	// The program's own families always resolve (with a fallback when not installed).
	bool builtIn = strcmp(family, kPlainFamily) == 0 || strcmp(family, kFixedFamily) == 0;
	// This test comes before any assignment, so a refused family leaves the font untouched. For
	// the two built-in families the style is not looked up either.
	if (!builtIn && !FontFace::IsInstalled(family, style != nullptr ? style : ""))
		return B_NAME_NOT_FOUND;
	fFamily = family;
	// A given style also replaces the face bits, so that Face() agrees with the name. With a null
	// style both fStyle and fFace stay as they were.
	if (style != nullptr) {
		fStyle = style;
		fFace = FaceForStyle(style);
	}
	return B_OK;
}

// Reports the names of the face that was actually found, which may differ from those requested
// when a fallback is in use. The stored names serve when there is no face. Either pointer may be
// null, and names longer than 63 bytes are cut.
void BFont::GetFamilyAndStyle(font_family* family, font_style* style) const
{
	std::shared_ptr<FontFace> face = RenderFace();
	std::string familyName = face != nullptr ? face->Family() : fFamily;
	std::string styleName = face != nullptr ? face->Style() : fStyle;
	if (family != nullptr)
		snprintf(*family, sizeof(font_family), "%s", familyName.c_str());
	if (style != nullptr)
		snprintf(*style, sizeof(font_style), "%s", styleName.c_str());
}

void BFont::SetSize(float size)
{
	// Sizes outside this range make no sense on a screen and would make huge glyphs.
	fSize = std::clamp(size, 0.0f, 10000.0f);
}

void BFont::SetFace(uint16 face)
{
	fFace = face != 0 ? face : (uint16)B_REGULAR_FACE;
	// The style name takes part in the face lookup, so an old "Bold" must not remain beside new
	// face bits.
	fStyle.clear();
}

bool BFont::IsFixed() const
{
	std::shared_ptr<FontFace> face = RenderFace();
	return face != nullptr && face->IsFixed();
}

// Fields are copied directly, without the checks or side effects of the setters: family and style
// alone leave fFace as it was, and the face alone leaves fStyle. B_FONT_ENCODING has no field and
// copies nothing.
void BFont::CopyFrom(const BFont& font, uint32 mask)
{
	if (mask & B_FONT_FAMILY_AND_STYLE) {
		fFamily = font.fFamily;
		fStyle = font.fStyle;
	}
	if (mask & B_FONT_SIZE)
		fSize = font.fSize;
	if (mask & B_FONT_SHEAR)
		fShear = font.fShear;
	if (mask & B_FONT_ROTATION)
		fRotation = font.fRotation;
	if (mask & B_FONT_SPACING)
		fSpacing = font.fSpacing;
	if (mask & B_FONT_FACE)
		fFace = font.fFace;
	if (mask & B_FONT_FLAGS)
		fFlags = font.fFlags;
}

// Looks the face up anew from the current fields at every call. This class keeps no resolved face,
// so the setters have nothing to invalidate.
std::shared_ptr<FontFace> BFont::RenderFace() const
{
	return FontFace::Find(fFamily, fStyle, fFace);
}

float BFont::StringWidth(const char* string) const
{
	return string != nullptr ? StringWidth(string, (int32)strlen(string)) : 0;
}

float BFont::StringWidth(const char* string, int32 length) const
{
	if (string == nullptr || length <= 0)
		return 0;
	// A length beyond the terminator is cut back to it: "abc" with length 10 measures three bytes.
	// Spacing, shear and rotation do not enter the width.
	length = (int32)strnlen(string, length);
	std::shared_ptr<FontFace> face = RenderFace();
	if (face == nullptr)
		return 0;
	return face->StringAdvance(string, length, fSize);
}

void BFont::GetStringWidths(const char* strings[], const int32 lengths[], int32 count,
                            float widths[]) const
{
	for (int32 i = 0; i < count; i++)
		widths[i] = StringWidth(strings[i], lengths[i]);
}

void BFont::GetHeight(font_height* height) const
{
	if (height == nullptr)
		return;
	std::shared_ptr<FontFace> face = RenderFace();
	// Without a face the metrics are estimated so that layouts still get a usable line height:
	// size 10 gives ascent 8, descent 2 and no leading.
	if (face == nullptr) {
		*height = font_height{fSize * 0.8f, fSize * 0.2f, 0};
		return;
	}
	face->GetHeight(fSize, height);
}

// numChars counts characters, not bytes. At size 10 an advance of 6 pixels is stored as 0.6, so
// callers multiply by the size to get pixels.
void BFont::GetEscapements(const char* string, int32 numChars, float escapements[]) const
{
	if (string == nullptr || escapements == nullptr || numChars <= 0)
		return;
	std::shared_ptr<FontFace> face = RenderFace();
	int32 length = (int32)strlen(string);
	int32 offset = 0;
	for (int32 i = 0; i < numChars; i++) {
		// Entries past the end of the string are set to 0, so the caller's array is filled for all
		// numChars. The size test also keeps the division below from dividing by zero.
		if (offset >= length || face == nullptr || fSize <= 0) {
			escapements[i] = 0;
			continue;
		}
		uint32 c = BPrivate::next_utf8(string, length, &offset);
		escapements[i] = face->Advance(c, fSize) / fSize;
	}
}

// Finds by bisection the largest number of characters that fits beside the ellipsis. With ten
// characters of 6 pixels, an ellipsis of 10 and a width of 40, five characters fit (30 + 10):
// "ABCDEFGHIJ" becomes "ABCDE…" at the end or "ABC…IJ" in the middle.
std::string BFont::TruncatedString(const char* string, uint32 mode, float width) const
{
	if (string == nullptr)
		return std::string();
	int32 length = (int32)strlen(string);
	std::shared_ptr<FontFace> face = RenderFace();
	if (face == nullptr)
		return std::string(string, length);
	// Widths are sums of advances, so the width of any head or tail comes from prefix sums.
	std::vector<int32> bounds{0};
	// Both vectors start with one zero entry, so bounds[n] and prefix[n] are the byte offset and
	// the width after the first n characters. Cutting at bounds never splits a UTF-8 sequence.
	std::vector<double> prefix{0};
	for (int32 offset = 0; offset < length;) {
		uint32 c = BPrivate::next_utf8(string, length, &offset);
		bounds.push_back(offset);
		prefix.push_back(prefix.back() + face->Advance(c, fSize));
	}
	int32 characters = (int32)bounds.size() - 1;
	double total = prefix.back();
	if (total <= width)
		return std::string(string, length);
	double ellipsisWidth = StringWidth(kEllipsis);
	// When not even the ellipsis fits, the result is empty. Past this point keeping zero
	// characters is known to fit, which the bisection relies on.
	if (ellipsisWidth > width)
		return std::string();

	// How many characters each side keeps when kept characters remain in all.
	auto split = [&](int32 kept, int32* head, int32* tail) {
		switch (mode) {
		case B_TRUNCATE_BEGINNING:
			*head = 0;
			*tail = kept;
			break;
		case B_TRUNCATE_MIDDLE:
		// Smart truncation is the same as middle truncation, and an odd character goes to the
		// head: 5 kept means 3 and 2.
		case B_TRUNCATE_SMART:
			*head = (kept + 1) / 2;
			*tail = kept / 2;
			break;
		case B_TRUNCATE_END:
		default:
			*head = kept;
			*tail = 0;
			break;
		}
	};
	auto widthOf = [&](int32 kept) {
		int32 head, tail;
		split(kept, &head, &tail);
		return prefix[head] + ellipsisWidth + (total - prefix[characters - tail]);
	};
	// The width grows with the characters kept: the most that fit, by bisection.
	int32 low = 0;
	// Keeping all the characters was ruled out by the total above, so the search stops one short.
	int32 high = characters - 1;
	while (low < high) {
		// Rounds up so that low = middle always advances. With low 4 and high 5, rounding down
		// would give 4 again and the loop would not end.
		int32 middle = (low + high + 1) / 2;
		if (widthOf(middle) <= width)
			low = middle;
		else
			high = middle - 1;
	}
	int32 head, tail;
	split(low, &head, &tail);
	return std::string(string, bounds[head]) + kEllipsis +
	       std::string(string + bounds[characters - tail]);
}

void BFont::GetTruncatedStrings(const char* in[], int32 count, uint32 mode, float width,
                                char* out[]) const
{
	for (int32 i = 0; i < count; i++) {
		// A null input leaves its output buffer as the caller had it.
		if (in[i] == nullptr || out[i] == nullptr)
			continue;
		// Never longer than the input plus the ellipsis's three bytes.
		std::string result = TruncatedString(in[i], mode, width);
		memcpy(out[i], result.c_str(), result.size() + 1);
	}
}

void BFont::PrintToStream() const
{
	font_family family;
	font_style style;
	GetFamilyAndStyle(&family, &style);
	printf("BFont(\"%s\" \"%s\", size %.1f, face 0x%x)\n", family, style, fSize, fFace);
}
