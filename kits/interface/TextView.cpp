/*
 * Edits, lays out and draws styled UTF-8 text. fText holds the bytes, fRuns the styles as sorted
 * runs of which the first starts at 0, and fLines the layout that Relayout derives from both and
 * from fTextRect. Keys, cut and paste go through ReplaceSelection, which filters, limits and saves
 * the undo state before it calls DeleteText and InsertText; these two change the bytes, shift runs
 * and selection, and lay out again. Drawing, hit testing and caret movement read fLines, so a
 * change to text, runs or fonts must be followed by Relayout before they are used.
 */
#include "TextView.h"

#include <AppDefs.h>
#include <Clipboard.h>
#include <ControlLook.h>
#include <Message.h>
#include <ScrollBar.h>
#include <ScrollView.h>
#include <Window.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace {

// Sequence length by lead byte, for instance 2 for 0xC3 and 3 for 0xE2. A stray continuation byte
// counts as 1, so a walk through malformed text still advances.
int32 Utf8Length(unsigned char lead)
{
	if (lead < 0x80)
		return 1;
	if ((lead & 0xE0) == 0xC0)
		return 2;
	if ((lead & 0xF0) == 0xE0)
		return 3;
	if ((lead & 0xF8) == 0xF0)
		return 4;
	return 1;
}

// Bytes from 0x80 up count as word bytes, so FindWord takes a multi-byte character whole without
// decoding it.
bool IsWordByte(unsigned char c)
{
	return c >= 0x80 || isalnum(c) || c == '_';
}

// The longest prefix of text, at most max bytes, that ends on a character boundary.
int32 FitUtf8(const char* text, int32 length, int32 max)
{
	if (length <= max)
		return length;
	// A negative max becomes 0. Example: the 3 bytes of "aé" with max 2 would be cut at a
	// continuation byte, so the cut moves back to 1 and keeps only the a.
	int32 cut = std::max((int32)0, max);
	while (cut > 0 && (((unsigned char)text[cut]) & 0xC0) == 0x80)
		cut--;
	return cut;
}

} // namespace

// Frame events bring FrameResized and pulses drive the blinking caret, so both flags are added
// whatever the caller passes.
BTextView::BTextView(BRect frame, const char* name, BRect textRect, uint32 resizingMode,
                     uint32 flags)
    : BView(frame, name, resizingMode, flags | B_FRAME_EVENTS | B_PULSE_NEEDED), fTextRect(textRect)
{
	Init(nullptr, nullptr);
}

BTextView::BTextView(BRect frame, const char* name, BRect textRect, const BFont* initialFont,
                     const rgb_color* initialColor, uint32 resizingMode, uint32 flags)
    : BView(frame, name, resizingMode, flags | B_FRAME_EVENTS | B_PULSE_NEEDED), fTextRect(textRect)
{
	Init(initialFont, initialColor);
}

// Creates the first run, at offset 0, and the first line. Code that uses RunIndexAt and LineAt
// depends on neither list being empty.
void BTextView::Init(const BFont* font, const rgb_color* color)
{
	SetViewColor(ControlLook::kDocument);
	SetLowColor(ControlLook::kDocument);
	SetHighColor(ControlLook::kText);
	BFont initial(font != nullptr ? *font : *be_plain_font);
	SetFont(&initial);
	fRuns.push_back(StyleRun{0, initial, color != nullptr ? *color : ControlLook::kText});
	Relayout();
}

BTextView::~BTextView() = default;

void BTextView::AttachedToWindow()
{
	BView::AttachedToWindow();
	Relayout();
	UpdateScrollBars();
}

// Layout.

int32 BTextView::RunIndexAt(int32 offset) const
{
	// Finds the first run that starts after offset and steps back one: with runs at 0, 5 and 9,
	// offset 5 gives index 1 and offset 4 gives index 0.
	auto it = std::upper_bound(fRuns.begin(), fRuns.end(), offset,
	                           [](int32 value, const StyleRun& run) { return value < run.offset; });
	return std::max((int32)0, (int32)(it - fRuns.begin()) - 1);
}

// Gives offset a run boundary of its own by copying the run that covers it, so that a style can
// change on one side only. At 0 and at the end of the text nothing is split, since no text would
// lie on one of the sides.
void BTextView::SplitRunAt(int32 offset)
{
	if (offset <= 0 || offset >= TextLength())
		return;
	int32 index = RunIndexAt(offset);
	if (fRuns[index].offset == offset)
		return;
	StyleRun copy = fRuns[index];
	copy.offset = offset;
	fRuns.insert(fRuns.begin() + index + 1, copy);
}

float BTextView::CharWidth(int32 offset, float x) const
{
	unsigned char c = (unsigned char)fText[offset];
	// A tab reaches to the next multiple of the tab width: at x 30 with a width of 28 it ends at
	// 56 and is 26 wide. The width of a tab thus depends on x, which callers must measure from the
	// start of the line.
	if (c == '\t')
		return fTabWidth > 0 ? fTabWidth * (std::floor(x / fTabWidth) + 1) - x : 0;
	if (c == '\n')
		return 0;
	const BFont& font = fRuns[RunIndexAt(offset)].font;
	if (fHideTyping)
		return font.StringWidth("*");
	int32 len = std::min(Utf8Length(c), TextLength() - offset);
	return font.StringWidth(fText.c_str() + offset, len);
}

float BTextView::WidthBetween(int32 from, int32 to, float startX) const
{
	float x = startX;
	for (int32 i = from; i < to; i = NextChar(i))
		x += CharWidth(i, x);
	return x - startX;
}

// Rebuilds all lines from scratch. Each line records its first byte, its top relative to
// fTextRect, its height and ascent, and its width; a newline belongs to the line it ends. The do
// loop gives an empty text one line, and a final newline adds an empty line for the caret to stand
// on.
void BTextView::Relayout()
{
	fLines.clear();
	int32 length = TextLength();
	float avail = fWordWrap ? std::max(1.0f, fTextRect.Width() + 1) : 1e30f;
	int32 pos = 0;
	float top = 0;
	auto lineMetrics = [this](int32 from, int32 to, float* height, float* ascent) {
		float a = 0, d = 0, l = 0;
		int32 first = RunIndexAt(from);
		int32 last = to > from ? RunIndexAt(to - 1) : first;
		for (int32 r = first; r <= last; r++) {
			font_height fh;
			fRuns[r].font.GetHeight(&fh);
			a = std::max(a, std::ceil(fh.ascent));
			d = std::max(d, std::ceil(fh.descent));
			l = std::max(l, std::ceil(fh.leading));
		}
		*height = a + d + l;
		*ascent = a;
	};
	do {
		int32 start = pos;
		float x = 0;
		int32 lastBreak = -1;
		float widthAtBreak = 0;
		while (pos < length && fText[pos] != '\n') {
			float w = CharWidth(pos, x);
			// Breaks before the character that would pass the margin, but a space may hang over
			// it, and the first character stays even if it is too wide, so each pass makes
			// progress. With 50 pixels and characters 10 wide, "aaa bbb" overflows at the second b
			// and goes back to lastBreak, 4, with a width of 30. A word with no space before it on
			// the line is cut where it overflows.
			if (x + w > avail && pos > start && fText[pos] != ' ') {
				if (lastBreak > start) {
					pos = lastBreak;
					x = widthAtBreak;
				}
				break;
			}
			if (fText[pos] == ' ' && (pos == start || fText[pos - 1] != ' '))
				widthAtBreak = x;
			x += w;
			pos = NextChar(pos);
			if (fText[pos - 1] == ' ')
				lastBreak = pos;
		}
		// Trailing spaces of a wrapped line do not count towards its width.
		float width = x;
		if (pos > start && pos <= length && fText[pos - 1] == ' ' && lastBreak == pos)
			width = widthAtBreak;
		if (pos < length && fText[pos] == '\n')
			pos++;
		Line line{start, top, 0, 0, width};
		lineMetrics(start, pos, &line.height, &line.ascent);
		fLines.push_back(line);
		top += line.height;
	} while (pos < length);
	if (length > 0 && fText[length - 1] == '\n') {
		Line line{length, top, 0, 0, 0};
		lineMetrics(length, length, &line.height, &line.ascent);
		fLines.push_back(line);
	}
	if (Window() != nullptr) {
		Invalidate();
		UpdateScrollBars();
	}
}

// The end without the newline, which is where the caret stops and where drawing ends. The last
// line ends with the text.
int32 BTextView::LineEnd(int32 line) const
{
	int32 end = line + 1 < CountLines() ? fLines[line + 1].offset : TextLength();
	if (end > fLines[line].offset && fText[end - 1] == '\n')
		end--;
	return end;
}

// Computed on demand and not stored in the line, so SetAlignment only has to redraw. A line wider
// than the rectangle starts at the left edge, since negative room counts as 0.
float BTextView::AlignOffset(int32 line) const
{
	float room = fTextRect.Width() + 1 - fLines[line].width;
	if (fAlignment == B_ALIGN_CENTER)
		return std::floor(std::max(0.0f, room) / 2);
	if (fAlignment == B_ALIGN_RIGHT)
		return std::max(0.0f, room);
	return 0;
}

int32 BTextView::NextChar(int32 offset) const
{
	if (offset >= TextLength())
		return TextLength();
	return std::min(TextLength(), offset + Utf8Length((unsigned char)fText[offset]));
}

int32 BTextView::PreviousChar(int32 offset) const
{
	if (offset <= 0)
		return 0;
	offset--;
	while (offset > 0 && (((unsigned char)fText[offset]) & 0xC0) == 0x80)
		offset--;
	return offset;
}

// Brings an arbitrary offset into range and back onto a lead byte. Offsets given to Select,
// Insert, Delete and MoveCaret pass through here, so that no character is split.
int32 BTextView::ClampToChar(int32 offset) const
{
	offset = std::clamp(offset, (int32)0, TextLength());
	while (offset > 0 && offset < TextLength() && (((unsigned char)fText[offset]) & 0xC0) == 0x80)
		offset--;
	return offset;
}

// Drawing.

void BTextView::Draw(BRect updateRect)
{
	rgb_color viewText = HighColor();
	bool active = Window() != nullptr && Window()->IsActive() && IsFocus();
	for (int32 i = 0; i < CountLines(); i++) {
		const Line& line = fLines[i];
		float lineTop = fTextRect.top + line.top;
		if (lineTop > updateRect.bottom)
			break;
		if (lineTop + line.height - 1 < updateRect.top)
			continue;
		int32 end = LineEnd(i);
		float x0 = fTextRect.left + AlignOffset(i);
		float baseline = lineTop + line.ascent;

		// Selection behind the text.
		int32 from = std::max(fSelStart, line.offset);
		int32 to = std::min(fSelEnd, end);
		// A selection that goes on past the end of this line is drawn up to the right edge, which
		// also makes a selected empty line visible.
		bool newlineSelected = fSelEnd > end && fSelStart <= end && end < TextLength();
		if (fSelStart != fSelEnd && (from < to || newlineSelected)) {
			float left = x0 + WidthBetween(line.offset, from, 0);
			float right = x0 + WidthBetween(line.offset, std::max(from, to), 0) - 1;
			if (newlineSelected)
				right = std::max(right, fTextRect.right);
			SetHighColor(active ? ControlLook::kSelection : ControlLook::Tint(ViewColor(), -10));
			FillRect(BRect(left, lineTop, std::max(left, right), lineTop + line.height - 1));
		}

		// The text, run by run, tabs skipped.
		SetDrawingMode(B_OP_OVER);
		float x = 0;
		int32 pos = line.offset;
		while (pos < end) {
			int32 runIndex = RunIndexAt(pos);
			int32 runEnd = runIndex + 1 < (int32)fRuns.size() ? fRuns[runIndex + 1].offset : end;
			int32 segEnd = std::min(end, runEnd);
			// A tab ends the segment, because its width depends on x and it is drawn as a gap; x
			// then carries the width into the next segment.
			const char* tab = (const char*)memchr(fText.c_str() + pos, '\t', segEnd - pos);
			if (tab != nullptr)
				segEnd = (int32)(tab - fText.c_str());
			if (segEnd > pos) {
				SetFont(&fRuns[runIndex].font);
				SetHighColor(fRuns[runIndex].color);
				if (fHideTyping) {
					for (int32 c = pos; c < segEnd; c = NextChar(c))
						DrawString("*", BPoint(x0 + x + WidthBetween(pos, c, x), baseline));
				} else
					DrawString(fText.c_str() + pos, segEnd - pos, BPoint(x0 + x, baseline));
				x += WidthBetween(pos, segEnd, x);
				pos = segEnd;
			}
			if (pos < end && fText[pos] == '\t') {
				x += CharWidth(pos, x);
				pos++;
			}
		}
		SetDrawingMode(B_OP_COPY);
	}
	if (fCaretVisible && fSelStart == fSelEnd && fEditable && active) {
		float height = 0;
		BPoint caret = PointAt(fSelStart, &height);
		SetHighColor(ControlLook::kText);
		StrokeLine(caret, BPoint(caret.x, caret.y + height - 1));
	}
	// The runs have changed the view's font and colour; both are put back, the font to that of the
	// first run.
	SetHighColor(viewText);
	if (!fRuns.empty())
		SetFont(&fRuns[0].font);
}

void BTextView::InvalidateCaret()
{
	float height = 0;
	BPoint caret = PointAt(fSelStart, &height);
	Invalidate(BRect(caret.x - 1, caret.y, caret.x + 1, caret.y + height));
}

void BTextView::Pulse()
{
	if (fEditable && IsFocus() && fSelStart == fSelEnd) {
		fCaretVisible = !fCaretVisible;
		InvalidateCaret();
	}
	BView::Pulse();
}

// Positions.

int32 BTextView::LineAt(int32 offset) const
{
	auto it = std::upper_bound(fLines.begin(), fLines.end(), offset,
	                           [](int32 value, const Line& line) { return value < line.offset; });
	return std::max((int32)0, (int32)(it - fLines.begin()) - 1);
}

int32 BTextView::LineAt(BPoint point) const
{
	float y = point.y - fTextRect.top;
	auto it = std::upper_bound(fLines.begin(), fLines.end(), y,
	                           [](float value, const Line& line) { return value < line.top; });
	return std::clamp((int32)(it - fLines.begin()) - 1, (int32)0, CountLines() - 1);
}

// Top of the caret at offset, in view coordinates. An offset at which a wrapped line begins is
// placed there, not at the end of the line before.
BPoint BTextView::PointAt(int32 offset, float* height) const
{
	offset = std::clamp(offset, (int32)0, TextLength());
	int32 line = LineAt(offset);
	if (height != nullptr)
		*height = fLines[line].height;
	float x = fTextRect.left + AlignOffset(line) + WidthBetween(fLines[line].offset, offset, 0);
	return BPoint(x, fTextRect.top + fLines[line].top);
}

int32 BTextView::OffsetAt(BPoint point) const
{
	if (point.y < fTextRect.top)
		return 0;
	int32 line = LineAt(point);
	if (point.y >= fTextRect.top + fLines.back().top + fLines.back().height)
		return TextLength();
	float x = point.x - fTextRect.left - AlignOffset(line);
	int32 end = LineEnd(line);
	float pos = 0;
	for (int32 i = fLines[line].offset; i < end; i = NextChar(i)) {
		float w = CharWidth(i, pos);
		// The boundary nearest to the point wins: with characters 10 wide, x 14 is past the middle
		// of the first but before that of the second, so the result lies between them.
		if (x < pos + w / 2)
			return i;
		pos += w;
	}
	return end;
}

int32 BTextView::OffsetAt(int32 line) const
{
	if (line < 0)
		return 0;
	if (line >= CountLines())
		return TextLength();
	return fLines[line].offset;
}

void BTextView::GoToLine(int32 lineNumber)
{
	int32 offset = OffsetAt(std::clamp(lineNumber, (int32)0, CountLines() - 1));
	Select(offset, offset);
}

// Grows both ways from a word byte. On other characters the range is that one character, and at
// the end of the text it is empty.
void BTextView::FindWord(int32 offset, int32* fromOffset, int32* toOffset)
{
	offset = std::clamp(offset, (int32)0, TextLength());
	int32 from = offset, to = offset;
	auto word = [this](int32 i) { return IsWordByte((unsigned char)fText[i]); };
	if (offset < TextLength() && word(offset)) {
		while (from > 0 && word(from - 1))
			from--;
		while (to < TextLength() && word(to))
			to++;
	} else if (offset < TextLength()) {
		to = NextChar(offset);
	}
	if (fromOffset != nullptr)
		*fromOffset = from;
	if (toOffset != nullptr)
		*toOffset = to;
}

float BTextView::LineWidth(int32 lineNumber) const
{
	if (lineNumber < 0 || lineNumber >= CountLines())
		return 0;
	return fLines[lineNumber].width;
}

float BTextView::LineHeight(int32 lineNumber) const
{
	lineNumber = std::clamp(lineNumber, (int32)0, CountLines() - 1);
	return fLines[lineNumber].height;
}

float BTextView::TextHeight(int32 startLine, int32 endLine) const
{
	startLine = std::max(startLine, (int32)0);
	endLine = std::min(endLine, CountLines() - 1);
	if (startLine > endLine)
		return 0;
	return fLines[endLine].top + fLines[endLine].height - fLines[startLine].top;
}

// Changing the text.

void BTextView::InsertText(const char* text, int32 length, int32 offset, const text_run_array* runs)
{
	// The lowest level of insertion: offset must be a character boundary and length must already
	// be limited.
	fText.insert((size_t)offset, text, (size_t)length);
	// A run that starts exactly at offset stays, so the new text takes its style. Inserting 3
	// bytes at 5 turns runs at 0, 5 and 9 into 0, 5 and 12.
	for (StyleRun& run : fRuns)
		if (run.offset > offset)
			run.offset += length;
	if (runs != nullptr && runs->count > 0 && length > 0) {
		SplitRunAt(offset);
		// Keeps the old style for the text behind the insertion, before the runs inside it are
		// dropped.
		SplitRunAt(offset + length);
		// Drop the runs inside the new text and put the given ones there.
		auto inside = [offset, length](const StyleRun& r) {
			return r.offset >= offset && r.offset < offset + length;
		};
		fRuns.erase(std::remove_if(fRuns.begin(), fRuns.end(), inside), fRuns.end());
		std::vector<StyleRun> added;
		for (int32 i = 0; i < runs->count; i++) {
			int32 at = offset + std::clamp(runs->runs[i].offset, (int32)0, length - 1);
			if (i == 0)
				at = offset;
			// Of two given runs at the same offset the later one wins.
			if (!added.empty() && added.back().offset >= at)
				added.pop_back();
			added.push_back(StyleRun{at, runs->runs[i].font, runs->runs[i].color});
		}
		auto where =
		    std::upper_bound(fRuns.begin(), fRuns.end(), offset,
		                     [](int32 value, const StyleRun& r) { return value < r.offset; });
		fRuns.insert(where, added.begin(), added.end());
	}
	// A caret at offset moves behind the new text. A selection that starts there keeps its start
	// and grows to include it.
	if (fSelStart >= offset && !(fSelStart == offset && fSelEnd != fSelStart)) {
		fSelStart += length;
		fSelEnd += length;
	} else if (fSelEnd >= offset)
		fSelEnd += length;
	Relayout();
}

void BTextView::DeleteText(int32 fromOffset, int32 toOffset)
{
	// Saved first, because the run at 0 may be erased below; when the whole text goes, this keeps
	// the style for what comes next.
	StyleRun first = fRuns.front();
	// Gives the text behind the range its own run before the range's runs go. Runs at 0, 4 and 8
	// with bytes 2 to 6 deleted become 0, 4, 6, 8, then 0, 6, 8, and after shifting 0, 2, 4.
	SplitRunAt(toOffset);
	int32 removed = toOffset - fromOffset;
	fRuns.erase(std::remove_if(fRuns.begin(), fRuns.end(),
	                           [fromOffset, toOffset](const StyleRun& r) {
		                           return r.offset >= fromOffset && r.offset < toOffset;
	                           }),
	            fRuns.end());
	for (StyleRun& run : fRuns)
		if (run.offset >= toOffset)
			run.offset -= removed;
	fText.erase((size_t)fromOffset, (size_t)removed);
	if (fRuns.empty() || fRuns.front().offset != 0) {
		first.offset = 0;
		fRuns.insert(fRuns.begin(), first);
	}
	// Runs that now start at the end of the text style nothing.
	while (fRuns.size() > 1 && fRuns.back().offset >= TextLength())
		fRuns.pop_back();
	// Deleting 2 to 6 moves 9 to 5, pulls 4 back to 2 and leaves 1.
	auto shift = [fromOffset, toOffset, removed](int32 v) {
		return v >= toOffset ? v - removed : (v > fromOffset ? fromOffset : v);
	};
	fSelStart = shift(fSelStart);
	fSelEnd = shift(fSelEnd);
	fAnchor = shift(fAnchor);
	Relayout();
}

void BTextView::SetText(const char* text, const text_run_array* runs)
{
	SetText(text, text != nullptr ? (int32)strlen(text) : 0, runs);
}

void BTextView::SetText(const char* text, int32 length, const text_run_array* runs)
{
	if (TextLength() > 0)
		DeleteText(0, TextLength());
	if (text != nullptr && length > 0) {
		// length is an upper bound; the text ends earlier at a zero byte.
		length = FitUtf8(text, (int32)strnlen(text, (size_t)length), fMaxBytes);
		InsertText(text, length, 0, runs);
	}
	fSelStart = fSelEnd = fAnchor = TextLength();
	// Replacing the text by program drops the undo state, so undo cannot bring back the old
	// content.
	fUndoState = B_UNDO_UNAVAILABLE;
	if (Window() != nullptr)
		ScrollTo(BPoint(0, 0));
	Invalidate();
}

void BTextView::Insert(const char* text, const text_run_array* runs)
{
	if (text != nullptr)
		Insert(fSelStart, text, (int32)strlen(text), runs);
}

void BTextView::Insert(const char* text, int32 length, const text_run_array* runs)
{
	if (text != nullptr)
		Insert(fSelStart, text, length, runs);
}

// Inserts what still fits under fMaxBytes. Unlike ReplaceSelection it neither filters disallowed
// characters nor saves an undo state.
void BTextView::Insert(int32 offset, const char* text, int32 length, const text_run_array* runs)
{
	if (text == nullptr || length <= 0)
		return;
	length = FitUtf8(text, (int32)strnlen(text, (size_t)length), fMaxBytes - TextLength());
	if (length <= 0)
		return;
	InsertText(text, length, ClampToChar(offset), runs);
}

void BTextView::Delete()
{
	Delete(fSelStart, fSelEnd);
}

void BTextView::Delete(int32 startOffset, int32 endOffset)
{
	startOffset = ClampToChar(startOffset);
	endOffset = ClampToChar(endOffset);
	if (startOffset > endOffset)
		std::swap(startOffset, endOffset);
	if (startOffset == endOffset)
		return;
	DeleteText(startOffset, endOffset);
}

// The buffer must hold length + 1 bytes for the closing zero; length is cut to what the text has.
void BTextView::GetText(int32 offset, int32 length, char* buffer) const
{
	if (buffer == nullptr)
		return;
	offset = std::clamp(offset, (int32)0, TextLength());
	length = std::clamp(length, (int32)0, TextLength() - offset);
	memcpy(buffer, fText.data() + offset, (size_t)length);
	buffer[length] = '\0';
}

char BTextView::ByteAt(int32 offset) const
{
	if (offset < 0 || offset >= TextLength())
		return '\0';
	return fText[offset];
}

// The snapshot is a full copy of text, runs and selection, taken before the change, which lets
// Undo work by swapping.
void BTextView::SaveUndo(undo_state kind)
{
	if (!fDoesUndo)
		return;
	// Consecutive typing is undone as one step.
	if (kind == B_UNDO_TYPING && fUndoState == B_UNDO_TYPING)
		return;
	fUndoText = fText;
	fUndoRuns = fRuns;
	fUndoSelStart = fSelStart;
	fUndoSelEnd = fSelEnd;
	fUndoState = kind;
}

// The path for changes by the user: filter, limit, save undo, delete the selection, insert, then
// place the caret behind the new text. An empty text only deletes.
void BTextView::ReplaceSelection(const char* text, int32 length, undo_state kind)
{
	std::string accepted;
	for (int32 i = 0; i < length;) {
		int32 n = std::min(Utf8Length((unsigned char)text[i]), length - i);
		uint32 c = (unsigned char)text[i];
		// Only single-byte characters are checked against the disallowed list; longer ones pass.
		if (n > 1 || std::find(fDisallowed.begin(), fDisallowed.end(), c) == fDisallowed.end())
			accepted.append(text + i, (size_t)n);
		i += n;
	}
	// Bytes of the selection count as free, since they are about to go: with a limit of 10, 8
	// bytes of text and 3 selected, 5 fit.
	int32 room = fMaxBytes - (TextLength() - (fSelEnd - fSelStart));
	int32 fit = FitUtf8(accepted.c_str(), (int32)accepted.size(), room);
	// Nothing fits and nothing is selected, so leave before an undo state is saved for no change.
	if (fit <= 0 && fSelStart == fSelEnd && !accepted.empty())
		return;
	SaveUndo(kind);
	if (fSelStart != fSelEnd)
		DeleteText(fSelStart, fSelEnd);
	if (fit > 0)
		InsertText(accepted.c_str(), fit, fSelStart, nullptr);
	fAnchor = fSelStart = fSelEnd;
	// -1 means no remembered column; the next vertical move takes a new one from the caret.
	fCaretX = -1;
	fCaretVisible = true;
	ScrollToOffset(fSelEnd);
}

// Selection.

void BTextView::Select(int32 startOffset, int32 endOffset)
{
	startOffset = ClampToChar(startOffset);
	endOffset = ClampToChar(endOffset);
	if (startOffset > endOffset)
		std::swap(startOffset, endOffset);
	if (startOffset == fSelStart && endOffset == fSelEnd)
		return;
	fSelStart = startOffset;
	fSelEnd = endOffset;
	fAnchor = startOffset;
	fCaretVisible = true;
	Invalidate();
}

void BTextView::SelectAll()
{
	Select(0, TextLength());
}

void BTextView::GetSelection(int32* start, int32* end) const
{
	if (start != nullptr)
		*start = fSelStart;
	if (end != nullptr)
		*end = fSelEnd;
}

void BTextView::Copy(BClipboard* clipboard)
{
	if (clipboard == nullptr || fSelStart == fSelEnd || !clipboard->Lock())
		return;
	clipboard->Clear();
	if (BMessage* data = clipboard->Data())
		data->AddData("text/plain", B_MIME_TYPE, fText.data() + fSelStart, fSelEnd - fSelStart);
	clipboard->Commit();
	clipboard->Unlock();
}

void BTextView::Cut(BClipboard* clipboard)
{
	if (!fEditable || fSelStart == fSelEnd)
		return;
	Copy(clipboard);
	ReplaceSelection("", 0, B_UNDO_CUT);
}

void BTextView::Paste(BClipboard* clipboard)
{
	if (!fEditable || clipboard == nullptr || !clipboard->Lock())
		return;
	std::string text;
	const void* data = nullptr;
	ssize_t size = 0;
	if (clipboard->Data() != nullptr &&
	    clipboard->Data()->FindData("text/plain", B_MIME_TYPE, &data, &size) == B_OK && size > 0)
		text.assign((const char*)data, (size_t)size);
	// The data belongs to the clipboard, so it is copied into text before the lock is given up.
	clipboard->Unlock();
	if (!text.empty())
		ReplaceSelection(text.c_str(), (int32)text.size(), B_UNDO_PASTE);
}

void BTextView::Clear()
{
	if (fEditable && fSelStart != fSelEnd)
		ReplaceSelection("", 0, B_UNDO_CLEAR);
}

bool BTextView::AcceptsPaste(BClipboard* clipboard)
{
	if (!fEditable || clipboard == nullptr || !clipboard->Lock())
		return false;
	bool has =
	    clipboard->Data() != nullptr && clipboard->Data()->HasData("text/plain", B_MIME_TYPE);
	clipboard->Unlock();
	return has;
}

void BTextView::Undo(BClipboard*)
{
	if (fUndoState == B_UNDO_UNAVAILABLE)
		return;
	std::swap(fText, fUndoText);
	std::swap(fRuns, fUndoRuns);
	std::swap(fSelStart, fUndoSelStart);
	std::swap(fSelEnd, fUndoSelEnd);
	fAnchor = fSelStart;
	// The swapped-out state is kept, so a second Undo redoes.
	Relayout();
	Invalidate();
}

undo_state BTextView::UndoState(bool* isRedo) const
{
	if (isRedo != nullptr)
		*isRedo = false;
	return fUndoState;
}

// Styles.

void BTextView::SetFontAndColor(const BFont* font, uint32 mode, const rgb_color* color)
{
	if (!fStylable)
		SetFontAndColor(0, TextLength(), font, mode, color);
	else
		SetFontAndColor(fSelStart, fSelEnd, font, mode, color);
}

void BTextView::SetFontAndColor(int32 startOffset, int32 endOffset, const BFont* font, uint32 mode,
                                const rgb_color* color)
{
	if (!fStylable) {
		startOffset = 0;
		endOffset = TextLength();
	}
	startOffset = std::clamp(startOffset, (int32)0, TextLength());
	endOffset = std::clamp(endOffset, startOffset, TextLength());
	auto apply = [&](StyleRun& run) {
		if (font != nullptr)
			run.font.CopyFrom(*font, mode);
		if (color != nullptr)
			run.color = *color;
	};
	if (startOffset == endOffset) {
		// An empty text (or an unstylable one) still keeps the style for what is typed next.
		if (TextLength() == 0 || !fStylable) {
			for (StyleRun& run : fRuns)
				apply(run);
			if (font != nullptr && fRuns.size() == 1)
				SetFont(&fRuns[0].font);
			Relayout();
		}
		return;
	}
	// Styling 3 to 7 of a longer text with a single run gives runs at 0, 3 and 7, of which only
	// the middle one changes.
	SplitRunAt(startOffset);
	SplitRunAt(endOffset);
	for (StyleRun& run : fRuns)
		if (run.offset >= startOffset && run.offset < endOffset)
			apply(run);
	Relayout();
}

void BTextView::GetFontAndColor(int32 offset, BFont* font, rgb_color* color) const
{
	const StyleRun& run = fRuns[RunIndexAt(std::clamp(offset, (int32)0, TextLength()))];
	if (font != nullptr)
		*font = run.font;
	if (color != nullptr)
		*color = run.color;
}

void BTextView::GetFontAndColor(BFont* font, uint32* sameProperties, rgb_color* color,
                                bool* sameColor) const
{
	int32 first = RunIndexAt(fSelStart);
	int32 last = fSelEnd > fSelStart ? RunIndexAt(fSelEnd - 1) : first;
	GetFontAndColor(fSelStart, font, color);
	bool allFont = true, allColor = true;
	for (int32 r = first + 1; r <= last; r++) {
		allFont = allFont && fRuns[r].font == fRuns[first].font;
		allColor = allColor && fRuns[r].color == fRuns[first].color;
	}
	if (sameProperties != nullptr)
		*sameProperties = allFont ? B_FONT_ALL : 0;
	if (sameColor != nullptr)
		*sameColor = allColor;
}

text_run_array* BTextView::AllocRunArray(int32 entryCount, int32* outSize)
{
	entryCount = std::max((int32)1, entryCount);
	// text_run_array already holds one entry, so only entryCount - 1 are added. The entries
	// contain BFont objects in raw memory, so they are constructed here and must be destroyed by
	// FreeRunArray, not by a plain delete.
	size_t size = sizeof(text_run_array) + sizeof(text_run) * (size_t)(entryCount - 1);
	auto* array = static_cast<text_run_array*>(::operator new(size));
	array->count = entryCount;
	for (int32 i = 0; i < entryCount; i++)
		new (&array->runs[i]) text_run{0, BFont(), rgb_color{0, 0, 0, 255}};
	if (outSize != nullptr)
		*outSize = (int32)size;
	return array;
}

void BTextView::FreeRunArray(text_run_array* array)
{
	if (array == nullptr)
		return;
	for (int32 i = 0; i < array->count; i++)
		array->runs[i].~text_run();
	::operator delete(array);
}

text_run_array* BTextView::RunArray(int32 startOffset, int32 endOffset, int32* length) const
{
	startOffset = std::clamp(startOffset, (int32)0, TextLength());
	endOffset = std::clamp(endOffset, startOffset, TextLength());
	int32 first = RunIndexAt(startOffset);
	int32 last = endOffset > startOffset ? RunIndexAt(endOffset - 1) : first;
	text_run_array* array = AllocRunArray(last - first + 1, length);
	for (int32 r = first; r <= last; r++) {
		text_run& out = array->runs[r - first];
		// Offsets become relative to the range, and a run that began before it counts from 0: runs
		// at 0, 5 and 12 with range 7 to 15 give 0 and 5. The caller frees the array with
		// FreeRunArray.
		out.offset = std::max(0, fRuns[r].offset - startOffset);
		out.font = fRuns[r].font;
		out.color = fRuns[r].color;
	}
	return array;
}

void BTextView::SetRunArray(int32 startOffset, int32 endOffset, const text_run_array* runs)
{
	if (runs == nullptr)
		return;
	for (int32 i = 0; i < runs->count; i++) {
		int32 from = startOffset + runs->runs[i].offset;
		int32 to = i + 1 < runs->count ? startOffset + runs->runs[i + 1].offset : endOffset;
		SetFontAndColor(from, std::min(to, endOffset), &runs->runs[i].font, B_FONT_ALL,
		                &runs->runs[i].color);
	}
}

// Scrolling.

void BTextView::UpdateScrollBars()
{
	BRect b = Bounds();
	float total = fTextRect.top + TextHeight(0, CountLines() - 1) + 2;
	if (BScrollBar* bar = ScrollBar(B_VERTICAL)) {
		float visible = b.Height() + 1;
		// A total height of 500 with 200 visible gives a range up to 300 and a proportion of 0.4;
		// a text that fits gives 0 and 1.
		bar->SetRange(0, std::max(0.0f, total - visible));
		bar->SetProportion(total > 0 ? std::min(1.0f, visible / total) : 1);
		float line = LineHeight(0);
		// A page step is one line short of the view, so a line of the old view stays in sight.
		bar->SetSteps(line, std::max(line, visible - line));
	}
	if (BScrollBar* bar = ScrollBar(B_HORIZONTAL)) {
		float widest = 0;
		for (const Line& line : fLines)
			widest = std::max(widest, line.width);
		float visible = b.Width() + 1;
		float totalWidth = fTextRect.left + widest + 2;
		bar->SetRange(0, std::max(0.0f, totalWidth - visible));
		bar->SetProportion(totalWidth > 0 ? std::min(1.0f, visible / totalWidth) : 1);
		bar->SetSteps(10, std::max(10.0f, visible - 10));
	}
}

void BTextView::ScrollTo(BPoint where)
{
	BView::ScrollTo(where);
	if (BScrollBar* bar = ScrollBar(B_HORIZONTAL))
		bar->SetValue(Bounds().left);
	if (BScrollBar* bar = ScrollBar(B_VERTICAL))
		bar->SetValue(Bounds().top);
}

void BTextView::ScrollToOffset(int32 offset)
{
	if (Window() == nullptr)
		return;
	float height = 0;
	BPoint p = PointAt(offset, &height);
	BRect b = Bounds();
	// Moves only on the side where the offset is out of view. Sideways 10 pixels more are
	// scrolled, so that the text next to the caret shows.
	BPoint to = b.LeftTop();
	if (p.y < b.top)
		to.y = p.y;
	else if (p.y + height - 1 > b.bottom)
		to.y = p.y + height - 1 - b.Height();
	if (p.x < b.left)
		to.x = std::max(0.0f, p.x - 10);
	else if (p.x > b.right)
		to.x = p.x - b.Width() + 10;
	if (to != b.LeftTop())
		ScrollTo(to);
}

void BTextView::ScrollToSelection()
{
	ScrollToOffset(fSelStart);
}

// Options.

void BTextView::SetTextRect(BRect rect)
{
	fTextRect = rect;
	Relayout();
}

void BTextView::SetTabWidth(float width)
{
	fTabWidth = std::max(0.0f, width);
	Relayout();
}

void BTextView::MakeSelectable(bool selectable)
{
	fSelectable = selectable;
	if (!selectable)
		Select(fSelEnd, fSelEnd);
	Invalidate();
}

void BTextView::MakeEditable(bool editable)
{
	fEditable = editable;
	if (editable)
		SetFlags(Flags() | B_NAVIGABLE);
	else {
		SetFlags(Flags() & ~B_NAVIGABLE);
		fCaretVisible = false;
	}
	Invalidate();
}

void BTextView::SetWordWrap(bool wrap)
{
	fWordWrap = wrap;
	Relayout();
}

void BTextView::SetMaxBytes(int32 max)
{
	fMaxBytes = std::max((int32)0, max);
	int32 keep = FitUtf8(fText.c_str(), TextLength(), fMaxBytes);
	if (keep < TextLength())
		DeleteText(keep, TextLength());
}

void BTextView::DisallowChar(uint32 character)
{
	if (std::find(fDisallowed.begin(), fDisallowed.end(), character) == fDisallowed.end())
		fDisallowed.push_back(character);
}

void BTextView::AllowChar(uint32 character)
{
	fDisallowed.erase(std::remove(fDisallowed.begin(), fDisallowed.end(), character),
	                  fDisallowed.end());
}

void BTextView::SetAlignment(alignment flag)
{
	fAlignment = flag;
	Invalidate();
}

void BTextView::SetDoesUndo(bool undo)
{
	fDoesUndo = undo;
	if (!undo)
		fUndoState = B_UNDO_UNAVAILABLE;
}

// Events.

void BTextView::MakeFocus(bool focus)
{
	BView::MakeFocus(focus);
	fCaretVisible = focus;
	// A scroll view around the text shows the focus in its border.
	if (auto* scrollView = dynamic_cast<BScrollView*>(Parent()))
		scrollView->SetBorderHighlighted(focus && fEditable);
	Invalidate();
}

void BTextView::WindowActivated(bool active)
{
	Invalidate();
	BView::WindowActivated(active);
}

void BTextView::FrameResized(float width, float height)
{
	// Only the visible part has changed: wrapping follows fTextRect, which a resize leaves as it
	// is until SetTextRect is called.
	UpdateScrollBars();
	BView::FrameResized(width, height);
}

void BTextView::GetPreferredSize(float* width, float* height)
{
	float widest = 0;
	for (const Line& line : fLines)
		widest = std::max(widest, line.width);
	if (width != nullptr)
		*width = fTextRect.left + widest + 2;
	if (height != nullptr)
		*height = fTextRect.top + TextHeight(0, CountLines() - 1) + 1;
}

void BTextView::MoveCaret(int32 offset, bool extend)
{
	offset = ClampToChar(offset);
	if (extend) {
		// The anchor is the fixed end and offset the moving one, and they may cross: with anchor
		// 5, offset 2 selects 2 to 5 and offset 9 selects 5 to 9.
		int32 anchor = fAnchor;
		fSelStart = std::min(anchor, offset);
		fSelEnd = std::max(anchor, offset);
		fAnchor = anchor;
	} else {
		fSelStart = fSelEnd = fAnchor = offset;
	}
	fCaretVisible = true;
	Invalidate();
	ScrollToOffset(offset);
}

void BTextView::MouseDown(BPoint where)
{
	if (!fSelectable && !fEditable) {
		BView::MouseDown(where);
		return;
	}
	if (!IsFocus())
		MakeFocus(true);
	int32 clicks = 1, modifierKeys = 0;
	if (Window() != nullptr && Window()->CurrentMessage() != nullptr) {
		Window()->CurrentMessage()->FindInt32("clicks", &clicks);
		Window()->CurrentMessage()->FindInt32("modifiers", &modifierKeys);
	}
	int32 offset = OffsetAt(where);
	if (!fSelectable) {
		MoveCaret(offset, false);
		return;
	}
	if (clicks == 2) {
		int32 from, to;
		FindWord(offset, &from, &to);
		Select(from, to);
	} else if (clicks >= 3) {
		int32 line = LineAt(offset);
		// The start of the next line is the end, so the newline is selected too; for the last line
		// OffsetAt gives the end of the text.
		Select(OffsetAt(line), OffsetAt(line + 1));
	} else {
		int32 anchor = fAnchor;
		// Shift extends from the caret if nothing was selected, else from the anchor already set.
		if (modifierKeys & B_SHIFT_KEY)
			fAnchor = fSelStart == fSelEnd ? fSelStart : anchor;
		MoveCaret(offset, (modifierKeys & B_SHIFT_KEY) != 0);
	}
	fCaretX = -1;
	// Only a single click starts a drag, so a selected word or line is not lost to a small
	// movement. The event mask below lets the drag go on outside the view.
	fTracking = clicks < 2;
	SetMouseEventMask(B_POINTER_EVENTS, B_NO_POINTER_HISTORY);
}

void BTextView::MouseMoved(BPoint where, uint32 transit, const BMessage* dragMessage)
{
	if (fTracking && fSelectable)
		MoveCaret(OffsetAt(where), true);
	BView::MouseMoved(where, transit, dragMessage);
}

void BTextView::MouseUp(BPoint where)
{
	fTracking = false;
	BView::MouseUp(where);
}

void BTextView::KeyDown(const char* bytes, int32 numBytes)
{
	int32 modifierKeys = 0;
	if (Window() != nullptr && Window()->CurrentMessage() != nullptr)
		Window()->CurrentMessage()->FindInt32("modifiers", &modifierKeys);
	bool shift = (modifierKeys & B_SHIFT_KEY) != 0;
	bool command = (modifierKeys & B_COMMAND_KEY) != 0;
	unsigned char c = numBytes > 0 ? (unsigned char)bytes[0] : 0;

	// A control code is turned back into its letter: 24 becomes 24 + 97 - 1 = 120, an x. Command
	// keys not listed here fall through to the normal handling.
	if (command && numBytes == 1) {
		// The editing shortcuts, whether the key arrives as a letter or a control code.
		char letter = c < 0x20 ? (char)(c + 'a' - 1) : (char)tolower(c);
		switch (letter) {
		case 'x':
			Cut(be_clipboard);
			return;
		case 'c':
			Copy(be_clipboard);
			return;
		case 'v':
			Paste(be_clipboard);
			return;
		case 'a':
			if (fSelectable)
				SelectAll();
			return;
		case 'z':
			Undo(be_clipboard);
			return;
		default:
			break;
		}
	}

	switch (c) {
	case B_LEFT_ARROW:
		// The end that moves is the one opposite the anchor. Without Shift a selection collapses
		// to its left edge instead of moving a step.
		if (fSelStart != fSelEnd && !shift)
			MoveCaret(fSelStart, false);
		else
			MoveCaret(PreviousChar(fAnchor == fSelStart ? fSelEnd : fSelStart), shift);
		fCaretX = -1;
		return;
	case B_RIGHT_ARROW:
		if (fSelStart != fSelEnd && !shift)
			MoveCaret(fSelEnd, false);
		else
			MoveCaret(NextChar(fAnchor == fSelStart ? fSelEnd : fSelStart), shift);
		fCaretX = -1;
		return;
	case B_UP_ARROW:
	case B_DOWN_ARROW:
	case B_PAGE_UP:
	case B_PAGE_DOWN: {
		int32 moving = fAnchor == fSelStart ? fSelEnd : fSelStart;
		float height = 0;
		BPoint p = PointAt(moving, &height);
		// The column is remembered on the first vertical move, so passing through a short line
		// does not pull the caret to the left for good.
		if (fCaretX < 0)
			fCaretX = p.x;
		float page = std::max(height, Bounds().Height() - height);
		float dy = c == B_UP_ARROW     ? -height
		           : c == B_DOWN_ARROW ? height
		           : c == B_PAGE_UP    ? -page
		                               : page;
		int32 line = LineAt(moving);
		if ((c == B_UP_ARROW && line == 0) || (c == B_DOWN_ARROW && line == CountLines() - 1)) {
			MoveCaret(c == B_UP_ARROW ? 0 : TextLength(), shift);
			return;
		}
		float x = fCaretX;
		// Aims at the middle of the target line, clear of its neighbours. The point is kept from
		// going above the text rectangle, because OffsetAt gives 0 there whatever the column.
		MoveCaret(OffsetAt(BPoint(x, std::max(fTextRect.top, p.y + dy + height / 2))), shift);
		fCaretX = x;
		return;
	}
	case B_HOME:
		MoveCaret(OffsetAt(LineAt(fSelStart)), shift);
		return;
	case B_END:
		MoveCaret(LineEnd(LineAt(fSelEnd)), shift);
		return;
	default:
		break;
	}

	if (!fEditable) {
		BView::KeyDown(bytes, numBytes);
		return;
	}
	switch (c) {
	case B_BACKSPACE:
		// Backspace and Delete select the neighbouring character first and then use the same path
		// as a selection; at the start or end of the text nothing is selected and nothing happens.
		if (fSelStart == fSelEnd)
			fSelStart = PreviousChar(fSelStart);
		if (fSelStart != fSelEnd)
			ReplaceSelection("", 0, B_UNDO_TYPING);
		return;
	case B_DELETE:
		if (fSelStart == fSelEnd)
			fSelEnd = NextChar(fSelEnd);
		if (fSelStart != fSelEnd)
			ReplaceSelection("", 0, B_UNDO_TYPING);
		return;
	case B_ESCAPE:
	case B_FUNCTION_KEY:
	case B_INSERT:
		BView::KeyDown(bytes, numBytes);
		return;
	default:
		break;
	}
	// Bytes from 0x20 up include the lead bytes of multi-byte characters; other control codes go
	// to BView.
	if (c == B_TAB || c == B_ENTER || c >= 0x20) {
		std::string text(bytes, (size_t)numBytes);
		if (c == B_ENTER && fAutoindent) {
			int32 start = OffsetAt(LineAt(fSelStart));
			while (start < fSelStart && (fText[start] == ' ' || fText[start] == '\t'))
				text += fText[start++];
		}
		ReplaceSelection(text.c_str(), (int32)text.size(), B_UNDO_TYPING);
		return;
	}
	BView::KeyDown(bytes, numBytes);
}

void BTextView::MessageReceived(BMessage* message)
{
	switch (message->what) {
	case B_CUT:
		Cut(be_clipboard);
		break;
	case B_COPY:
		Copy(be_clipboard);
		break;
	case B_PASTE:
		// A dropped colour is a paste too; it is not ours, so it goes on to the parents.
		if (message->WasDropped()) {
			BView::MessageReceived(message);
			break;
		}
		Paste(be_clipboard);
		break;
	case B_SELECT_ALL:
		if (fSelectable)
			SelectAll();
		break;
	case B_UNDO:
		Undo(be_clipboard);
		break;
	case B_MOUSE_WHEEL_CHANGED: {
		float delta = 0;
		BScrollBar* bar = ScrollBar(B_VERTICAL);
		if (bar != nullptr && message->FindFloat("be:wheel_delta_y", &delta) == B_OK)
			bar->SetValue(bar->Value() + delta * LineHeight(0) * 3);
		break;
	}
	default:
		BView::MessageReceived(message);
	}
}
