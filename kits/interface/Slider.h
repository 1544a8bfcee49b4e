// A slider: a bar with a thumb that picks a value in a range. While the thumb is dragged the
// modification message is sent; when the value is set (release, click or key) the invocation
// message is.
#pragma once

#include <Control.h>

#include <string>

enum thumb_style { B_BLOCK_THUMB, B_TRIANGLE_THUMB };

enum hash_mark_location {
	B_HASH_MARKS_NONE = 0,
	B_HASH_MARKS_TOP = 1,
	B_HASH_MARKS_LEFT = 1,
	B_HASH_MARKS_BOTTOM = 2,
	B_HASH_MARKS_RIGHT = 2,
	B_HASH_MARKS_BOTH = 3,
};

class BSlider : public BControl {
public:
	BSlider(BRect frame, const char* name, const char* label, BMessage* message, int32 minValue,
	        int32 maxValue, thumb_style thumbType = B_BLOCK_THUMB,
	        uint32 resizingMode = B_FOLLOW_LEFT | B_FOLLOW_TOP,
	        uint32 flags = B_NAVIGABLE | B_WILL_DRAW | B_FRAME_EVENTS);
	~BSlider() override;

	void Draw(BRect updateRect) override;
	void MouseDown(BPoint where) override;
	void MouseMoved(BPoint where, uint32 transit, const BMessage* dragMessage) override;
	void MouseUp(BPoint where) override;
	void KeyDown(const char* bytes, int32 numBytes) override;
	void FrameResized(float width, float height) override;
	void GetPreferredSize(float* width, float* height) override;
	void SetValue(int32 value) override;

	// The text drawn at the top right; none by default.
	virtual const char* UpdateText() const;

	virtual void SetModificationMessage(BMessage* message);
	BMessage* ModificationMessage() const { return fModificationMessage; }

	virtual void SetLimitLabels(const char* minLabel, const char* maxLabel);
	const char* MinLimitLabel() const { return fMinLabel.c_str(); }
	const char* MaxLimitLabel() const { return fMaxLabel.c_str(); }
	void SetLimits(int32 minimum, int32 maximum);
	void GetLimits(int32* minimum, int32* maximum) const;

	// The value at a point along the bar, and the thumb's position as a fraction 0 ... 1.
	virtual int32 ValueForPoint(BPoint where) const;
	float Position() const;
	void SetPosition(float position);

	virtual void SetHashMarks(hash_mark_location where);
	hash_mark_location HashMarks() const { return fHashMarks; }
	virtual void SetHashMarkCount(int32 count);
	int32 HashMarkCount() const { return fHashMarkCount; }
	virtual void SetStyle(thumb_style style);
	thumb_style Style() const { return fStyle; }
	virtual void SetBarColor(rgb_color color);
	rgb_color BarColor() const { return fBarColor; }
	// Fills the bar left of the thumb with color (its alpha is ignored, as the classic look does).
	virtual void UseFillColor(bool useFill, const rgb_color* color = nullptr);
	bool FillColor(rgb_color* color) const;
	virtual void SetBarThickness(float thickness);
	float BarThickness() const { return fBarThickness; }
	void SetKeyIncrementValue(int32 increment) { fKeyIncrement = increment; }
	int32 KeyIncrementValue() const { return fKeyIncrement; }

	// The bar and the thumb, in view coordinates.
	BRect BarFrame() const;
	BRect ThumbFrame() const;

private:
	float TextLineHeight() const;
	void SetValueFromUser(int32 value, bool invoke);

	BMessage* fModificationMessage = nullptr;
	std::string fMinLabel;
	std::string fMaxLabel;
	int32 fMin;
	int32 fMax;
	thumb_style fStyle;
	hash_mark_location fHashMarks = B_HASH_MARKS_NONE;
	int32 fHashMarkCount = 0;
	rgb_color fBarColor = {152, 152, 152, 255};
	rgb_color fFillColor = {50, 150, 255, 255};
	bool fUseFill = false;
	float fBarThickness = 6;
	int32 fKeyIncrement = 1;
	int32 fValueAtPress = 0;
};
