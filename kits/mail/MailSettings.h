// The user's mail settings: a text file of "key = value" lines ("#" starts a comment) in the
// folder "Mail" of the user's settings folder. Without a server the mail goes to the sendmail
// program. Keys:
//   server    the SMTP server's host name
//   port      its port (default 587; 465 with security tls)
//   security  starttls (default: the connection must turn to TLS before anything is sent),
//             tls (TLS from the start), or none (plain, allowed only to this computer)
//   user, password   the account; without them ~/.netrc is asked for the server's account
//   from      the sender address ("Name <address>" or address)
//   ca-file   a file of certificates to trust besides the system's
#pragma once

#include <string>

struct MailSettings {
	enum Security { kStartTLS, kTLS, kPlain };

	std::string server;
	int port = 0; // 0: the security's usual port
	Security security = kStartTLS;
	std::string user;
	std::string password;
	std::string from;
	std::string caFile;
};

std::string MailSettingsPath();
// False when the file cannot be read. Unknown keys are ignored; a bad value, or a password
// that others may read, leaves its reason in *error.
bool ReadMailSettings(const std::string& path, MailSettings* settings, std::string* error);
// False, with the reason in *error, for a bad line or value.
bool ParseMailSettings(const std::string& text, MailSettings* settings, std::string* error);
