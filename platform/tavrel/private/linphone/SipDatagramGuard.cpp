#include "SipDatagramGuard.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <vector>

namespace {

bool startsWith(std::string_view s, std::string_view prefix) { return s.substr(0, prefix.size()) == prefix; }

// "SIP/2.0 200 OK" is a response; "INVITE sip:x SIP/2.0" a request; anything else is not SIP (a keep-alive,
// STUN) and is left to the stack.
enum class Kind { NotSip, Request, Response };

Kind kindOf(std::string_view firstLine)
{
	if (startsWith(firstLine, "SIP/2.0 "))
		return Kind::Response;
	const auto space = firstLine.find(' ');
	if (space == 0 || space == std::string_view::npos)
		return Kind::NotSip;
	for (std::size_t i = 0; i < space; ++i)
		if (!std::isalpha(static_cast<unsigned char>(firstLine[i])))
			return Kind::NotSip;
	const auto last = firstLine.rfind(' ');
	return firstLine.substr(last + 1) == "SIP/2.0" ? Kind::Request : Kind::NotSip;
}

// The header lines of a header section (start line excluded), folded lines joined, CRs dropped at line ends.
std::vector<std::string_view> headerLines(std::string_view headers, std::string_view *startLine)
{
	std::vector<std::string_view> lines;
	std::size_t pos = 0;
	bool first = true;
	while (pos < headers.size()) {
		std::size_t end = headers.find('\n', pos);
		if (end == std::string_view::npos)
			end = headers.size();
		std::size_t stop = end;
		if (stop > pos && headers[stop - 1] == '\r')
			--stop;
		const std::string_view line = headers.substr(pos, stop - pos);
		if (first) {
			*startLine = line;
			first = false;
		} else if (!lines.empty() && !line.empty() && (line[0] == ' ' || line[0] == '\t')) {
			// A folded line continues the header before it: both count as one.
			const char *begin = lines.back().data();
			lines.back() = std::string_view(begin, line.data() + line.size() - begin);
		} else if (!line.empty()) {
			lines.push_back(line);
		}
		pos = end + 1;
	}
	return lines;
}

std::string lower(std::string_view s)
{
	std::string out(s);
	std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return char(std::tolower(c)); });
	return out;
}

std::string_view trim(std::string_view s)
{
	while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
		s.remove_prefix(1);
	while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r'))
		s.remove_suffix(1);
	return s;
}

// The header's name in its long form ("l" is Content-Length), lower case; empty when the line has no colon.
std::string headerName(std::string_view line)
{
	const auto colon = line.find(':');
	if (colon == std::string_view::npos)
		return "";
	const std::string name = lower(trim(line.substr(0, colon)));
	static const std::pair<const char *, const char *> compact[] = {
	    {"v", "via"}, {"f", "from"}, {"t", "to"}, {"i", "call-id"}, {"l", "content-length"}};
	for (const auto &[shortName, longName] : compact)
		if (name == shortName)
			return longName;
	return name;
}

std::string_view headerValue(std::string_view line) { return trim(line.substr(line.find(':') + 1)); }

// -1 for a value that is not a plain number: the stack answers that one itself.
long long contentLength(const std::vector<std::string_view> &lines)
{
	for (auto line : lines)
		if (headerName(line) == "content-length") {
			const std::string_view value = headerValue(line);
			if (value.empty() || value.size() > 9)
				return -1;
			long long n = 0;
			for (char c : value) {
				if (c < '0' || c > '9')
					return -1;
				n = n * 10 + (c - '0');
			}
			return n;
		}
	return -1;
}

// The length of the longest "user@host" of a sip: or sips: URI in the line.
std::size_t longestUri(std::string_view line)
{
	std::size_t longest = 0;
	const std::string text = lower(line);
	for (std::size_t at = text.find("sip"); at != std::string::npos; at = text.find("sip", at + 3)) {
		std::size_t begin = at + 3;
		if (begin < text.size() && text[begin] == 's')
			++begin;
		if (begin >= text.size() || text[begin] != ':')
			continue;
		const std::size_t end = text.find_first_of(";>?, \t", ++begin);
		longest = std::max(longest, (end == std::string::npos ? text.size() : end) - begin);
	}
	return longest;
}

SipDatagramGuard::Verdict refuse(Kind kind, std::string_view headers, int code, std::string_view phrase,
                                 std::string reason)
{
	SipDatagramGuard::Verdict v;
	v.reason = std::move(reason);
	v.response = kind == Kind::Request ? SipDatagramGuard::Response(headers, code, phrase) : std::string();
	v.action = v.response.empty() ? SipDatagramGuard::Action::Drop : SipDatagramGuard::Action::Answer;
	return v;
}

} // namespace

SipDatagramGuard::Verdict SipDatagramGuard::Check(std::string_view datagram)
{
	Verdict pass;
	pass.length = datagram.size();
	// Keep-alives (CRLFs) and anything before a start line is left to the stack as it stands.
	std::size_t start = 0;
	while (start < datagram.size() && (datagram[start] == '\r' || datagram[start] == '\n'))
		++start;
	const std::string_view message = datagram.substr(start);
	const std::string_view firstLine = message.substr(0, message.find('\n'));
	const Kind kind = kindOf(trim(firstLine));
	if (kind == Kind::NotSip)
		return pass;

	std::size_t headerEnd = message.find("\r\n\r\n");
	std::size_t bodyStart = headerEnd == std::string_view::npos ? headerEnd : headerEnd + 4;
	if (const std::size_t bare = message.find("\n\n"); bare < headerEnd) {
		headerEnd = bare;
		bodyStart = bare + 2;
	}
	const std::string_view headers = message.substr(0, std::min(headerEnd, message.size()));
	std::string_view startLine;
	std::vector<std::string_view> lines = headerLines(headers, &startLine);

	if (startLine.size() > kMaxLine)
		return refuse(kind, headers, 513, "Message Too Large",
		              "a start line of " + std::to_string(startLine.size()) + " bytes, over " +
		                  std::to_string(kMaxLine));
	for (auto line : lines)
		if (line.size() > kMaxLine)
			return refuse(kind, headers, 513, "Message Too Large",
			              "a " + std::string(line.substr(0, std::min<std::size_t>(line.find(':'), 40))) +
			                  " header of " + std::to_string(line.size()) + " bytes, over " + std::to_string(kMaxLine));
	lines.insert(lines.begin(), startLine);
	for (auto line : lines)
		if (const std::size_t uri = longestUri(line); uri > kMaxUri)
			return refuse(kind, headers, 513, "Message Too Large",
			              "an address of " + std::to_string(uri) + " bytes, over " + std::to_string(kMaxUri));
	lines.erase(lines.begin());
	// The parser takes a NUL for the end of its input and waits for the rest, as with a message cut short.
	if (headers.find('\0') != std::string_view::npos)
		return refuse(kind, headers, 400, "NUL In Headers", "a NUL byte in the headers");
	if (headerEnd == std::string_view::npos)
		return refuse(kind, headers, 400, "Incomplete Message", "no end of the headers in the datagram");

	const long long declared = contentLength(lines);
	const std::size_t bodySize = message.size() - bodyStart;
	if (declared >= 0 && std::size_t(declared) > bodySize)
		return refuse(kind, headers, 400, "Content-Length Too Large",
		              "Content-Length " + std::to_string(declared) + " over a body of " + std::to_string(bodySize) +
		                  " bytes");
	// Whatever follows the body is not part of the message.
	if (declared >= 0)
		pass.length = start + bodyStart + std::size_t(declared);
	return pass;
}

std::string SipDatagramGuard::Response(std::string_view headers, int code, std::string_view phrase)
{
	std::string_view startLine;
	const std::vector<std::string_view> lines = headerLines(headers, &startLine);
	if (startsWith(trim(startLine), "ACK "))
		return "";
	std::string vias, from, to, callId, cseq;
	for (auto line : lines) {
		const std::string name = headerName(line);
		const std::string_view value = headerValue(line);
		if (name == "via")
			vias += "Via: " + std::string(value) + "\r\n";
		else if (name == "from" && from.empty())
			from = value;
		else if (name == "to" && to.empty())
			to = value;
		else if (name == "call-id" && callId.empty())
			callId = value;
		else if (name == "cseq" && cseq.empty())
			cseq = value;
	}
	if (vias.empty() || from.empty() || to.empty() || callId.empty() || cseq.empty())
		return "";
	if (lower(to).find(";tag=") == std::string::npos) {
		static std::atomic<unsigned> next{1};
		to += ";tag=g" + std::to_string(next++);
	}
	std::string out = "SIP/2.0 " + std::to_string(code) + " " + std::string(phrase) + "\r\n";
	out += vias;
	out += "From: " + from + "\r\n";
	out += "To: " + to + "\r\n";
	out += "Call-ID: " + callId + "\r\n";
	out += "CSeq: " + cseq + "\r\n";
	out += "Content-Length: 0\r\n\r\n";
	return out;
}
