// One font file opened with FreeType, its glyphs rendered and cached per pixel size. Shared by
// every BFont that resolves to it; safe to use from several threads at once.
#pragma once

#include <Font.h>

#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

namespace BPrivate {

// An anti-aliased glyph: coverage 0..255, rows top to bottom, placed relative to the pen.
struct Glyph {
	int32 width = 0;
	int32 rows = 0;
	int32 left = 0;    // from the pen to the first column
	int32 top = 0;     // from the baseline up to the first row
	float advance = 0; // unhinted, in pixels
	std::vector<uint8> coverage;
};

class FontFace {
public:
	~FontFace();
	FontFace(const FontFace&) = delete;
	FontFace& operator=(const FontFace&) = delete;

	// The installed font that fontconfig finds for a family and a style (or, with no style, a
	// face such as B_BOLD_FACE), or a fallback when none is found. Null only when no font at all
	// can be opened. Results are cached.
	static std::shared_ptr<FontFace> Find(const std::string& family, const std::string& style,
	                                      uint16 face);
	// Whether fontconfig knows the family (and the style, when not empty).
	static bool IsInstalled(const std::string& family, const std::string& style);

	const std::string& Family() const { return fFamily; }
	const std::string& Style() const { return fStyle; }
	bool IsFixed() const { return fFixed; }

	// Null for sizes outside 0 < size <= 1000 pixels.
	std::shared_ptr<const Glyph> GlyphFor(uint32 codepoint, float size);
	float Advance(uint32 codepoint, float size);
	// The advances of a UTF-8 string of length bytes, added up (under one lock, not one a glyph).
	float StringAdvance(const char* text, int32 length, float size);
	void GetHeight(float size, font_height* height);
	// The underline's distance below the baseline and its thickness, in pixels.
	void GetUnderline(float size, float* position, float* thickness);

private:
	FontFace() = default;
	static std::shared_ptr<FontFace> Open(const std::string& file, int index);
	// GlyphFor with fLock held.
	std::shared_ptr<const Glyph> CachedGlyph(uint32 codepoint, float size);

	std::mutex fLock;
	void* fFace = nullptr; // FT_Face, kept opaque so that users need no FreeType headers
	std::string fFamily;
	std::string fStyle;
	bool fFixed = false;
	std::unordered_map<uint64, std::shared_ptr<const Glyph>> fGlyphs;
	size_t fCachedBytes = 0;
};

// Decodes the UTF-8 character at text[*offset], at most length bytes in all, and moves *offset
// past it. A malformed sequence gives U+FFFD and moves one byte.
uint32 next_utf8(const char* text, int32 length, int32* offset);

} // namespace BPrivate
