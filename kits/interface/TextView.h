// A view of text that can be edited and selected: word wrap, alignment, styled runs (a font and a
// colour for each run of bytes), a caret that blinks on pulses, cut, copy and paste through the
// clipboard, one level of undo. Offsets are byte offsets into the UTF-8 text.
#pragma once

#include <Font.h>
#include <View.h>

#include <string>
#include <vector>

class BClipboard;

struct text_run {
	int32 offset;
	BFont font;
	rgb_color color;
};

// Runs of a text, each from its offset up to the next run's; count entries follow.
struct text_run_array {
	int32 count;
	text_run runs[1];
};

enum undo_state {
	B_UNDO_UNAVAILABLE,
	B_UNDO_TYPING,
	B_UNDO_CUT,
	B_UNDO_PASTE,
	B_UNDO_CLEAR,
	B_UNDO_DROP,
};

class BTextView : public BView {
public:
	BTextView(BRect frame, const char* name, BRect textRect, uint32 resizingMode,
	          uint32 flags = B_WILL_DRAW | B_NAVIGABLE);
	BTextView(BRect frame, const char* name, BRect textRect, const BFont* initialFont,
	          const rgb_color* initialColor, uint32 resizingMode, uint32 flags);
	~BTextView() override;

	void AttachedToWindow() override;
	void Draw(BRect updateRect) override;
	void MouseDown(BPoint where) override;
	void MouseUp(BPoint where) override;
	void MouseMoved(BPoint where, uint32 transit, const BMessage* dragMessage) override;
	void KeyDown(const char* bytes, int32 numBytes) override;
	void Pulse() override;
	void FrameResized(float width, float height) override;
	void MakeFocus(bool focus = true) override;
	void WindowActivated(bool active) override;
	void MessageReceived(BMessage* message) override;
	void ScrollTo(BPoint where) override;
	using BView::ScrollTo;
	void GetPreferredSize(float* width, float* height) override;

	// The text.
	void SetText(const char* text, const text_run_array* runs = nullptr);
	void SetText(const char* text, int32 length, const text_run_array* runs = nullptr);
	// At the start of the selection, which moves past the inserted text.
	void Insert(const char* text, const text_run_array* runs = nullptr);
	void Insert(const char* text, int32 length, const text_run_array* runs = nullptr);
	void Insert(int32 offset, const char* text, int32 length, const text_run_array* runs = nullptr);
	void Delete();
	void Delete(int32 startOffset, int32 endOffset);
	const char* Text() const { return fText.c_str(); }
	int32 TextLength() const { return (int32)fText.size(); }
	void GetText(int32 offset, int32 length, char* buffer) const;
	char ByteAt(int32 offset) const;

	// Lines and positions. Lines count from 0; a text ending in a newline has an empty last line.
	int32 CountLines() const { return (int32)fLines.size(); }
	int32 CurrentLine() const { return LineAt(fSelStart); }
	void GoToLine(int32 lineNumber);
	int32 LineAt(int32 offset) const;
	int32 LineAt(BPoint point) const;
	// The top left of the character at offset, in view coordinates, and its line's height.
	BPoint PointAt(int32 offset, float* height = nullptr) const;
	int32 OffsetAt(BPoint point) const;
	// The offset where a line starts; TextLength() past the last line.
	int32 OffsetAt(int32 line) const;
	void FindWord(int32 offset, int32* fromOffset, int32* toOffset);
	float LineWidth(int32 lineNumber = 0) const;
	float LineHeight(int32 lineNumber = 0) const;
	// Height of the lines startLine ... endLine, both included (clamped to the text).
	float TextHeight(int32 startLine, int32 endLine) const;

	// Selection and editing commands.
	virtual void Select(int32 startOffset, int32 endOffset);
	void SelectAll();
	void GetSelection(int32* start, int32* end) const;
	virtual void Cut(BClipboard* clipboard);
	virtual void Copy(BClipboard* clipboard);
	virtual void Paste(BClipboard* clipboard);
	void Clear();
	virtual bool AcceptsPaste(BClipboard* clipboard);
	virtual void Undo(BClipboard* clipboard);
	undo_state UndoState(bool* isRedo) const;

	// Styles.
	void SetFontAndColor(const BFont* font, uint32 mode = B_FONT_ALL,
	                     const rgb_color* color = nullptr);
	void SetFontAndColor(int32 startOffset, int32 endOffset, const BFont* font,
	                     uint32 mode = B_FONT_ALL, const rgb_color* color = nullptr);
	void GetFontAndColor(int32 offset, BFont* font, rgb_color* color = nullptr) const;
	void GetFontAndColor(BFont* font, uint32* sameProperties, rgb_color* color = nullptr,
	                     bool* sameColor = nullptr) const;
	// A new array (free with FreeRunArray) of the runs between the offsets.
	text_run_array* RunArray(int32 startOffset, int32 endOffset, int32* length = nullptr) const;
	void SetRunArray(int32 startOffset, int32 endOffset, const text_run_array* runs);
	static text_run_array* AllocRunArray(int32 entryCount, int32* outSize = nullptr);
	static void FreeRunArray(text_run_array* array);

	// Scrolling.
	void ScrollToOffset(int32 offset);
	void ScrollToSelection();

	// Options.
	void SetTextRect(BRect rect);
	BRect TextRect() const { return fTextRect; }
	void SetStylable(bool stylable) { fStylable = stylable; }
	bool IsStylable() const { return fStylable; }
	void SetTabWidth(float width);
	float TabWidth() const { return fTabWidth; }
	void MakeSelectable(bool selectable = true);
	bool IsSelectable() const { return fSelectable; }
	void MakeEditable(bool editable = true);
	bool IsEditable() const { return fEditable; }
	void SetWordWrap(bool wrap);
	bool DoesWordWrap() const { return fWordWrap; }
	// Texts longer than max are cut; typing and pasting stop there.
	void SetMaxBytes(int32 max);
	int32 MaxBytes() const { return fMaxBytes; }
	void DisallowChar(uint32 character);
	void AllowChar(uint32 character);
	void SetAlignment(alignment flag);
	alignment Alignment() const { return fAlignment; }
	void SetAutoindent(bool state) { fAutoindent = state; }
	bool DoesAutoindent() const { return fAutoindent; }
	void SetDoesUndo(bool undo);
	bool DoesUndo() const { return fDoesUndo; }
	void HideTyping(bool enabled) { fHideTyping = enabled; }
	bool IsTypingHidden() const { return fHideTyping; }

protected:
	// Every change of the text goes through these two.
	virtual void InsertText(const char* text, int32 length, int32 offset,
	                        const text_run_array* runs);
	virtual void DeleteText(int32 fromOffset, int32 toOffset);

	// A user edit: replaces the selection with text (respecting the maximum and the
	// disallowed characters) and reports it.
	void ReplaceSelection(const char* text, int32 length, undo_state kind);

private:
	struct StyleRun {
		int32 offset;
		BFont font;
		rgb_color color;
	};
	struct Line {
		int32 offset;
		float top; // relative to the text rect
		float height;
		float ascent;
		float width;
	};

	void Init(const BFont* font, const rgb_color* color);
	void Relayout();
	int32 RunIndexAt(int32 offset) const;
	void SplitRunAt(int32 offset);
	float CharWidth(int32 offset, float x) const;
	float WidthBetween(int32 from, int32 to, float startX) const;
	float AlignOffset(int32 line) const;
	int32 LineEnd(int32 line) const; // the offset after the line's last visible character
	int32 NextChar(int32 offset) const;
	int32 PreviousChar(int32 offset) const;
	void InvalidateCaret();
	void UpdateScrollBars();
	void SaveUndo(undo_state kind);
	void MoveCaret(int32 offset, bool extend);
	int32 ClampToChar(int32 offset) const;

	std::string fText;
	std::vector<StyleRun> fRuns;
	std::vector<Line> fLines;
	BRect fTextRect;
	int32 fSelStart = 0;
	int32 fSelEnd = 0;
	int32 fAnchor = 0;  // the fixed end while the selection is extended
	float fCaretX = -1; // the column kept while moving up and down
	bool fCaretVisible = false;
	bool fStylable = false;
	bool fSelectable = true;
	bool fEditable = true;
	bool fWordWrap = true;
	bool fAutoindent = false;
	bool fDoesUndo = false;
	bool fHideTyping = false;
	bool fTracking = false;
	int32 fMaxBytes = INT32_MAX;
	float fTabWidth = 28;
	alignment fAlignment = B_ALIGN_LEFT;
	std::vector<uint32> fDisallowed;

	std::string fUndoText;
	std::vector<StyleRun> fUndoRuns;
	int32 fUndoSelStart = 0;
	int32 fUndoSelEnd = 0;
	undo_state fUndoState = B_UNDO_UNAVAILABLE;
};
