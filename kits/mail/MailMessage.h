// A mail message: header fields and text pieces, sent through the user's mail service. Send
// composes a proper message (From, To, Subject, Date, Message-ID, MIME-Version, UTF-8 text in
// quoted-printable lines) and hands it over at once: to the SMTP server that the mail settings
// file names (MailSettings.h), otherwise to the sendmail program found on PATH. A message the
// service refuses gives an error, with its reason in ErrorText().
#pragma once

#include <SupportDefs.h>

#include <string>
#include <utility>
#include <vector>

struct MailSettings;

class BMailMessage {
public:
	BMailMessage() = default;
	~BMailMessage() = default;
	BMailMessage(const BMailMessage&) = delete;
	BMailMessage& operator=(const BMailMessage&) = delete;

	// Field names may carry their colon and a space ("To: "). A field given again is added
	// beside the first (clobber false) or replaces it (clobber true).
	status_t AddHeaderField(const char* fieldName, const char* value, bool clobber = false);
	// Appends length bytes of UTF-8 text to the body; clobber replaces the body.
	status_t AddContent(const char* text, int32 length, bool clobber = false);

	// Sends the message now; the mail service keeps no copy of its own, so sendNow and
	// removeWhenSent change nothing.
	status_t Send(bool sendNow = true, bool removeWhenSent = true);
	// Why the last Send failed, for the user; empty after a success.
	const char* ErrorText() const { return fErrorText.c_str(); }

	// The message as Send hands it over (CRLF line ends).
	std::string Compose() const;
	// The values of a field, without its name.
	std::vector<std::string> FieldValues(const char* fieldName) const;

private:
	std::string Compose(const MailSettings& settings) const;

	std::vector<std::pair<std::string, std::string>> fFields;
	std::string fBody;
	std::string fErrorText;
};
