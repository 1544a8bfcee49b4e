/*
 * Collects header fields and body text, then composes the message and hands it to a transport.
 * Fields stay in the order they were added, and both Compose and Send read them through the
 * helpers of MailComposer.h. Send gathers the recipients, reads the settings, composes with those
 * same settings and then picks SMTP or sendmail. Whatever goes wrong on the way is left in
 * fErrorText, which Send clears first.
 */
#include "MailMessage.h"

#include "MailComposer.h"
#include "MailTransport.h"

#include <cstdlib>
#include <ctime>
#include <pwd.h>
#include <random>
#include <unistd.h>

namespace {

std::string HostName()
{
	// The zeroed array and the size less one keep a final NUL even when a long host name is cut
	// off without one.
	char name[256] = {};
	if (gethostname(name, sizeof(name) - 1) != 0 || name[0] == '\0')
		return "localhost";
	return name;
}

// The settings' sender, else $EMAIL, else the user's login at this computer.
std::string DefaultSender(const MailSettings& settings)
{
	if (!settings.from.empty())
		return settings.from;
	if (const char* email = getenv("EMAIL"); email != nullptr && *email != '\0')
		return email;
	const passwd* user = getpwuid(getuid());
	std::string login = user != nullptr && user->pw_name != nullptr ? user->pw_name : "user";
	return login + "@" + HostName();
}

std::string NewMessageId()
{
	std::random_device device;
	// Two 32-bit draws fill the 64-bit seed; without the cast the shift by 32 would not fit an
	// unsigned int.
	std::mt19937_64 random(((uint64_t)device() << 32) ^ device());
	char id[64];
	snprintf(id, sizeof(id), "%lx.%016llx", (unsigned long)time(nullptr),
	         (unsigned long long)random());
	return std::string(id) + "@" + HostName();
}

bool UsableFieldName(const std::string& name)
{
	if (name.empty())
		return false;
	// Printable ASCII without the colon, as RFC 5322 asks of field names; a space or line break
	// here would break the header apart.
	for (unsigned char c : name)
		if (c <= ' ' || c >= 0x7f || c == ':')
			return false;
	return true;
}

} // namespace

status_t BMailMessage::AddHeaderField(const char* fieldName, const char* value, bool clobber)
{
	std::string name = FieldName(fieldName);
	if (!UsableFieldName(name) || value == nullptr)
		return B_MAIL_UNKNOWN_FIELD;
	if (clobber) {
		// The old values go only after the new name and value have passed the check, so a refused
		// call leaves the fields as they were.
		std::erase_if(fFields,
		              [&](const MailField& field) { return SameFieldName(field.first, name); });
	}
	fFields.emplace_back(name, value);
	return B_OK;
}

status_t BMailMessage::AddContent(const char* text, int32 length, bool clobber)
{
	if (text == nullptr || length < 0)
		return B_BAD_VALUE;
	if (clobber)
		fBody.clear();
	fBody.append(text, (size_t)length);
	return B_OK;
}

std::vector<std::string> BMailMessage::FieldValues(const char* fieldName) const
{
	std::string name = FieldName(fieldName);
	std::vector<std::string> values;
	for (const MailField& field : fFields)
		if (SameFieldName(field.first, name))
			values.push_back(field.second);
	return values;
}

std::string BMailMessage::Compose() const
{
	MailSettings settings;
	std::string ignored;
	// Problems in the settings are dropped here; the text is composed with whatever was read
	// before the problem.
	ReadMailSettings(MailSettingsPath(), &settings, &ignored);
	return Compose(settings);
}

std::string BMailMessage::Compose(const MailSettings& settings) const
{
	MailParts parts;
	parts.fields = fFields;
	parts.body = fBody;
	parts.from = DefaultSender(settings);
	parts.messageId = NewMessageId();
	parts.date = time(nullptr);
	return ComposeMail(parts);
}

status_t BMailMessage::Send(bool, bool)
{
	fErrorText.clear();
	std::vector<std::string> recipients;
	// Bcc is gathered too: the composed header leaves it out, so over SMTP this list is what
	// carries those addresses.
	for (const char* field : {"To", "Cc", "Bcc"})
		for (const std::string& list : FieldValues(field))
			for (const std::string& address : MailAddresses(list))
				recipients.push_back(address);
	if (recipients.empty()) {
		fErrorText = "The message has no recipient.";
		return B_MAIL_NO_RECIPIENT;
	}
	MailSettings settings;
	std::string problem;
	bool configured = ReadMailSettings(MailSettingsPath(), &settings, &problem);
	// A missing file leaves problem empty and falls through to sendmail, while a file with a bad
	// line stops the sending.
	if (!problem.empty()) {
		fErrorText = problem;
		return B_BAD_VALUE;
	}
	std::string message = Compose(settings);
	status_t status;
	if (configured && !settings.server.empty()) {
		// The envelope sender follows the first From field, and the settings' sender stands in
		// only when there is none.
		std::vector<std::string> from = FieldValues("From");
		std::vector<std::string> sender =
		    MailAddresses(from.empty() ? DefaultSender(settings) : from.front());
		if (sender.empty()) {
			fErrorText = "The message has no usable sender address.";
			return B_BAD_VALUE;
		}
		status = SendWithSmtp(settings, sender.front(), recipients, message, &fErrorText);
	} else {
		status = SendWithSendmail(message, &fErrorText);
	}
	return status;
}
