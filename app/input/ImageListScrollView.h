// The frame around the image list: beside the horizontal scroll bar a status strip with the item
// count and the folder reader's indicator, and in the corner between the bars the toggle that
// reverses the list.
#pragma once

#include <ScrollView.h>

class BBitmap;

class ImageListScrollView : public BScrollView {
public:
	// imageBox is the frame of the image box in the main view; the toggle square is placed
	// from its right and bottom.
	ImageListScrollView(const char* name, BView* target, BRect imageBox);
	~ImageListScrollView() override;

	void Draw(BRect update) override;
	void MouseDown(BPoint where) override;
	void Pulse() override;

	BRect StatusStrip() const { return fStatusStrip; }
	BRect TextRect() const { return fTextRect; }
	BRect IndicatorBox() const { return fIndicatorBox; }
	BRect ToggleSquare() const { return fToggleSquare; }
	bool DirectionFlag() const { return fDirectionFlag; }
	// Points the arrow up again and redraws it (call with the window locked).
	void ResetDirection();

	// "no items", "1 item" or "%ld items".
	static void CountText(int32 count, char* text, size_t size);

private:
	void DrawStatusStrip(BRect update);
	void DrawToggle();

	BBitmap* fBarberPole = nullptr;
	BRect fStatusStrip;
	BRect fTextRect;
	BRect fIndicatorBox;
	BRect fToggleSquare;
	int32 fLastCount = -1;
	bool fDirectionFlag = false;
};
