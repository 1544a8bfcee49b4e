// The preferences window's own codes: the category list's click and the check boxes of the
// shown panel. 158 to 161 are accepted and ignored.
#pragma once

enum {
	kPrefsCategoryClicked = 151,
	kPrefsCheckBox1 = 152,
	kPrefsCheckBox6 = 157,
	kPrefsLastCode = 161,
};
