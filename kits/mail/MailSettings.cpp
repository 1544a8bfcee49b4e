/*
 * Turns the settings file into a MailSettings. ReadMailSettings loads the file and passes its text
 * to ParseMailSettings, which fills the struct line by line, then checks who may read a stored
 * password. Its result tells only whether the file could be opened, so callers must look at *error
 * as well.
 */
#include "MailSettings.h"

#include <FindDirectory.h>
#include <Path.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <sys/stat.h>

namespace {

std::string Trimmed(const std::string& text)
{
	// The carriage return is trimmed too, so a file with CRLF line ends reads the same.
	size_t first = text.find_first_not_of(" \t\r");
	if (first == std::string::npos)
		return std::string();
	size_t last = text.find_last_not_of(" \t\r");
	return text.substr(first, last - first + 1);
}

} // namespace

std::string MailSettingsPath()
{
	BPath path;
	if (find_directory(B_USER_SETTINGS_DIRECTORY, &path) != B_OK)
		return std::string();
	path.Append("Mail/settings");
	return path.Path() != nullptr ? path.Path() : std::string();
}

bool ParseMailSettings(const std::string& text, MailSettings* settings, std::string* error)
{
	std::istringstream lines(text);
	std::string line;
	int number = 0;
	while (std::getline(lines, line)) {
		number++;
		line = Trimmed(line);
		if (line.empty() || line[0] == '#')
			continue;
		// The first "=" splits the line, so "password = a=b" gives the value "a=b".
		size_t equals = line.find('=');
		if (equals == std::string::npos) {
			*error = "Line " + std::to_string(number) + " of the mail settings has no \"=\".";
			return false;
		}
		std::string key = Trimmed(line.substr(0, equals));
		std::string value = Trimmed(line.substr(equals + 1));
		if (key == "server") {
			// Values are stored as lines are read: a key given twice keeps its last value, and an
			// error further down leaves the earlier ones set.
			settings->server = value;
		} else if (key == "port") {
			char* end = nullptr;
			long port = strtol(value.c_str(), &end, 10);
			// The whole value must be a number: "587x" stops at the "x" and is refused, as are 0
			// and 65536.
			if (value.empty() || *end != '\0' || port < 1 || port > 65535) {
				*error = "The mail settings name no valid port: " + value;
				return false;
			}
			settings->port = (int)port;
		} else if (key == "security") {
			if (value == "starttls")
				settings->security = MailSettings::kStartTLS;
			else if (value == "tls")
				settings->security = MailSettings::kTLS;
			else if (value == "none")
				settings->security = MailSettings::kPlain;
			else {
				*error = "The mail settings ask for an unknown security: " + value;
				return false;
			}
		} else if (key == "user") {
			settings->user = value;
		} else if (key == "password") {
			settings->password = value;
		} else if (key == "from") {
			settings->from = value;
		} else if (key == "ca-file") {
			settings->caFile = value;
		}
	}
	return true;
}

bool ReadMailSettings(const std::string& path, MailSettings* settings, std::string* error)
{
	std::ifstream file(path);
	if (!file)
		return false;
	std::stringstream text;
	text << file.rdbuf();
	// Still true, since the file was there; the reason is in *error.
	if (!ParseMailSettings(text.str(), settings, error))
		return true;
	struct stat info;
	// Any permission bit for group or others counts: mode 0644 leaves 044 and is refused, 0600
	// leaves 0.
	if (!settings->password.empty() && stat(path.c_str(), &info) == 0 &&
	    (info.st_mode & (S_IRWXG | S_IRWXO)) != 0) {
		*error = "The mail settings hold a password that other users can read; make the file "
		         "readable by you alone (chmod 600 " +
		         path + ").";
	}
	return true;
}
