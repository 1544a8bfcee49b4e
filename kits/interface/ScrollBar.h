// A scroll bar: arrows at both ends and a thumb in a track. Its value is the target view's scroll
// position along the bar's orientation.
#pragma once

#include <View.h>

#include <atomic>
#include <thread>

#define B_V_SCROLL_BAR_WIDTH 14.0f
#define B_H_SCROLL_BAR_HEIGHT 14.0f

class BScrollBar : public BView {
public:
	BScrollBar(BRect frame, const char* name, BView* target, float min, float max,
	           orientation direction);
	~BScrollBar() override;

	void AttachedToWindow() override;
	void Draw(BRect updateRect) override;
	void MouseDown(BPoint where) override;
	void MouseMoved(BPoint where, uint32 transit, const BMessage* dragMessage) override;
	void MouseUp(BPoint where) override;
	void MessageReceived(BMessage* message) override;
	void FrameResized(float width, float height) override;

	// Scrolls the target to the value; called whenever the value changes.
	virtual void ValueChanged(float newValue);

	void SetValue(float value);
	float Value() const { return fValue; }
	void SetProportion(float proportion);
	float Proportion() const { return fProportion; }
	void SetRange(float min, float max);
	void GetRange(float* min, float* max) const;
	void SetSteps(float smallStep, float largeStep);
	void GetSteps(float* smallStep, float* largeStep) const;
	void SetTarget(BView* target);
	void SetTarget(const char* targetName);
	BView* Target() const { return fTarget; }
	orientation Orientation() const { return fOrientation; }

	// Parts of the bar, in view coordinates.
	BRect ThumbFrame() const;
	BRect TrackFrame() const;

private:
	float ArrowLength() const;
	float ThumbLength() const;
	float ValueForOffset(float offset) const;
	float Along(BPoint p) const { return fOrientation == B_HORIZONTAL ? p.x : p.y; }
	// The part (1 first arrow, 2 second arrow, 4 track) under a point, 3 for the thumb.
	int32 PartAt(BPoint where) const;
	void Step(int32 part, BPoint where);
	void StopRepeating();

	BView* fTarget;
	orientation fOrientation;
	float fMin;
	float fMax;
	float fValue = 0;
	float fProportion = 0;
	float fSmallStep = 1;
	float fLargeStep = 10;
	bool fDragging = false;
	float fDragOffset = 0;  // pointer position inside the thumb when the drag began
	int32 fPressedPart = 0; // 0 none, 1 first arrow, 2 second arrow, 3 thumb, 4 track
	// Holding an arrow or the track repeats its step, from a thread of its own.
	std::thread fRepeat;
	std::atomic<bool> fRepeating{false};
};
