/*
 * Builds the text of a plain-text mail from its parts. ComposeMail writes the header fields
 * through HeaderLine, which turns line breaks into spaces and then either folds an ASCII value or
 * encodes any other as base64 words; a blank line and the body in quoted-printable follow. Fields
 * the caller supplies take the place of the default From, Date and Message-ID. The helpers for
 * field names and address lists work on their arguments alone, and no state is kept between calls.
 */
#include "MailComposer.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <strings.h>

namespace {

const char kCRLF[] = "\r\n";

bool IsAscii(const std::string& text)
{
	// Unsigned, so that UTF-8 bytes compare as 128 to 255 and not as negative numbers.
	for (unsigned char c : text)
		if (c >= 0x80)
			return false;
	return true;
}

std::string WithoutLineBreaks(const std::string& value)
{
	std::string clean;
	for (char c : value)
		clean.push_back(c == '\r' || c == '\n' ? ' ' : c);
	return clean;
}

// Encoded words of base64 UTF-8, each under 76 columns and never splitting a character.
std::string EncodedWords(const std::string& text)
{
	static const char kAlphabet[] =
	    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
	auto base64 = [](const std::string& bytes) {
		std::string out;
		for (size_t i = 0; i < bytes.size(); i += 3) {
			// Three bytes fill 24 bits, read back as four 6-bit indexes; missing bytes count as
			// zero and show as "=". A lone "M" (0x4D) gives indexes 19 and 16, hence "TQ==".
			uint32_t n = (unsigned char)bytes[i] << 16;
			if (i + 1 < bytes.size())
				n |= (unsigned char)bytes[i + 1] << 8;
			if (i + 2 < bytes.size())
				n |= (unsigned char)bytes[i + 2];
			out.push_back(kAlphabet[n >> 18 & 63]);
			out.push_back(kAlphabet[n >> 12 & 63]);
			out.push_back(i + 1 < bytes.size() ? kAlphabet[n >> 6 & 63] : '=');
			out.push_back(i + 2 < bytes.size() ? kAlphabet[n & 63] : '=');
		}
		return out;
	};
	std::string words;
	size_t start = 0;
	while (start < text.size()) {
		// 36 bytes make 48 characters of base64: with "=?UTF-8?B?", "?=" and a field name the
		// line stays within 78 columns.
		size_t end = std::min(text.size(), start + 36);
		// Backs up while the next word would begin with a UTF-8 continuation byte. With 35 ASCII
		// letters before a two-byte character, end goes from 36 to 35. At least one byte is always
		// taken, so malformed text cannot stall the loop.
		while (end < text.size() && end > start + 1 && ((unsigned char)text[end] & 0xc0) == 0x80)
			end--;
		if (!words.empty())
			words += std::string(kCRLF) + " ";
		words += "=?UTF-8?B?" + base64(text.substr(start, end - start)) + "?=";
		start = end;
	}
	return words;
}

// Folds at spaces so that lines stay under 78 columns where the words allow it.
std::string Folded(const std::string& line)
{
	std::string out;
	size_t column = 0;
	size_t start = 0;
	while (start < line.size()) {
		// Searching from start + 1 skips the space that begins this word. Each word after the
		// first thus carries its leading space, and a break put before it yields the white space
		// that marks a continuation line.
		size_t space = line.find(' ', start + 1);
		std::string word =
		    line.substr(start, space == std::string::npos ? std::string::npos : space - start);
		if (column > 0 && column + word.size() > 76 && word[0] == ' ') {
			out += kCRLF;
			column = 0;
		}
		out += word;
		column += word.size();
		start += word.size();
	}
	return out;
}

bool HasField(const std::vector<MailField>& fields, const char* name)
{
	for (const MailField& field : fields)
		if (SameFieldName(field.first, name))
			return true;
	return false;
}

} // namespace

std::string FieldName(const char* given)
{
	std::string name = given != nullptr ? given : "";
	// " Subject: " becomes "Subject"; null or nothing but blanks and colons gives an empty name.
	while (!name.empty() && (name.back() == ' ' || name.back() == ':' || name.back() == '\t'))
		name.pop_back();
	size_t first = name.find_first_not_of(" \t");
	return first == std::string::npos ? std::string() : name.substr(first);
}

bool SameFieldName(const std::string& a, const std::string& b)
{
	return strcasecmp(a.c_str(), b.c_str()) == 0;
}

std::string MailDate(time_t when)
{
	static const char* const kDays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
	static const char* const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
	                                      "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
	struct tm local;
	localtime_r(&when, &local);
	// Minutes east of UTC. The sign is taken off before the division into hours and minutes:
	// -12600 seconds is -210 minutes, written "-0330".
	long offset = local.tm_gmtoff / 60;
	char sign = offset < 0 ? '-' : '+';
	if (offset < 0)
		offset = -offset;
	char text[64];
	snprintf(text, sizeof(text), "%s, %d %s %d %02d:%02d:%02d %c%02ld%02ld", kDays[local.tm_wday],
	         local.tm_mday, kMonths[local.tm_mon], local.tm_year + 1900, local.tm_hour,
	         local.tm_min, local.tm_sec, sign, offset / 60, offset % 60);
	return text;
}

std::string QuotedPrintable(const std::string& text)
{
	std::string out;
	std::string line;
	auto flush = [&](bool soft) {
		out += line;
		out += soft ? std::string("=") + kCRLF : std::string(kCRLF);
		line.clear();
	};
	auto put = [&](const std::string& piece) {
		// At most 75 characters leave room for the "=" of a soft break within 76 columns. Pieces
		// are added whole, so an escape such as "=3D" is not cut in two.
		if (line.size() + piece.size() > 75)
			flush(true);
		line += piece;
	};
	for (size_t i = 0; i < text.size(); i++) {
		unsigned char c = (unsigned char)text[i];
		if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
			continue;
		if (c == '\n') {
			// White space before a line end is encoded, so no mail server strips it.
			if (!line.empty() && (line.back() == ' ' || line.back() == '\t')) {
				char last = line.back();
				line.pop_back();
				put(last == ' ' ? "=20" : "=09");
			}
			flush(false);
			continue;
		}
		bool plain = (c >= 33 && c <= 126 && c != '=') || c == ' ' || c == '\t';
		// A dot alone at the start of a line would end the mail in SMTP.
		if (c == '.' && line.empty())
			plain = false;
		char encoded[4];
		snprintf(encoded, sizeof(encoded), "=%02X", c);
		put(plain ? std::string(1, (char)c) : std::string(encoded));
	}
	// An unfinished last line gets its line end here; text that is empty or already ends in a line
	// feed gains no extra line.
	if (!line.empty()) {
		if (line.back() == ' ' || line.back() == '\t') {
			char last = line.back();
			line.pop_back();
			put(last == ' ' ? "=20" : "=09");
		}
		flush(false);
	}
	return out;
}

std::string HeaderLine(const std::string& name, const std::string& value)
{
	// A line break left in the value would end the field and let the rest pass for another one.
	std::string clean = WithoutLineBreaks(value);
	if (!IsAscii(clean))
		return name + ": " + EncodedWords(clean) + kCRLF;
	return Folded(name + ": " + clean) + kCRLF;
}

std::vector<std::string> MailAddresses(const std::string& list)
{
	std::vector<std::string> addresses;
	size_t start = 0;
	while (start <= list.size()) {
		size_t comma = list.find(',', start);
		std::string part =
		    list.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
		size_t open = part.find('<');
		size_t close = part.find('>', open == std::string::npos ? 0 : open);
		if (open != std::string::npos && close != std::string::npos)
			part = part.substr(open + 1, close - open - 1);
		size_t first = part.find_first_not_of(" \t");
		size_t last = part.find_last_not_of(" \t");
		part = first == std::string::npos ? std::string() : part.substr(first, last - first + 1);
		// Unusable parts are dropped silently. This also copes with a comma in a quoted name: in
		// "Doe, Ann" <a@b> the first piece has no @ and goes, while the second still yields a@b.
		bool usable = part.find('@') != std::string::npos;
		for (unsigned char c : part)
			if (c <= ' ' || c == 0x7f || c == '<' || c == '>')
				usable = false;
		if (usable)
			addresses.push_back(part);
		if (comma == std::string::npos)
			break;
		start = comma + 1;
	}
	return addresses;
}

std::string ComposeMail(const MailParts& parts)
{
	std::string text;
	if (!HasField(parts.fields, "From"))
		text += HeaderLine("From", parts.from);
	for (const MailField& field : parts.fields) {
		// The body's form is this composer's to say.
		bool own = false;
		// Bcc is left out so that the recipients do not see it in the text.
		for (const char* name :
		     {"Bcc", "MIME-Version", "Content-Type", "Content-Transfer-Encoding"})
			own = own || SameFieldName(field.first, name);
		if (!own)
			text += HeaderLine(field.first, field.second);
	}
	if (!HasField(parts.fields, "Date"))
		text += HeaderLine("Date", MailDate(parts.date));
	if (!HasField(parts.fields, "Message-ID"))
		text += HeaderLine("Message-ID", "<" + parts.messageId + ">");
	text += HeaderLine("MIME-Version", "1.0");
	text += HeaderLine("Content-Type", "text/plain; charset=UTF-8");
	text += HeaderLine("Content-Transfer-Encoding", "quoted-printable");
	// The empty line ends the header; all after it is body.
	text += kCRLF;
	text += QuotedPrintable(parts.body);
	return text;
}
