/*
 * Looks up message-map entries: each map is an entry array ended by an End entry plus a function
 * giving its base map, and the search walks a class's map and then each base in turn, returning
 * the first match. CCmdTarget's own map is empty and has no base.
 */
#include "win/CmdTarget.h"

const AFX_MSGMAP *CCmdTarget::GetMessageMap() const { return GetThisMessageMap(); }

const AFX_MSGMAP *CCmdTarget::GetThisMessageMap()
{
	static const AFX_MSGMAP_ENTRY entries[] = {{AfxMapKind::End, 0, 0, 0, 0, nullptr, nullptr}};
	static const AFX_MSGMAP map = {nullptr, &entries[0]};
	return &map;
}

// Message and Registered lookups match either kind by message number; a registered entry still
// zero never matches. Command and Notify also need the code and an ID in the entry's inclusive
// range.
static bool EntryMatches(const AFX_MSGMAP_ENTRY &entry, AfxMapKind kind, UINT message, UINT code, UINT id)
{
	switch (kind) {
	case AfxMapKind::Message:
	case AfxMapKind::Registered:
		if (entry.kind == AfxMapKind::Message)
			return entry.nMessage == message;
		if (entry.kind == AfxMapKind::Registered)
			return entry.pRegistered && *entry.pRegistered != 0 && *entry.pRegistered == message;
		return false;
	case AfxMapKind::ThreadMessage:
		return entry.kind == AfxMapKind::ThreadMessage && entry.nMessage == message;
	case AfxMapKind::Command:
	case AfxMapKind::Notify:
		return entry.kind == kind && entry.nCode == code && id >= entry.nID && id <= entry.nLastID;
	case AfxMapKind::CommandReflect:
	case AfxMapKind::NotifyReflect:
		return entry.kind == kind && entry.nCode == code;
	case AfxMapKind::End:
		break;
	}
	return false;
}

const AFX_MSGMAP_ENTRY *AfxFindMessageEntry(const AFX_MSGMAP *map, AfxMapKind kind, UINT message, UINT code, UINT id)
{
	for (; map; map = map->pfnGetBaseMap ? map->pfnGetBaseMap() : nullptr) {
		for (const AFX_MSGMAP_ENTRY *entry = map->lpEntries; entry && entry->kind != AfxMapKind::End; ++entry) {
			if (EntryMatches(*entry, kind, message, code, id))
				return entry;
		}
	}
	return nullptr;
}
