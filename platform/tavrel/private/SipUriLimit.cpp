#include "tavrel/private/SipUriLimit.h"

namespace tavrel {
namespace {

// The display name as the stack quotes it: a quote or backslash takes an escape.
size_t QuotedLength(const std::string &text)
{
	size_t length = 2;
	for (char c : text)
		length += c == '"' || c == '\\' ? 2 : 1;
	return length;
}

} // namespace

bool SipUriFitsStack(const std::string &uri)
{
	if (uri.empty())
		return false;
	const bool hasScheme = uri.rfind("sip:", 0) == 0 || uri.rfind("sips:", 0) == 0;
	const std::string full = hasScheme ? uri : "sip:" + uri;
	const size_t schemeEnd = full.find(':') + 1;
	const size_t at = full.find('@', schemeEnd);
	const std::string user = at == std::string::npos ? std::string() : full.substr(schemeEnd, at - schemeEnd);
	const size_t hostStart = at == std::string::npos ? schemeEnd : at + 1;
	const size_t hostEnd = full.find_first_of(":;?>", hostStart);
	const size_t hostLength = (hostEnd == std::string::npos ? full.size() : hostEnd) - hostStart;
	if (hostLength == 0 || hostLength > kMaxHostLength)
		return false;
	// "user" <uri>: the quoted name, a blank and the address in angle brackets.
	const size_t written = (user.empty() ? 0 : QuotedLength(user) + 1) + 1 + full.size() + 1;
	return written <= kStackAddressText;
}

} // namespace tavrel
