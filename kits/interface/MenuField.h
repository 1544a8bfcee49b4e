// A label and a pop-up menu side by side: the label left of the divider (drawn in the view's
// high colour), right of it a button that shows the marked item's label and opens the menu.
#pragma once

#include <Menu.h>

#include <atomic>
#include <string>
#include <thread>

class BMenuItem;

class BMenuField : public BView {
public:
	BMenuField(BRect frame, const char* name, const char* label, BMenu* menu,
	           uint32 resizingMode = B_FOLLOW_LEFT | B_FOLLOW_TOP,
	           uint32 flags = B_WILL_DRAW | B_NAVIGABLE);
	~BMenuField() override;

	void AttachedToWindow() override;
	void Draw(BRect updateRect) override;
	void MouseDown(BPoint where) override;
	void MouseUp(BPoint where) override;
	void KeyDown(const char* bytes, int32 numBytes) override;
	void MakeFocus(bool focus = true) override;
	void GetPreferredSize(float* width, float* height) override;

	BMenu* Menu() const { return fMenu; }
	// The item standing for the menu; its label is what the field shows.
	BMenuItem* MenuItem() const { return fMenuItem; }

	virtual void SetLabel(const char* label);
	const char* Label() const { return fLabel.c_str(); }
	virtual void SetEnabled(bool enabled);
	bool IsEnabled() const { return fEnabled; }
	virtual void SetDivider(float position);
	float Divider() const { return fDivider; }
	virtual void SetAlignment(alignment label);
	alignment Alignment() const { return fAlign; }

	// The pop-up button, in view coordinates.
	BRect MenuFrame() const;

private:
	void ShowMenu();

	std::string fLabel;
	BMenu* fMenu;
	BMenuItem* fMenuItem;
	float fDivider = 0;
	alignment fAlign = B_ALIGN_LEFT;
	bool fEnabled = true;
	std::thread fTrackThread;
	std::atomic<bool> fTracking{false};
};
