// Whether the stack can take a SIP address whole. The stack writes a watched address as a name-address whose
// display name is the user part ("user" <sip:user@host>) into a buffer of kStackAddressText characters and
// parses that text again; an address that does not fit is cut there, and a cut right after the "@" leaves an
// address without a host that the stack then dereferences. Such an address is never handed to it.
#pragma once

#include <string>

namespace tavrel {

constexpr size_t kStackAddressText = 1023;
// The DNS bound of a host name; also keeps the user part's share of the text above.
constexpr size_t kMaxHostLength = 253;

// uri: "sip:user@host[:port][;params]", with or without the scheme.
bool SipUriFitsStack(const std::string &uri);

} // namespace tavrel
