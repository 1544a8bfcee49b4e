#include "SettingsFile.h"

#include "PrefsStorage.h"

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

ViewSettings::ViewSettings()
{
	for (rgb_color* color : {&DragBoxColor, &ConversionStatusColor, &FilterBoxColor,
	                         &FileOptionsBoxColor, &MainBackgroundViewColor}) {
		*color = make_color(216, 216, 216, 255);
	}
}

ViewSettings::~ViewSettings()
{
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
	return folder.empty() ? folder : folder + "/config";
}

void SettingsFile::CreateFolders()
{
	BPath settings;
	if (find_directory(B_USER_SETTINGS_DIRECTORY, &settings, true) != B_OK)
		return;
	std::string folder = Folder();
	mkdir(folder.c_str(), 0755);
	mkdir((folder + "/filters").c_str(), 0755);
}

namespace {

struct Reader {
	const BNode& node;

	// The text of an attribute, at most 255 characters; false when it is missing or empty.
	bool Text(const char* name, char text[256]) const
	{
		ssize_t read = node.ReadAttr(name, B_STRING_TYPE, 0, text, 256);
		if (read <= 0)
			return false;
		text[std::min<ssize_t>(read, 255)] = '\0';
		return true;
	}
	void Color(const char* name, rgb_color* color) const
	{
		uint8 bytes[4];
		if (node.ReadAttr(name, B_RGB_COLOR_TYPE, 0, bytes, 4) == 4)
			*color = make_color(bytes[0], bytes[1], bytes[2], bytes[3]);
	}
	void Float(const char* name, float* value) const
	{
		char text[256];
		if (Text(name, text))
			*value = (float)strtod(text, nullptr);
	}
	void Integer(const char* name, long* value) const
	{
		char text[256];
		if (Text(name, text))
			*value = strtol(text, nullptr, 10);
	}
	void Option(const char* name, bool* value) const
	{
		long number = *value ? 1 : 0;
		Integer(name, &number);
		*value = number != 0;
	}
	void String(const char* name, char** value) const
	{
		char text[256];
		if (Text(name, text))
			strNEWcpy(value, text);
	}
};

struct Writer {
	BNode& node;
	bool ok = true;

	void Text(const char* name, const char* text)
	{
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
		char text[64];
		snprintf(text, sizeof(text), "%f", value);
		Text(name, text);
	}
	void Integer(const char* name, long value)
	{
		char text[32];
		snprintf(text, sizeof(text), "%ld", value);
		Text(name, text);
	}
	void Option(const char* name, bool value) { Integer(name, value ? 1 : 0); }
};

} // namespace

bool SettingsFile::Load(PrefsStorage* prefs, ViewSettings* view, const char* path)
{
	std::string file = path != nullptr ? std::string(path) : Path();
	BFile node(file.c_str(), B_READ_ONLY);
	if (node.InitCheck() != B_OK)
		return false;
	Reader r{node};
	r.Color("DragBoxColor", &view->DragBoxColor);
	r.Color("ConversionStatusColor", &view->ConversionStatusColor);
	r.Color("FilterBoxColor", &view->FilterBoxColor);
	r.Color("FileOptionsBoxColor", &view->FileOptionsBoxColor);
	r.Color("MainBackgroundViewColor", &view->MainBackgroundViewColor);
	r.Float("WindowTopLeftPointX", &prefs->MainWindowTopLeft.x);
	r.Float("WindowTopLeftPointY", &prefs->MainWindowTopLeft.y);
	r.Float("PrefsWindowTopLeftPointX", &prefs->PrefsWindowTopLeft.x);
	r.Float("PrefsWindowTopLeftPointY", &prefs->PrefsWindowTopLeft.y);
	r.Float("FeedbackWindowTopLeftPointX", &prefs->FeedbackWindowTopLeft.x);
	r.Float("FeedbackWindowTopLeftPointY", &prefs->FeedbackWindowTopLeft.y);
	long number = prefs->LastPrefsPanel;
	r.Integer("LastPrefsPanel", &number);
	prefs->LastPrefsPanel = (int32)number;
	r.Option("FilterNonImages", &prefs->FilterNonImages.value);
	r.Option("OverWriteFiles", &prefs->OverWriteFiles.value);
	r.Option("MaintainDirStructure", &prefs->MaintainDirStructure.value);
	r.Option("GenerateFileIcon", &prefs->GenerateFileIcon.value);
	r.Option("SaveInOriginalFolder", &prefs->SaveInOriginalFolder.value);
	r.Option("ChangeBaseName", &prefs->ChangeBaseName.value);
	r.Option("ChangeExtentionName", &prefs->ChangeExtentionName.value);
	number = (int32)view->OutputGraphicType;
	r.Integer("OutputGraphicType", &number);
	view->OutputGraphicType = (uint32)number;
	r.String("ChangeBaseNameText", &prefs->ChangeBaseNameText.text);
	r.String("ChangeExtentionNameText", &prefs->ChangeExtentionNameText.text);
	r.String("OutputDirectoryPath", &view->OutputDirectoryPath);
	r.Option("SaveWinPosition", &prefs->SaveWinPosition.value);
	r.Option("ResizeImageViewer", &prefs->ResizeImageViewer.value);
	r.Option("SnapToScreenEdge", &prefs->SnapToScreenEdge.value);
	r.Option("ShowThumbnailSelected", &prefs->ShowThumbnailSelected.value);
	r.Option("DeleteImageList", &prefs->DeleteImageList.value);
	return true;
}

static void WriteAll(Writer& w, const PrefsStorage& prefs, const ViewSettings& view)
{
	w.Color("DragBoxColor", view.DragBoxColor);
	w.Color("ConversionStatusColor", view.ConversionStatusColor);
	w.Color("FilterBoxColor", view.FilterBoxColor);
	w.Color("FileOptionsBoxColor", view.FileOptionsBoxColor);
	w.Color("MainBackgroundViewColor", view.MainBackgroundViewColor);
	w.Float("WindowTopLeftPointX", prefs.MainWindowTopLeft.x);
	w.Float("WindowTopLeftPointY", prefs.MainWindowTopLeft.y);
	w.Float("PrefsWindowTopLeftPointX", prefs.PrefsWindowTopLeft.x);
	w.Float("PrefsWindowTopLeftPointY", prefs.PrefsWindowTopLeft.y);
	w.Float("FeedbackWindowTopLeftPointX", prefs.FeedbackWindowTopLeft.x);
	w.Float("FeedbackWindowTopLeftPointY", prefs.FeedbackWindowTopLeft.y);
	w.Integer("LastPrefsPanel", prefs.LastPrefsPanel);
	w.Option("FilterNonImages", prefs.FilterNonImages.value);
	w.Option("OverWriteFiles", prefs.OverWriteFiles.value);
	w.Option("MaintainDirStructure", prefs.MaintainDirStructure.value);
	w.Option("GenerateFileIcon", prefs.GenerateFileIcon.value);
	w.Option("SaveInOriginalFolder", prefs.SaveInOriginalFolder.value);
	w.Option("ChangeBaseName", prefs.ChangeBaseName.value);
	w.Option("ChangeExtentionName", prefs.ChangeExtentionName.value);
	w.Integer("OutputGraphicType", (int32)view.OutputGraphicType);
	w.Text("ChangeBaseNameText",
	       prefs.ChangeBaseNameText.text ? prefs.ChangeBaseNameText.text : "");
	w.Text("ChangeExtentionNameText",
	       prefs.ChangeExtentionNameText.text ? prefs.ChangeExtentionNameText.text : "");
	w.Text("OutputDirectoryPath", view.OutputDirectoryPath ? view.OutputDirectoryPath : "");
	w.Option("SaveWinPosition", prefs.SaveWinPosition.value);
	w.Option("ResizeImageViewer", prefs.ResizeImageViewer.value);
	w.Option("SnapToScreenEdge", prefs.SnapToScreenEdge.value);
	w.Option("ShowThumbnailSelected", prefs.ShowThumbnailSelected.value);
	w.Option("DeleteImageList", prefs.DeleteImageList.value);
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
	std::string temporary = folder + ".config-XXXXXX";
	int fd = mkstemp(temporary.data());
	if (fd < 0)
		return B_ERROR;
	fchmod(fd, 0644);
	status_t status = B_OK;
	{
		BNode node(temporary.c_str());
		Writer w{node};
		if (node.InitCheck() != B_OK)
			status = node.InitCheck();
		else
			WriteAll(w, prefs, view);
		if (status == B_OK && !w.ok)
			status = B_IO_ERROR;
	}
	if (status == B_OK && fsync(fd) != 0)
		status = B_IO_ERROR;
	close(fd);
	if (status == B_OK && rename(temporary.c_str(), file.c_str()) != 0)
		status = B_ERROR;
	if (status != B_OK)
		unlink(temporary.c_str());
	return status;
}
