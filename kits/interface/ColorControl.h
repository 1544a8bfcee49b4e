// A colour picker: ramps of grey, red, green and blue laid out in cells, with a text field for
// each channel. The value is the colour, packed as red << 24 | green << 16 | blue << 8 | alpha.
#pragma once

#include <Control.h>

class BTextControl;

enum color_control_layout {
	B_CELLS_4x64 = 4,
	B_CELLS_8x32 = 8,
	B_CELLS_16x16 = 16,
	B_CELLS_32x8 = 32,
	B_CELLS_64x4 = 64,
};

class BColorControl : public BControl {
public:
	BColorControl(BPoint leftTop, color_control_layout layout, float cellSize, const char* name,
	              BMessage* message = nullptr, bool useOffscreen = false);
	~BColorControl() override;

	void AttachedToWindow() override;
	void Draw(BRect updateRect) override;
	void MouseDown(BPoint where) override;
	void MouseMoved(BPoint where, uint32 transit, const BMessage* dragMessage) override;
	void MouseUp(BPoint where) override;
	void KeyDown(const char* bytes, int32 numBytes) override;
	void MessageReceived(BMessage* message) override;
	void GetPreferredSize(float* width, float* height) override;
	void SetValue(int32 value) override;
	void SetEnabled(bool enabled) override;

	void SetValue(rgb_color color);
	rgb_color ValueAsColor() const;

	virtual void SetCellSize(float size);
	float CellSize() const { return fCellSize; }
	virtual void SetLayout(color_control_layout layout);
	color_control_layout Layout() const { return fLayout; }

	// The area of the ramps, in view coordinates.
	BRect RampFrame() const;

private:
	void LayOut();
	void UpdateFields();
	// Channel (0 grey, 1 red, 2 green, 3 blue) and level under a point of the ramps; false
	// outside them.
	bool ChannelAt(BPoint where, int32* channel, uint8* level) const;
	void SetFromPoint(BPoint where);

	color_control_layout fLayout;
	float fCellSize;
	BTextControl* fField[3] = {nullptr, nullptr, nullptr};
	int32 fTrackChannel = -1;
};
