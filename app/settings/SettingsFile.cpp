/*
 * Maps the settings record and the view's settings to attributes of one file. EverySetting holds
 * the single list of settings; Load runs it with a Reader that fills the variables, Save with a
 * Writer that stores them, so both directions agree on names and types. Save builds a temporary
 * file in the target's folder and renames it into place, and Load first clears away temporaries of
 * ended processes. Without a path argument both use Path(), which is empty when the user settings
 * folder cannot be found; Load then returns false and Save returns B_BAD_VALUE.
 */
#include "SettingsFile.h"

#include "PrefsStorage.h"
#include "TemporaryFiles.h"

#include <File.h>
#include <FindDirectory.h>
#include <Node.h>
#include <Path.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

static const char* const kTemporaryStem = "config";
// Reading buffers are one byte larger, for the NUL. Writer::Folder shortens to the same limit, so
// changing it affects both directions.
static const size_t kLongestText = 255; // characters of a text setting that are read back

ViewSettings::ViewSettings()
{
	for (rgb_color* color : {&DragBoxColor, &ConversionStatusColor, &FilterBoxColor,
	                         &FileOptionsBoxColor, &MainBackgroundViewColor}) {
		*color = make_color(216, 216, 216, 255);
	}
}

ViewSettings::~ViewSettings()
{
	// Whatever is stored in this pointer must come from malloc or a relative of it; null is fine.
	free(OutputDirectoryPath);
}

std::string SettingsFile::Folder()
{
	BPath path;
	if (find_directory(B_USER_SETTINGS_DIRECTORY, &path) != B_OK || path.Path() == nullptr)
		return std::string();
	return std::string(path.Path()) + "/Quernix";
}

std::string SettingsFile::Path()
{
	std::string folder = Folder();
	// An empty folder is passed on as an empty path, which would otherwise become "/config" in the
	// root.
	return folder.empty() ? folder : folder + "/config";
}

void SettingsFile::CreateFolders()
{
	BPath settings;
	if (find_directory(B_USER_SETTINGS_DIRECTORY, &settings, true) != B_OK)
		return;
	std::string folder = Folder();
	// The parent comes first, since mkdir makes one level at a time. It fails for a folder that
	// exists already, and that result is ignored.
	mkdir(folder.c_str(), 0755);
	mkdir((folder + "/filters").c_str(), 0755);
}

namespace {

// Reads each setting that the file has into the record; a missing one keeps its value.
struct Reader {
	const BNode& node;

	// The text of an attribute, at most kLongestText characters; false when it is missing or
	// empty.
	bool Text(const char* name, char text[kLongestText + 1]) const
	{
		ssize_t read = node.ReadAttr(name, B_STRING_TYPE, 0, text, kLongestText + 1);
		if (read <= 0)
			return false;
		// Ends the text even if the attribute has no NUL of its own. A 300-byte attribute fills
		// all 256 bytes, and the last, at index 255, becomes the NUL.
		text[std::min<ssize_t>(read, kLongestText)] = '\0';
		return true;
	}
	void Color(const char* name, rgb_color& color) const
	{
		uint8 bytes[4];
		// Fewer than four bytes leave the colour as it was. The byte order must match
		// Writer::Color.
		if (node.ReadAttr(name, B_RGB_COLOR_TYPE, 0, bytes, 4) == 4)
			color = make_color(bytes[0], bytes[1], bytes[2], bytes[3]);
	}
	void Float(const char* name, float& value) const
	{
		char text[kLongestText + 1];
		if (Text(name, text))
			value = (float)strtod(text, nullptr);
	}
	void Integer(const char* name, long& value) const
	{
		char text[kLongestText + 1];
		if (Text(name, text))
			value = strtol(text, nullptr, 10);
	}
	void Integer(const char* name, int32& value) const
	{
		// Starting from the present value means that a missing attribute puts the same number
		// back.
		long number = value;
		Integer(name, number);
		value = (int32)number;
	}
	// A type code, stored as a signed number.
	void Integer(const char* name, uint32& value) const
	{
		// Codes from 0x80000000 up pass through int32 here and in Writer: 0xFFFFFFFF is stored as
		// "-1" and read back as 0xFFFFFFFF.
		long number = (int32)value;
		Integer(name, number);
		value = (uint32)number;
	}
	void Option(const char* name, bool& value) const
	{
		long number = value ? 1 : 0;
		Integer(name, number);
		value = number != 0;
	}
	void String(const char* name, char*& value) const
	{
		char text[kLongestText + 1];
		if (Text(name, text))
			strNEWcpy(&value, text);
	}
	void Folder(const char* name, PanelFolders& folders, PanelFolders::Kind kind) const
	{
		char text[kLongestText + 1];
		if (Text(name, text))
			folders.Set(kind, text);
	}
};

// Writes every setting; ok turns false when one could not be written.
struct Writer {
	BNode& node;
	// Stays false after the first failure while the later settings are still tried; Save looks at
	// it once, at the end.
	bool ok = true;

	void String(const char* name, const char* text)
	{
		if (text == nullptr)
			text = "";
		// Counting the NUL keeps an empty text one byte long. With zero bytes Reader::Text would
		// take it for missing, and a setting that was cleared would not be read back as empty.
		size_t length = strlen(text) + 1;
		if (node.WriteAttr(name, B_STRING_TYPE, 0, text, length) != (ssize_t)length)
			ok = false;
	}
	void Color(const char* name, rgb_color color)
	{
		uint8 bytes[4] = {color.red, color.green, color.blue, color.alpha};
		if (node.WriteAttr(name, B_RGB_COLOR_TYPE, 0, bytes, 4) != 4)
			ok = false;
	}
	void Float(const char* name, float value)
	{
		// Holds the largest float: 39 digits, a sign, the point, 6 decimals and the NUL make 48
		// bytes.
		char text[64];
		snprintf(text, sizeof(text), "%f", value);
		String(name, text);
	}
	void Integer(const char* name, long value)
	{
		char text[32];
		snprintf(text, sizeof(text), "%ld", value);
		String(name, text);
	}
	void Integer(const char* name, int32 value) { Integer(name, (long)value); }
	void Integer(const char* name, uint32 value) { Integer(name, (long)(int32)value); }
	void Option(const char* name, bool value) { Integer(name, value ? 1L : 0L); }
	// A folder too long to be read back whole is kept as its longest parent that fits, never
	// cut inside a name, where it could name another folder.
	void Folder(const char* name, const PanelFolders& folders, PanelFolders::Kind kind)
	{
		std::string folder = folders.Get(kind);
		// A 300-character path with its last slash at index 270 becomes 270 characters, still too
		// long, so it is cut again at the slash before. With no slash, or one only at the start,
		// the result is empty.
		while (folder.size() > kLongestText) {
			size_t slash = folder.rfind('/');
			folder.erase(slash == std::string::npos ? 0 : slash);
		}
		String(name, folder.c_str());
	}
};

// Every setting of the file, by its attribute name, in the file's order; the same list reads
// and writes.
template <typename Visitor, typename Prefs, typename View>
void EverySetting(Visitor& v, Prefs& prefs, View& view)
{
	// The quoted names are the keys in files already saved: Load would not find a renamed one, and
	// its setting would keep the value it had. The variable's type picks the overload, so
	// OutputGraphicType goes through the uint32 one.
	v.Color("DragBoxColor", view.DragBoxColor);
	v.Color("ConversionStatusColor", view.ConversionStatusColor);
	v.Color("FilterBoxColor", view.FilterBoxColor);
	v.Color("FileOptionsBoxColor", view.FileOptionsBoxColor);
	v.Color("MainBackgroundViewColor", view.MainBackgroundViewColor);
	v.Float("WindowTopLeftPointX", prefs.MainWindowTopLeft.x);
	v.Float("WindowTopLeftPointY", prefs.MainWindowTopLeft.y);
	v.Float("PrefsWindowTopLeftPointX", prefs.PrefsWindowTopLeft.x);
	v.Float("PrefsWindowTopLeftPointY", prefs.PrefsWindowTopLeft.y);
	v.Float("FeedbackWindowTopLeftPointX", prefs.FeedbackWindowTopLeft.x);
	v.Float("FeedbackWindowTopLeftPointY", prefs.FeedbackWindowTopLeft.y);
	v.Integer("LastPrefsPanel", prefs.LastPrefsPanel);
	v.Option("FilterNonImages", prefs.FilterNonImages.value);
	v.Option("OverWriteFiles", prefs.OverWriteFiles.value);
	v.Option("MaintainDirStructure", prefs.MaintainDirStructure.value);
	v.Option("GenerateFileIcon", prefs.GenerateFileIcon.value);
	v.Option("SaveInOriginalFolder", prefs.SaveInOriginalFolder.value);
	v.Option("ChangeBaseName", prefs.ChangeBaseName.value);
	v.Option("ChangeExtentionName", prefs.ChangeExtentionName.value);
	v.Integer("OutputGraphicType", view.OutputGraphicType);
	v.String("ChangeBaseNameText", prefs.ChangeBaseNameText.text);
	v.String("ChangeExtentionNameText", prefs.ChangeExtentionNameText.text);
	v.String("OutputDirectoryPath", view.OutputDirectoryPath);
	v.Option("SaveWinPosition", prefs.SaveWinPosition.value);
	v.Option("ResizeImageViewer", prefs.ResizeImageViewer.value);
	v.Option("SnapToScreenEdge", prefs.SnapToScreenEdge.value);
	v.Option("ShowThumbnailSelected", prefs.ShowThumbnailSelected.value);
	v.Option("DeleteImageList", prefs.DeleteImageList.value);
	v.String("SupportMailAddress", prefs.SupportMailAddress);
	v.String("MakerWebPage", prefs.MakerWebPage);
	v.Folder("LastOpenFolder", prefs.Folders, PanelFolders::kOpenFolder);
	v.Folder("LastSaveFolder", prefs.Folders, PanelFolders::kSaveFolder);
}

} // namespace

bool SettingsFile::Load(PrefsStorage* prefs, ViewSettings* view, const char* path)
{
	// A path without a slash gives an empty folder below: rfind returns npos, npos + 1 wraps to 0,
	// and RemoveLeftovers returns at once.
	std::string file = path != nullptr ? std::string(path) : Path();
	// What a save cut short left beside it.
	TemporaryFiles::RemoveLeftovers(file.substr(0, file.rfind('/') + 1), kTemporaryStem);
	BFile node(file.c_str(), B_READ_ONLY);
	if (node.InitCheck() != B_OK)
		return false;
	Reader reader{node};
	EverySetting(reader, *prefs, *view);
	return true;
}

status_t SettingsFile::Save(const PrefsStorage& prefs, const ViewSettings& view, const char* path)
{
	std::string file = path != nullptr ? std::string(path) : Path();
	size_t slash = file.rfind('/');
	if (file.empty() || slash == std::string::npos)
		return B_BAD_VALUE;
	std::string folder = file.substr(0, slash + 1);
	struct stat st;
	if (stat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
		return B_ENTRY_NOT_FOUND;

	// The new file is complete, attributes and all, before it takes the old one's name.
	std::string temporary = TemporaryFiles::Template(folder, kTemporaryStem);
	// mkstemp replaces the X's in place, so temporary holds the real name from here on. Lying in
	// the target's folder, the file can be renamed without crossing file systems.
	int fd = mkstemp(temporary.data());
	if (fd < 0)
		return B_ERROR;
	// mkstemp creates the file readable by its owner alone; this lets others read it too.
	fchmod(fd, 0644);
	status_t status = B_OK;
	{
		// Attributes go through a second opening of the file, by name; the inner block closes it
		// before the flush and the rename.
		BNode node(temporary.c_str());
		Writer w{node};
		if (node.InitCheck() != B_OK)
			status = node.InitCheck();
		else
			EverySetting(w, prefs, view);
		if (status == B_OK && !w.ok)
			status = B_IO_ERROR;
	}
	// The flush comes before the rename, so that the old file is not replaced until the system has
	// accepted the new one.
	if (status == B_OK && fsync(fd) != 0)
		status = B_IO_ERROR;
	close(fd);
	if (status == B_OK && rename(temporary.c_str(), file.c_str()) != 0)
		status = B_ERROR;
	if (status != B_OK)
		unlink(temporary.c_str());
	return status;
}
