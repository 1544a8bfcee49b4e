// The composed mail: every line within RFC 5322's lengths and ended by CRLF, the header fields
// a mail needs, values that cannot add lines of their own, and addresses taken from lists.
#include <MailComposer.h>
#include <MailMessage.h>

#include <gtest/gtest.h>

#include <sstream>

namespace {

// Composes mail text and takes it apart again to check it. This helper splits at CRLF and drops
// the line ends; text that does not end with CRLF records a failure and loses its last piece.
// Decoded reverses QuotedPrintable, so a body can be compared with what went in. The header tests
// look at the split lines one by one, since a value that broke out of its field would show up as a
// line of its own.
std::vector<std::string> Lines(const std::string& text)
{
	std::vector<std::string> lines;
	size_t start = 0;
	while (start < text.size()) {
		size_t end = text.find("\r\n", start);
		EXPECT_NE(end, std::string::npos) << "every line ends with CRLF";
		if (end == std::string::npos)
			break;
		lines.push_back(text.substr(start, end - start));
		start = end + 2;
	}
	return lines;
}

// Undoes quoted-printable, as a mail reader does.
std::string Decoded(const std::string& encoded)
{
	std::string out;
	for (size_t i = 0; i < encoded.size(); i++) {
		// An equals sign before CRLF is a soft line break and leaves nothing behind. The compare
		// cannot throw: i + 1 is at most the size, and a start at the very end is allowed.
		if (encoded[i] == '=' && encoded.compare(i + 1, 2, "\r\n") == 0) {
			i += 2;
		} else if (encoded[i] == '=' && i + 2 < encoded.size()) {
			// Two hex digits make one byte: "=C3" gives 0xC3. The loop's own step then passes the
			// second digit.
			out.push_back((char)std::stoi(encoded.substr(i + 1, 2), nullptr, 16));
			i += 2;
		} else if (encoded.compare(i, 2, "\r\n") == 0) {
			// A real line end goes back to the single newline the text had.
			out.push_back('\n');
			i++;
		} else {
			out.push_back(encoded[i]);
		}
	}
	return out;
}

TEST(MailComposer, BodyKeepsEveryByteInShortLines)
{
	std::string text = "From: \t\t????\nSubject: \t\t????\nRespond: \t\tyes\n\n";
	// Hard cases in one go: a line far too long, a space and a tab at line ends, a lone dot, and
	// bytes beyond ASCII.
	text += std::string(2000, 'x') + " ends with space \n.\nä=ü\ttab\t\n";
	std::string encoded = QuotedPrintable(text);
	for (const std::string& line : Lines(encoded)) {
		EXPECT_LE(line.size(), 76u) << line;
		EXPECT_NE(line, ".") << "a lone dot would end the mail";
		if (!line.empty()) {
			// Mail servers may strip white space at a line's end, so it has to be encoded there.
			EXPECT_TRUE(line.back() != ' ' && line.back() != '\t') << line;
		}
	}
	EXPECT_EQ(Decoded(encoded), text);
}

TEST(MailComposer, HeaderHasWhatAMailNeedsAndNothingInjected)
{
	MailParts parts;
	parts.fields = {{"To", "support@quernix.example"},
	                {"Subject", "QX Help Request\r\nBcc: victim@elsewhere.example"},
	                {"Bcc", "hidden@quernix.example"}};
	parts.body = "hello\n";
	parts.from = "user@host.example";
	parts.messageId = "1.2@host.example";
	parts.date = 0;
	std::string mail = ComposeMail(parts);
	// Two characters past the match keep the CRLF of the last field, which Lines expects.
	std::string header = mail.substr(0, mail.find("\r\n\r\n") + 2);
	std::vector<std::string> lines = Lines(header);
	// Compares from the start of a line, so "Bcc:" inside the subject's value does not count as a
	// field.
	auto has = [&](const std::string& start) {
		for (const std::string& line : lines)
			if (line.rfind(start, 0) == 0)
				return true;
		return false;
	};
	for (const char* field :
	     {"From: user@host.example", "To: support@quernix.example",
	      "Date: ", "Message-ID: <1.2@host.example>", "MIME-Version: 1.0",
	      "Content-Type: text/plain; charset=UTF-8", "Content-Transfer-Encoding: quoted-printable"})
		EXPECT_TRUE(has(field)) << field;
	EXPECT_FALSE(has("Bcc")) << "neither the blind copy nor a line smuggled into a value";
	// The CR and the LF each became a space, hence the two spaces before the harmless text.
	EXPECT_TRUE(has("Subject: QX Help Request  Bcc: victim@elsewhere.example"));
	EXPECT_EQ(mail.substr(mail.find("\r\n\r\n") + 4), "hello\r\n");
}

TEST(MailComposer, LongAndForeignHeaderValuesAreFoldedOrEncoded)
{
	std::string words;
	for (int i = 0; i < 30; i++)
		words += "word" + std::to_string(i) + " ";
	// The first value is plain ASCII and need only be folded; the second has umlauts and has to be
	// encoded as well.
	for (const std::string& value : {words, std::string("Grüße aus Köln, ") + words}) {
		std::string line = HeaderLine("Subject", value);
		std::vector<std::string> lines = Lines(line);
		// The thirty words come to 200 characters, which cannot fit on one line of 78.
		ASSERT_GT(lines.size(), 1u);
		for (size_t i = 0; i < lines.size(); i++) {
			EXPECT_LE(lines[i].size(), 78u) << lines[i];
			if (i > 0) {
				EXPECT_EQ(lines[i][0], ' ') << "a folded line starts with white space";
			}
			// Unsigned, because a byte of 0x80 or more could be negative as a plain char and would
			// pass the check.
			for (unsigned char c : lines[i])
				EXPECT_LT(c, 0x80) << "header lines are ASCII";
		}
	}
}

TEST(MailComposer, DateIsInTheFixedEnglishForm)
{
	// Fixes the zone so the offset reads +0000. The setting stays for the rest of the process.
	setenv("TZ", "UTC", 1);
	tzset();
	EXPECT_EQ(MailDate(1798135509), "Thu, 24 Dec 2026 18:05:09 +0000");
	// The day of the month has no leading zero: "1 Jan", not "01 Jan".
	EXPECT_EQ(MailDate(0), "Thu, 1 Jan 1970 00:00:00 +0000");
}

TEST(MailComposer, AddressesComeOutOfLists)
{
	// A list as a user may type it, and the addresses expected from it; an entry with a space
	// inside the address gives none.
	struct Case {
		const char* list;
		std::vector<std::string> addresses;
	} cases[] = {
	    {"support@quernix.example", {"support@quernix.example"}},
	    {"Ann <ann@a.example>, bob@b.example", {"ann@a.example", "bob@b.example"}},
	    {"no address here", {}},
	    {"bad address@x.example", {}},
	    {"", {}},
	};
	for (const Case& c : cases)
		EXPECT_EQ(MailAddresses(c.list), c.addresses) << c.list;
}

TEST(MailMessage, FieldsAddBesideOrReplaceAndRefuseBadNames)
{
	BMailMessage mail;
	EXPECT_EQ(mail.AddHeaderField("To: ", "a@x.example"), B_OK);
	EXPECT_EQ(mail.AddHeaderField("To: ", "b@x.example", false), B_OK);
	EXPECT_EQ(mail.FieldValues("To"), (std::vector<std::string>{"a@x.example", "b@x.example"}));
	// Replacing removes both earlier values, and names match whatever their case or trailing
	// colon.
	EXPECT_EQ(mail.AddHeaderField("to", "c@x.example", true), B_OK);
	EXPECT_EQ(mail.FieldValues("To: "), (std::vector<std::string>{"c@x.example"}));
	EXPECT_NE(mail.AddHeaderField("Bad Name", "v"), B_OK);
	EXPECT_NE(mail.AddHeaderField("X\r\nBcc", "v"), B_OK);
	// Nothing is left of this name once the colon and space are taken off.
	EXPECT_NE(mail.AddHeaderField(": ", "v"), B_OK);

	BMailMessage none;
	// There is content but no recipient, so Send has to fail with that reason.
	none.AddContent("text", 4);
	EXPECT_EQ(none.Send(true, true), B_MAIL_NO_RECIPIENT);
	EXPECT_STRNE(none.ErrorText(), "");
}

} // namespace
