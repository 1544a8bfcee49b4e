// The text of a mail as RFC 5322 and MIME want it: header fields folded below 78 columns (words
// outside ASCII as RFC 2047 encoded words), a Date in the fixed English form, and the UTF-8
// body in quoted-printable lines of at most 76 columns, every line ended by CRLF.
#pragma once

#include <ctime>
#include <string>
#include <utility>
#include <vector>

using MailField = std::pair<std::string, std::string>;

struct MailParts {
	std::vector<MailField> fields; // as given; Bcc is never written
	std::string body;
	std::string from;      // used when the fields have no From
	std::string messageId; // without the angle brackets
	time_t date = 0;
};

std::string ComposeMail(const MailParts& parts);

// "Thu, 24 Dec 2026 18:05:09 +0000" in local time.
std::string MailDate(time_t when);
std::string QuotedPrintable(const std::string& text);
// "Name: value" with CR and LF taken out of the value, folded or encoded as needed.
std::string HeaderLine(const std::string& name, const std::string& value);
// The bare addresses of an address list ("A <a@x>, b@y" gives a@x and b@y); those holding
// spaces, controls or no "@" are left out.
std::vector<std::string> MailAddresses(const std::string& list);
// A field name as written: its colon and surrounding space taken off.
std::string FieldName(const char* given);
bool SameFieldName(const std::string& a, const std::string& b);
