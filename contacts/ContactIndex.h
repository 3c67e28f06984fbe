// ContactIndex: the contact items of the tree by URI, so that a presence event or a message finds its contact
// without walking the tree or reading the Contacts table. Entries are added as items are made; an entry whose
// item went (the tree's handles are never reused, so a gone handle names nothing) is dropped when a look-up
// meets it. The tree checks each candidate against its item.
#pragma once

#include "win/WinTypes.h"

#include <string>
#include <unordered_map>
#include <vector>

class ContactIndex {
public:
	struct Entry {
		std::string uri; // the item's URI as stored
		HTREEITEM item;
	};

	void Add(const std::string &uri, HTREEITEM item);
	// The record moved to another item (a status change re-inserts it).
	void Moved(const std::string &uri, HTREEITEM from, HTREEITEM to);
	void Clear();
	// The entries that may name the same address as uri (SipAddress.h), in the order they were added; valid
	// tells which still stand (the others are dropped).
	template <typename Valid> std::vector<Entry> SameAddress(const std::string &uri, Valid valid)
	{
		return Candidates(m_byAddress, AddressKey(uri), valid);
	}
	// The entries whose URI equals uri ignoring case (ASCII letters); a URI with other characters has none.
	template <typename Valid> std::vector<Entry> SameText(const std::string &uri, Valid valid)
	{
		return Candidates(m_byText, TextKey(uri), valid);
	}
	// Whether a URI's ignoring-case matches can be found here (ASCII only).
	static bool Indexable(const std::string &uri);

private:
	using Map = std::unordered_map<std::string, std::vector<Entry>>;
	static std::string AddressKey(const std::string &uri);
	static std::string TextKey(const std::string &uri);
	template <typename Valid> static std::vector<Entry> Candidates(Map &map, const std::string &key, Valid valid)
	{
		auto it = map.find(key);
		if (it == map.end())
			return {};
		std::vector<Entry> &entries = it->second;
		std::erase_if(entries, [&](const Entry &e) { return !valid(e); });
		std::vector<Entry> found = entries;
		if (entries.empty())
			map.erase(it);
		return found;
	}

	Map m_byAddress, m_byText;
};
