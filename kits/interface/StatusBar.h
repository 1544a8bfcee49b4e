// A progress bar with a line of text above it: label and text at the left, trailing text and
// trailing label at the right.
#pragma once

#include <View.h>

#include <string>

// Posted to it, B_UPDATE_STATUS_BAR ("delta", "text", "trailing_text") and B_RESET_STATUS_BAR
// ("label", "trailing_label") do what Update and Reset do.
class BStatusBar : public BView {
public:
	BStatusBar(BRect frame, const char* name, const char* label = nullptr,
	           const char* trailingLabel = nullptr);
	~BStatusBar() override;

	void AttachedToWindow() override;
	void Draw(BRect updateRect) override;
	void MessageReceived(BMessage* message) override;
	void GetPreferredSize(float* width, float* height) override;

	virtual void SetBarColor(rgb_color color);
	rgb_color BarColor() const { return fBarColor; }
	virtual void SetBarHeight(float height);
	float BarHeight() const { return fBarHeight; }

	virtual void SetText(const char* text);
	virtual void SetTrailingText(const char* text);
	const char* Text() const { return fText.c_str(); }
	const char* TrailingText() const { return fTrailingText.c_str(); }
	const char* Label() const { return fLabel.c_str(); }
	const char* TrailingLabel() const { return fTrailingLabel.c_str(); }

	virtual void SetMaxValue(float max);
	float MaxValue() const { return fMax; }
	float CurrentValue() const { return fCurrent; }

	// Moves the bar by delta (kept within 0 ... MaxValue) and replaces the texts that are given.
	virtual void Update(float delta, const char* text = nullptr,
	                    const char* trailingText = nullptr);
	// Empties the bar and the texts; new labels when given.
	virtual void Reset(const char* label = nullptr, const char* trailingLabel = nullptr);
	virtual void SetTo(float value, const char* text = nullptr, const char* trailingText = nullptr);

private:
	float TextLineHeight() const;
	BRect BarFrame() const;

	std::string fLabel;
	std::string fTrailingLabel;
	std::string fText;
	std::string fTrailingText;
	float fMax = 100;
	float fCurrent = 0;
	float fBarHeight = 16;
	rgb_color fBarColor = {50, 150, 255, 255};
};
