// The about window's view: the logo from the program's resources and, below it, the coloured
// text with the name, the version, a description and the support address, rolling up one pixel
// a pulse and starting over. A click on the logo opens the maker's page in the browser.
#pragma once

#include <View.h>

class BBitmap;
class BTextView;

class MyAboutView : public BView {
public:
	explicit MyAboutView(BRect frame);
	~MyAboutView() override;

	void Draw(BRect update) override;
	void MouseDown(BPoint where) override;
	void MessageReceived(BMessage* message) override;
	void Pulse() override;

	BTextView* TextView() const { return fTextView; }
	const BBitmap* Logo() const { return fLogo; }
	int32 ScrollCount() const { return fScrollCount; }
	int32 TextHeight() const { return fTextHeight; }

private:
	BTextView* fTextView = nullptr;
	BBitmap* fLogo = nullptr;
	int32 fFirstPulse = 1;
	int32 fScrollCount = 0;
	int32 fLineCount = 0;
	int32 fTextEnd = 0;
	int32 fTextHeight = 0;
};
