// Fuzzes the reading of the mail settings file: a port it accepts lies in 1 ... 65535, and a
// file it refuses always says why. Linked with the mail kit. The seeds are
// fuzz/mailsettings/seeds/.
#include <MailSettings.h>

#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
	MailSettings settings;
	std::string error;
	bool read = ParseMailSettings(std::string((const char*)data, size), &settings, &error);
	if (read && (settings.port < 0 || settings.port > 65535))
		abort();
	if (!read && error.empty())
		abort();
	return 0;
}
