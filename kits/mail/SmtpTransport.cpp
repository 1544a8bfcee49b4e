/*
 * Sends one composed message over SMTP with a libcurl easy handle made for that call. SendWithSmtp
 * first turns down unusable hosts, plain connections to other computers and empty recipient lists,
 * before any connection is made. Then it builds the URL and envelope, and curl pulls the message
 * through ReadMessage while curl_easy_perform runs. Afterwards the curl result and the server's
 * reply become a mail error code and a text for the user.
 */
#include "MailTransport.h"

#include <curl/curl.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <mutex>

namespace {

struct Upload {
	const std::string* message;
	size_t sent = 0;
};

// curl calls this again and again, each time with room for size * count bytes; upload->sent
// remembers the place. Once all is sent it returns 0, which tells curl that the message has ended.
size_t ReadMessage(char* buffer, size_t size, size_t count, void* data)
{
	auto* upload = static_cast<Upload*>(data);
	size_t room = size * count;
	size_t left = upload->message->size() - upload->sent;
	size_t n = std::min(room, left);
	memcpy(buffer, upload->message->data() + upload->sent, n);
	upload->sent += n;
	return n;
}

bool IsLoopback(const std::string& host)
{
	return host == "localhost" || host == "::1" || host == "[::1]" || host.rfind("127.", 0) == 0;
}

// A host for the address: IPv6 literals in brackets; anything that could change the address's
// meaning is refused.
bool UsableHost(const std::string& host)
{
	if (host.empty())
		return false;
	// A "/", "@" or "?" would end the host part of the URL or turn it into something else. The
	// unsigned char keeps isalnum from getting a negative value.
	for (unsigned char c : host)
		if (!(isalnum(c) || c == '.' || c == '-' || c == ':' || c == '[' || c == ']'))
			return false;
	return true;
}

} // namespace

status_t SendWithSmtp(const MailSettings& settings, const std::string& sender,
                      const std::vector<std::string>& recipients, const std::string& message,
                      std::string* error)
{
	if (!UsableHost(settings.server)) {
		*error = "The mail settings name no usable server: " + settings.server;
		return B_MAIL_UNKNOWN_HOST;
	}
	if (settings.security == MailSettings::kPlain && !IsLoopback(settings.server)) {
		*error = "The mail settings ask for an unencrypted connection to " + settings.server +
		         ", which is not this computer; use security starttls or tls.";
		return B_NOT_ALLOWED;
	}
	if (recipients.empty()) {
		*error = "The message has no recipient.";
		return B_MAIL_NO_RECIPIENT;
	}
	static std::once_flag initialised;
	// curl's global set-up has to come before the first handle, and call_once holds it to one run
	// when several threads send at once.
	std::call_once(initialised, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
	CURL* curl = curl_easy_init();
	if (curl == nullptr)
		return B_NO_MEMORY;

	std::string host = settings.server;
	// Without brackets the colons of an IPv6 address would run into the port: "::1" becomes
	// "[::1]".
	if (host.find(':') != std::string::npos && host.front() != '[')
		host = "[" + host + "]";
	bool tls = settings.security == MailSettings::kTLS;
	// With port 0, tls gives 465 and the other two give 587; a port from the settings wins over
	// both.
	int port = settings.port != 0 ? settings.port : (tls ? 465 : 587);
	std::string url = std::string(tls ? "smtps://" : "smtp://") + host + ":" + std::to_string(port);
	// curl writes into this array during the transfer, so it has to outlive the handle.
	char reason[CURL_ERROR_SIZE] = {};
	curl_slist* to = nullptr;
	// The list keeps its own copy of each string, so the temporary may go.
	for (const std::string& recipient : recipients)
		to = curl_slist_append(to, ("<" + recipient + ">").c_str());
	Upload upload{&message};

	curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
	curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "smtp,smtps");
	curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, reason);
	// CURLUSESSL_ALL makes the transfer fail when the server offers no STARTTLS, instead of going
	// on unencrypted.
	if (settings.security == MailSettings::kStartTLS)
		curl_easy_setopt(curl, CURLOPT_USE_SSL, (long)CURLUSESSL_ALL);
	if (!settings.caFile.empty())
		curl_easy_setopt(curl, CURLOPT_CAINFO, settings.caFile.c_str());
	if (!settings.user.empty()) {
		curl_easy_setopt(curl, CURLOPT_USERNAME, settings.user.c_str());
		curl_easy_setopt(curl, CURLOPT_PASSWORD, settings.password.c_str());
	} else {
		// Optional means that a ~/.netrc without an entry for this host is no error.
		curl_easy_setopt(curl, CURLOPT_NETRC, (long)CURL_NETRC_OPTIONAL);
	}
	curl_easy_setopt(curl, CURLOPT_MAIL_FROM, ("<" + sender + ">").c_str());
	// curl keeps the pointer and not a copy, so the list is freed only after the transfer.
	curl_easy_setopt(curl, CURLOPT_MAIL_RCPT, to);
	curl_easy_setopt(curl, CURLOPT_READFUNCTION, ReadMessage);
	curl_easy_setopt(curl, CURLOPT_READDATA, &upload);
	curl_easy_setopt(curl, CURLOPT_UPLOAD, 1L);
	// 20 seconds to connect and 120 for the whole transfer, connecting included; a large message
	// on a slow line has to fit in that.
	curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, 20L);
	curl_easy_setopt(curl, CURLOPT_TIMEOUT, 120L);
	// Keeps curl from using signals for its time-outs, which would disturb a program with several
	// threads.
	curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);

	CURLcode result = curl_easy_perform(curl);
	long reply = 0;
	// The reply code belongs to the handle and must be read before the cleanup. It stays 0 when no
	// server answered.
	curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &reply);
	curl_slist_free_all(to);
	curl_easy_cleanup(curl);
	if (result == CURLE_OK)
		return B_OK;
	std::string said = reason[0] != '\0' ? reason : curl_easy_strerror(result);
	*error = "The mail server " + settings.server + " did not take the message";
	if (reply != 0)
		*error += " (reply " + std::to_string(reply) + ")";
	*error += ": " + said;
	// Other failures, time-outs and TLS errors among them, share the default code, so only the
	// text tells them apart.
	switch (result) {
	case CURLE_LOGIN_DENIED:
		return B_MAIL_WRONG_PASSWORD;
	case CURLE_COULDNT_RESOLVE_HOST:
	case CURLE_COULDNT_CONNECT:
		return B_MAIL_UNKNOWN_HOST;
	default:
		return B_MAIL_INVALID_MAIL;
	}
}
