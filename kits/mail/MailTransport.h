// The two ways a composed mail leaves the computer. Each gives B_OK only when the service took
// the message; otherwise an error and, in *error, the reason as the service gave it.
#pragma once

#include "MailSettings.h"

#include <SupportDefs.h>

#include <string>
#include <vector>

// The sendmail program on PATH (or in /usr/sbin, /usr/lib), run as "sendmail -t -i" without a
// shell, the message on its standard input; the recipients are read from the header.
status_t SendWithSendmail(const std::string& message, std::string* error);

// SMTP through libcurl to the server of the settings, TLS as they ask; recipients and sender
// form the envelope. The account is never logged.
status_t SendWithSmtp(const MailSettings& settings, const std::string& sender,
                      const std::vector<std::string>& recipients, const std::string& message,
                      std::string* error);
