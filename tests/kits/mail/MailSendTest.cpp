// Mails as a real SMTP server on loopback receives them (Debian's python3-aiosmtpd): through
// Debian's msmtp as the sendmail program, through the SMTP transport in plain and with
// STARTTLS, and refused mails reported with the server's reason on both ways.
#include "../../support/SmtpPeer.h"

#include <MailMessage.h>

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <spawn.h>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

// Sends one feedback mail through BMailMessage to an SMTP server on this machine and compares what
// arrived. Which way a mail takes depends on state outside the objects: the settings file below
// XDG_CONFIG_HOME selects and describes the SMTP transport, and without it the sendmail program is
// used. The fixture clears that file before and after a test and puts PATH back. Tests sharing one
// configuration folder therefore must not run at the same time.
extern char** environ;

namespace {

// Replaces the file's content and then sets its mode. The stream is closed by the inner block
// first, and chmod, unlike creation, is not narrowed by the umask.
void WriteFile(const std::string& path, const std::string& text, mode_t mode = 0600)
{
	{
		std::ofstream out(path, std::ios::binary | std::ios::trunc);
		out << text;
	}
	chmod(path.c_str(), mode);
}

std::string TempFolder()
{
	// mkdtemp writes the name into this array, so it cannot be a string literal. The result is
	// copied into the returned string; an empty string means failure.
	char pattern[] = "/tmp/quernix-mail-XXXXXX";
	const char* made = mkdtemp(pattern);
	return made != nullptr ? made : "";
}

// Gives each test a fresh folder and no mail settings, and offers the two ways of sending plus the
// mail and the checks they share.
class MailSend : public testing::Test {
protected:
	void SetUp() override
	{
		fFolder = TempFolder();
		ASSERT_FALSE(fFolder.empty());
		const char* config = getenv("XDG_CONFIG_HOME");
		// The variable has to name a configuration folder meant for tests, because Mail/settings
		// below it is deleted here.
		ASSERT_NE(config, nullptr);
		fMailFolder = std::string(config) + "/Mail";
		// The results are ignored since both folders may be there from an earlier test.
		mkdir(config, 0700);
		mkdir(fMailFolder.c_str(), 0700);
		unlink((fMailFolder + "/settings").c_str());
		fPath = getenv("PATH") != nullptr ? getenv("PATH") : "/usr/bin:/bin";
	}
	void TearDown() override
	{
		unlink((fMailFolder + "/settings").c_str());
		// PATH belongs to the whole process, so a change to it would carry over into later tests.
		setenv("PATH", fPath.c_str(), 1);
		std::string command = "rm -rf '" + fFolder + "'";
		EXPECT_EQ(system(command.c_str()), 0);
	}

	// ASSERT_TRUE inside a method leaves just that method; the test itself runs on after a
	// failure.
	void UseMsmtp(int port) { ASSERT_TRUE(UseMsmtpAsSendmail(fFolder + "/bin", port)); }

	void UseSmtp(const std::string& settings) { WriteFile(fMailFolder + "/settings", settings); }

	// The feedback window's mail: two headers, then its body pieces one by one.
	status_t SendFeedback(BMailMessage& mail, const char* to)
	{
		mail.AddHeaderField("To: ", to);
		mail.AddHeaderField("Subject: ", "QX Help Request");
		// The pieces are added without separators, so their order and their own newlines make up
		// the body that ExpectFeedbackArrived compares.
		for (const char* piece : {"From: \t\t????\n", "Subject: \t\t????\n", "Respond: \t\tyes\n",
		                          "\nThe picture turns green.\n"})
			mail.AddContent(piece, (int32)strlen(piece));
		return mail.Send(true, true);
	}

	void ExpectFeedbackArrived(const SmtpPeer& peer, bool tls)
	{
		std::string raw, body, envelope;
		ASSERT_TRUE(peer.Received(1, &raw, &body, &envelope));
		// The fields are searched with a CRLF in front, so that a name matches at the start of a
		// line; one is put before the raw mail for its first line.
		for (const char* field :
		     {"\r\nTo: support@quernix.example\r\n", "\r\nSubject: QX Help Request\r\n",
		      "\r\nDate: ", "\r\nMessage-ID: <", "\r\nMIME-Version: 1.0\r\n", "charset=UTF-8"})
			EXPECT_NE(("\r\n" + raw).find(field), std::string::npos) << field << "\n" << raw;
		EXPECT_EQ(raw.rfind("From: ", 0), 0u) << raw;
		EXPECT_EQ(body, "From: \t\t????\nSubject: \t\t????\nRespond: \t\tyes\n\nThe picture turns "
		                "green.\n");
		// The envelope's recipient is what the server was told apart from the To field, so it is
		// checked on its own.
		EXPECT_NE(envelope.find("to support@quernix.example"), std::string::npos) << envelope;
		EXPECT_NE(envelope.find(tls ? "tls yes" : "tls no"), std::string::npos) << envelope;
	}

	// The first is the test's temporary folder, the second holds the mail settings, and the third
	// is PATH as it was before the test.
	std::string fFolder;
	std::string fMailFolder;
	std::string fPath;
};

TEST_F(MailSend, ThroughMsmtpAsTheSendmailProgram)
{
	SmtpPeer peer(fFolder);
	ASSERT_GT(peer.Port(), 0);
	UseMsmtp(peer.Port());
	BMailMessage mail;
	ASSERT_EQ(SendFeedback(mail, "support@quernix.example"), B_OK) << mail.ErrorText();
	ExpectFeedbackArrived(peer, false);
}

TEST_F(MailSend, ThroughSmtpPlainOnLoopbackAndWithStartTLS)
{
	// Each of the two servers gets a folder of its own, so that message 1 means the first mail to
	// that server.
	std::string plain = fFolder + "/plain";
	mkdir(plain.c_str(), 0700);
	SmtpPeer peer(plain);
	ASSERT_GT(peer.Port(), 0);
	UseSmtp("server = 127.0.0.1\nport = " + std::to_string(peer.Port()) +
	        "\nsecurity = none\nfrom = Tester <tester@quernix.example>\n");
	BMailMessage mail;
	ASSERT_EQ(SendFeedback(mail, "support@quernix.example"), B_OK) << mail.ErrorText();
	ExpectFeedbackArrived(peer, false);

	// A certificate of our own, trusted through the settings.
	std::string tls = fFolder + "/tls";
	mkdir(tls.c_str(), 0700);
	std::string cert = fFolder + "/cert.pem";
	std::string key = fFolder + "/key.pem";
	std::string make = "openssl req -x509 -newkey rsa:2048 -nodes -days 1 -subj /CN=localhost "
	                   "-addext subjectAltName=DNS:localhost -keyout '" +
	                   key + "' -out '" + cert + "' >/dev/null 2>&1";
	ASSERT_EQ(system(make.c_str()), 0);
	SmtpPeer secure(tls, cert, key);
	ASSERT_GT(secure.Port(), 0);
	UseSmtp("server = localhost\nport = " + std::to_string(secure.Port()) +
	        "\nsecurity = starttls\nca-file = " + cert + "\nfrom = tester@quernix.example\n");
	BMailMessage secured;
	ASSERT_EQ(SendFeedback(secured, "support@quernix.example"), B_OK) << secured.ErrorText();
	ExpectFeedbackArrived(secure, true);

	// An untrusted certificate is an error, not a plain fallback.
	UseSmtp("server = localhost\nport = " + std::to_string(secure.Port()) +
	        "\nsecurity = starttls\nfrom = tester@quernix.example\n");
	// The server is the same and just the ca-file line is gone, so the failure comes from trust in
	// the certificate.
	BMailMessage untrusted;
	EXPECT_NE(SendFeedback(untrusted, "support@quernix.example"), B_OK);
	EXPECT_STRNE(untrusted.ErrorText(), "");
}

TEST_F(MailSend, RefusedMailsGiveTheServersReason)
{
	SmtpPeer peer(fFolder);
	ASSERT_GT(peer.Port(), 0);
	UseMsmtp(peer.Port());
	BMailMessage bySendmail;
	EXPECT_NE(SendFeedback(bySendmail, "refuse@quernix.example"), B_OK);
	// On this way the text holds both the program's exit status and the 550 the server answered
	// with.
	EXPECT_NE(std::string(bySendmail.ErrorText()).find("exit status"), std::string::npos)
	    << bySendmail.ErrorText();
	EXPECT_NE(std::string(bySendmail.ErrorText()).find("550"), std::string::npos)
	    << bySendmail.ErrorText();

	// Writing the settings file moves the next mail from the sendmail program to the SMTP
	// transport, with the same server behind both.
	UseSmtp("server = 127.0.0.1\nport = " + std::to_string(peer.Port()) + "\nsecurity = none\n");
	BMailMessage bySmtp;
	EXPECT_NE(SendFeedback(bySmtp, "refuse@quernix.example"), B_OK);
	EXPECT_NE(std::string(bySmtp.ErrorText()).find("550"), std::string::npos) << bySmtp.ErrorText();
	// Both refused mails went to this one server, so a single check covers both ways.
	std::string raw, body, envelope;
	// Send has returned: a message the server took would be there already.
	EXPECT_FALSE(peer.Received(1, &raw, &body, &envelope, 200000));
}

TEST_F(MailSend, UnsafeSettingsSendNothing)
{
	// Settings that have to be turned down, the mode of their file, and a word the error has to
	// contain.
	struct Case {
		std::string settings;
		mode_t mode;
		const char* reason;
	} cases[] = {
	    {"server = mail.quernix.example\nsecurity = none\n", 0600, "unencrypted"},
	    {"server = 127.0.0.1\nuser = me\npassword = secret\n", 0644, "chmod 600"},
	    {"server = 127.0.0.1\nport = many\n", 0600, "port"},
	    {"server = host;rm -rf\n", 0600, "server"},
	};
	for (const Case& c : cases) {
		WriteFile(fMailFolder + "/settings", c.settings, c.mode);
		BMailMessage mail;
		EXPECT_NE(SendFeedback(mail, "support@quernix.example"), B_OK) << c.settings;
		EXPECT_NE(std::string(mail.ErrorText()).find(c.reason), std::string::npos)
		    << mail.ErrorText();
		// The password from the second case must not turn up in an error text.
		EXPECT_EQ(std::string(mail.ErrorText()).find("secret"), std::string::npos);
	}
}

} // namespace
