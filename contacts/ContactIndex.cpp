/*
 * Finds contact tree items by URI through two maps. One is keyed by the parsed address and ignores
 * the port. The other is keyed by the lower-cased text of ASCII-only URIs. Add puts each item into
 * both maps where it fits, Moved moves an entry from the item's old handle to the new one, and the
 * header's look-ups drop entries that no longer hold.
 */
#include "contacts/ContactIndex.h"

#include "contacts/SipAddress.h"

#include <cctype>

namespace {

std::string Lower(std::string text)
{
	for (char &c : text)
		c = char(std::tolower(static_cast<unsigned char>(c)));
	return text;
}

} // namespace

bool ContactIndex::Indexable(const std::string &uri)
{
	for (char c : uri)
		if (static_cast<unsigned char>(c) >= 0x80)
			return false;
	return true;
}

// The port plays no part: two addresses are the same when either side gives none.
std::string ContactIndex::AddressKey(const std::string &uri)
{
	SipAddress address;
	if (!SipAddress::Parse(uri, address))
		return "=" + uri;
	return address.scheme + ":" + address.user + "@" + address.host;
}

std::string ContactIndex::TextKey(const std::string &uri) { return Lower(uri); }

void ContactIndex::Add(const std::string &uri, HTREEITEM item)
{
	m_byAddress[AddressKey(uri)].push_back({uri, item});
	if (Indexable(uri))
		m_byText[TextKey(uri)].push_back({uri, item});
}

void ContactIndex::Moved(const std::string &uri, HTREEITEM from, HTREEITEM to)
{
	for (Map *map : {&m_byAddress, &m_byText}) {
		// A URI left out of the text map is simply not found there and is skipped.
		auto it = map->find(map == &m_byAddress ? AddressKey(uri) : TextKey(uri));
		if (it == map->end())
			continue;
		for (Entry &entry : it->second)
			if (entry.item == from)
				entry.item = to;
	}
}

void ContactIndex::Clear()
{
	m_byAddress.clear();
	m_byText.clear();
}
