// FreeType faces found through fontconfig, with a glyph cache per face.
#include "FontFace.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <cmath>
#include <cstring>
#include <map>
#include <strings.h>

namespace BPrivate {

namespace {

// FreeType's library object and fontconfig are not safe for concurrent use: one lock for both.
std::mutex sLibraryLock;
FT_Library sLibrary = nullptr;
// Both maps are guarded by sLibraryLock and keep their faces alive until the program ends. They
// must stay declared after the lock: statics are destroyed in reverse order, and a face released
// then still takes it.
std::map<std::string, std::shared_ptr<FontFace>> sFacesByFile;
std::map<std::string, std::shared_ptr<FontFace>> sFacesByRequest;

// Glyph cache limits per face before it is emptied; far above what a user interface needs.
const size_t kMaxCachedGlyphs = 8192;
const size_t kMaxCachedBytes = 16 << 20;
// Larger glyphs would take megabytes each; nothing on a screen needs them.
const float kMaxGlyphSize = 1000;

// Needs sLibraryLock held. A failed start leaves null, so the next call tries again.
FT_Library Library()
{
	if (sLibrary == nullptr && FT_Init_FreeType(&sLibrary) != 0)
		sLibrary = nullptr;
	return sLibrary;
}

// FindFile may fill this in even when it returns false; use it only after success.
struct Match {
	std::string file;
	int index = 0;
	std::string family;
};

// Asks fontconfig for the best font; with exact set, only a font of that very family counts.
bool FindFile(const std::string& family, const std::string& style, uint16 face, bool exact,
              Match* match)
{
	FcPattern* pattern = FcPatternCreate();
	if (pattern == nullptr)
		return false;
	FcPatternAddString(pattern, FC_FAMILY, (const FcChar8*)family.c_str());
	// A style name replaces the weight and slant that the face bits would ask for.
	if (!style.empty()) {
		FcPatternAddString(pattern, FC_STYLE, (const FcChar8*)style.c_str());
	} else {
		FcPatternAddInteger(pattern, FC_WEIGHT,
		                    (face & B_BOLD_FACE) ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
		FcPatternAddInteger(pattern, FC_SLANT,
		                    (face & B_ITALIC_FACE) ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
	}
	FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
	// fontconfig expects both substitutions before FcFontMatch; they apply the configured aliases
	// and fill in unset properties.
	FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
	FcDefaultSubstitute(pattern);
	FcResult result = FcResultNoMatch;
	FcPattern* found = FcFontMatch(nullptr, pattern, &result);
	FcPatternDestroy(pattern);
	if (found == nullptr)
		return false;
	FcChar8* file = nullptr;
	FcChar8* foundFamily = nullptr;
	int index = 0;
	bool ok = FcPatternGetString(found, FC_FILE, 0, &file) == FcResultMatch &&
	          FcPatternGetString(found, FC_FAMILY, 0, &foundFamily) == FcResultMatch;
	FcPatternGetInteger(found, FC_INDEX, 0, &index);
	// The strings belong to the found pattern, so they are copied before it is destroyed.
	if (ok) {
		match->file = (const char*)file;
		match->index = index;
		match->family = (const char*)foundFamily;
		// FcFontMatch returns its closest font even when the family is not installed, so an exact
		// request has to compare the names itself, ignoring case.
		if (exact && strcasecmp(match->family.c_str(), family.c_str()) != 0)
			ok = false;
		if (ok && exact && !style.empty()) {
			FcChar8* foundStyle = nullptr;
			ok = FcPatternGetString(found, FC_STYLE, 0, &foundStyle) == FcResultMatch &&
			     strcasecmp((const char*)foundStyle, style.c_str()) == 0;
		}
	}
	FcPatternDestroy(found);
	return ok;
}

// Families tried when the one asked for is not installed, by the kind of font it names.
std::vector<std::string> Fallbacks(const std::string& family)
{
	bool fixed = strcasestr(family.c_str(), "mono") != nullptr ||
	             strcasestr(family.c_str(), "fixed") != nullptr ||
	             strcasestr(family.c_str(), "courier") != nullptr;
	if (fixed)
		return {"Liberation Mono", "DejaVu Sans Mono", "monospace"};
	return {"Liberation Sans", "DejaVu Sans", "sans-serif"};
}

} // namespace

// Takes sLibraryLock, which is not recursive, so the last reference to a face must not be dropped
// while that lock is held.
FontFace::~FontFace()
{
	std::lock_guard<std::mutex> lock(sLibraryLock);
	if (fFace != nullptr)
		FT_Done_Face((FT_Face)fFace);
}

std::shared_ptr<FontFace> FontFace::Open(const std::string& file, int index)
{
	// Called with sLibraryLock held.
	std::string key = file + "#" + std::to_string(index);
	// The key includes the index because one file can hold several faces. Different requests that
	// lead to the same face share one object and its glyph cache.
	auto known = sFacesByFile.find(key);
	if (known != sFacesByFile.end())
		return known->second;
	FT_Library library = Library();
	FT_Face ftFace = nullptr;
	if (library == nullptr || FT_New_Face(library, file.c_str(), index, &ftFace) != 0)
		return nullptr;
	// Bitmap-only faces are refused: glyphs and metrics here are made for arbitrary sizes.
	if (!FT_IS_SCALABLE(ftFace)) {
		FT_Done_Face(ftFace);
		return nullptr;
	}
	// Lets FT_Get_Char_Index take Unicode codepoints.
	FT_Select_Charmap(ftFace, FT_ENCODING_UNICODE);
	std::shared_ptr<FontFace> face(new FontFace);
	face->fFace = ftFace;
	face->fFamily = ftFace->family_name != nullptr ? ftFace->family_name : "";
	face->fStyle = ftFace->style_name != nullptr ? ftFace->style_name : "";
	face->fFixed = FT_IS_FIXED_WIDTH(ftFace);
	sFacesByFile[key] = face;
	return face;
}

std::shared_ptr<FontFace> FontFace::Find(const std::string& family, const std::string& style,
                                         uint16 face)
{
	// Other face bits do not affect the choice of file, so they are left out of the key and share
	// the entry.
	uint16 styleBits = face & (B_BOLD_FACE | B_ITALIC_FACE);
	std::string key = family + "\n" + style + "\n" + std::to_string(styleBits);
	std::lock_guard<std::mutex> lock(sLibraryLock);
	auto known = sFacesByRequest.find(key);
	if (known != sFacesByRequest.end())
		return known->second;

	Match match;
	bool found = FindFile(family, style, styleBits, true, &match);
	// When the family lacks the named style, the family still wins: it is asked for again by
	// weight and slant.
	if (!found && !style.empty())
		found = FindFile(family, "", styleBits, true, &match);
	for (const std::string& fallback : Fallbacks(family)) {
		if (found)
			break;
		found = FindFile(fallback, "", styleBits, false, &match);
	}
	std::shared_ptr<FontFace> result = found ? Open(match.file, match.index) : nullptr;
	// Only successes are remembered, so a request that found nothing is looked up again next time.
	if (result != nullptr)
		sFacesByRequest[key] = result;
	return result;
}

bool FontFace::IsInstalled(const std::string& family, const std::string& style)
{
	std::lock_guard<std::mutex> lock(sLibraryLock);
	Match match;
	// With an empty style this asks for the regular upright face, but only the family name has to
	// match.
	return FindFile(family, style, 0, true, &match);
}

std::shared_ptr<const Glyph> FontFace::GlyphFor(uint32 codepoint, float size)
{
	std::lock_guard<std::mutex> lock(fLock);
	return CachedGlyph(codepoint, size);
}

// Needs fLock held. Returns null only for a size out of range; a glyph that fails to load or
// render is cached as well, so the failure is not repeated at each call.
std::shared_ptr<const Glyph> FontFace::CachedGlyph(uint32 codepoint, float size)
{
	// Written as a negation so that NaN is refused too.
	if (!(size > 0) || size > kMaxGlyphSize)
		return nullptr;
	// Sizes are kept in 64ths of a pixel, FreeType's 26.6 format: 12.5 becomes 800. The key holds
	// this in its upper half and the codepoint in the lower, so sizes that round alike share a
	// glyph.
	int64 size64 = (int64)std::lround(size * 64);
	uint64 key = (uint64)size64 << 32 | codepoint;
	auto known = fGlyphs.find(key);
	if (known != fGlyphs.end())
		return known->second;

	FT_Face ftFace = (FT_Face)fFace;
	auto glyph = std::make_shared<Glyph>();
	// At 72 dpi a point equals a pixel; width 0 means the same as the height.
	if (FT_Set_Char_Size(ftFace, 0, (FT_F26Dot6)size64, 72, 72) == 0) {
		// A character the font lacks gives index 0, and the font's missing-character glyph is
		// drawn.
		FT_UInt index = FT_Get_Char_Index(ftFace, codepoint);
		// Light hinting aligns glyphs to whole pixels vertically only, so their shapes keep the
		// outline's horizontal metrics: placed by their unhinted advances, letters sit evenly
		// and widths follow the font metrics.
		if (FT_Load_Glyph(ftFace, index, FT_LOAD_TARGET_LIGHT) == 0 &&
		    FT_Render_Glyph(ftFace->glyph, FT_RENDER_MODE_NORMAL) == 0) {
			FT_GlyphSlot slot = ftFace->glyph;
			const FT_Bitmap& bitmap = slot->bitmap;
			// The linear advance is 16.16 fixed point: 98304 is 1.5 pixels.
			glyph->advance = slot->linearHoriAdvance / 65536.0f;
			glyph->left = slot->bitmap_left;
			glyph->top = slot->bitmap_top;
			// A space has no pixels, so only its advance and offsets are set.
			if (bitmap.pixel_mode == FT_PIXEL_MODE_GRAY && bitmap.buffer != nullptr) {
				glyph->width = (int32)bitmap.width;
				glyph->rows = (int32)bitmap.rows;
				glyph->coverage.resize((size_t)glyph->width * glyph->rows);
				// Copied row by row because FreeType's rows may be padded to pitch, while coverage
				// is packed at width bytes per row.
				for (int32 row = 0; row < glyph->rows; row++) {
					memcpy(glyph->coverage.data() + (size_t)row * glyph->width,
					       bitmap.buffer + (ptrdiff_t)row * bitmap.pitch, glyph->width);
				}
			}
		}
	}
	// Checked before the new glyph goes in, so the byte total can pass its limit by one glyph
	// until the next miss.
	if (fGlyphs.size() >= kMaxCachedGlyphs || fCachedBytes > kMaxCachedBytes) {
		fGlyphs.clear(); // glyphs in use stay alive through their shared pointers
		fCachedBytes = 0;
	}
	fCachedBytes += glyph->coverage.size();
	fGlyphs[key] = glyph;
	return glyph;
}

float FontFace::Advance(uint32 codepoint, float size)
{
	// Unhinted advances scale linearly, so sizes too large to render are measured at a small one.
	if (size > kMaxGlyphSize)
		return Advance(codepoint, 100) * size / 100;
	std::shared_ptr<const Glyph> glyph = GlyphFor(codepoint, size);
	return glyph != nullptr ? glyph->advance : 0;
}

float FontFace::StringAdvance(const char* text, int32 length, float size)
{
	// Must come before the lock: the call recurses, and fLock cannot be taken twice by one thread.
	// Size 2000 is measured at 100 and multiplied by 20.
	if (size > kMaxGlyphSize)
		return StringAdvance(text, length, 100) * size / 100;
	// Held for the whole string, which is why the loop calls CachedGlyph and not GlyphFor. The
	// width is the plain sum of advances, without kerning.
	std::lock_guard<std::mutex> lock(fLock);
	float width = 0;
	int32 offset = 0;
	while (offset < length) {
		std::shared_ptr<const Glyph> glyph = CachedGlyph(next_utf8(text, length, &offset), size);
		width += glyph != nullptr ? glyph->advance : 0;
	}
	return width;
}

void FontFace::GetHeight(float size, font_height* height)
{
	std::lock_guard<std::mutex> lock(fLock);
	FT_Face ftFace = (FT_Face)fFace;
	// Face metrics are in font units. With 1000 units per em, ascender 800, descender -200 and
	// height 1200, size 10 gives ascent 8, descent 2 and leading 2.
	float scale = size / ftFace->units_per_EM;
	height->ascent = ftFace->ascender * scale;
	// FreeType's descender is negative below the baseline; the result is a positive distance.
	height->descent = -ftFace->descender * scale;
	float lineHeight = ftFace->height * scale;
	height->leading = std::max(0.0f, lineHeight - height->ascent - height->descent);
}

void FontFace::GetUnderline(float size, float* position, float* thickness)
{
	std::lock_guard<std::mutex> lock(fLock);
	FT_Face ftFace = (FT_Face)fFace;
	// The position changes sign as well, so positive lies below the baseline, and the line is at
	// least one pixel thick.
	float scale = size / ftFace->units_per_EM;
	*position = -ftFace->underline_position * scale;
	*thickness = std::max(1.0f, ftFace->underline_thickness * scale);
}

// Decodes one character and moves the offset past it. The offset must be below length, since the
// first byte is read unchecked. Bad input gives U+FFFD and moves on by one byte, so a caller's
// loop always ends and decoding can pick up at the next lead byte.
uint32 next_utf8(const char* text, int32 length, int32* offset)
{
	const uint8* s = (const uint8*)text;
	int32 i = *offset;
	uint8 first = s[i];
	int32 extra = 0;
	uint32 codepoint = 0;
	if (first < 0x80) {
		*offset = i + 1;
		return first;
	} else if ((first & 0xE0) == 0xC0) {
		extra = 1;
		codepoint = first & 0x1F;
	} else if ((first & 0xF0) == 0xE0) {
		extra = 2;
		codepoint = first & 0x0F;
	} else if ((first & 0xF8) == 0xF0) {
		extra = 3;
		codepoint = first & 0x07;
	} else {
		*offset = i + 1;
		return 0xFFFD;
	}
	// A sequence cut off by the end of the text is not read past it: a two-byte lead at offset 4
	// of length 5 fails here.
	if (i + extra >= length) {
		*offset = i + 1;
		return 0xFFFD;
	}
	for (int32 k = 1; k <= extra; k++) {
		if ((s[i + k] & 0xC0) != 0x80) {
			*offset = i + 1;
			return 0xFFFD;
		}
		// Each continuation byte adds six bits: E2 82 AC goes from 0x2 to 0x82 to 0x20AC.
		codepoint = codepoint << 6 | (s[i + k] & 0x3F);
	}
	*offset = i + extra + 1;
	return codepoint;
}

} // namespace BPrivate
