// An entry of a list view (BListItem) and the entry that shows a line of text (BStringItem). The
// list view owns the item's place; the item keeps its own height, selection and outline state.
#pragma once

#include <Rect.h>
#include <SupportDefs.h>

#include <string>

class BFont;
class BView;

class BListItem {
public:
	explicit BListItem(uint32 outlineLevel = 0, bool expanded = true);
	virtual ~BListItem();

	// Draws the item into owner within frame; complete asks for the background too.
	virtual void DrawItem(BView* owner, BRect frame, bool complete = false) = 0;
	// Called when the item is added to a list or the list's font changes.
	virtual void Update(BView* owner, const BFont* font);

	float Height() const { return fHeight; }
	float Width() const { return fWidth; }
	void SetHeight(float height) { fHeight = height; }
	void SetWidth(float width) { fWidth = width; }

	bool IsSelected() const { return fSelected; }
	void Select() { fSelected = true; }
	void Deselect() { fSelected = false; }
	void SetEnabled(bool enabled) { fEnabled = enabled; }
	bool IsEnabled() const { return fEnabled; }

	bool IsExpanded() const { return fExpanded; }
	void SetExpanded(bool expanded) { fExpanded = expanded; }
	uint32 OutlineLevel() const { return fLevel; }
	void SetOutlineLevel(uint32 level) { fLevel = level; }

private:
	float fHeight = 16;
	float fWidth = 0;
	uint32 fLevel;
	bool fExpanded;
	bool fSelected = false;
	bool fEnabled = true;
};

class BStringItem : public BListItem {
public:
	explicit BStringItem(const char* text, uint32 outlineLevel = 0, bool expanded = true);
	~BStringItem() override;

	void DrawItem(BView* owner, BRect frame, bool complete = false) override;
	void Update(BView* owner, const BFont* font) override;

	virtual void SetText(const char* text);
	const char* Text() const { return fText.c_str(); }
	float BaselineOffset() const { return fBaselineOffset; }

private:
	std::string fText;
	float fBaselineOffset = 12;
};
