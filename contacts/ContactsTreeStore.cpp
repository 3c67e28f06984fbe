// The contact list's rows: Contacts and Groups in the program's database. Name-like columns hold the base64url
// of the ANSI text; every outside value reaches the SQL text through the engine's quoting.
#include "contacts/ContactsTree.h"

#include "calls/MainFrame.h"
#include "contacts/ContactItemData.h"
#include "contacts/ContactsHost.h"
#include "core/DecimalText.h"
#include "core/ProgramObjects.h"
#include "core/TavSQL.h"
#include "core/TavUtility.h"
#include "core/TextConversions.h"

#include "tavrel/Tavrel.h"

#include <algorithm>
#include <vector>

namespace {

// Every name-like value is encoded here both when written and when looked up, so a lookup finds a
// stored row only when the same text was encoded the same way. URI, email and phones bypass this
// and are stored as given.
std::string Encode(const std::string &text) { return TavUtility().Base64Encode(text, true); }

// The first row of a query; found is false when the query failed.
struct FirstRow {
	// Runs the query at once. ok records whether Query succeeded; the field initialisers have
	// already run, so table, rows and columns hold their defaults unless Query writes them.
	explicit FirstRow(const std::string &sql) { ok = theDatabase().Query(sql, table, rows, columns, error); }
	// The table is freed when the row goes out of scope, on success and failure alike, so a
	// pointer from Cell must not outlive this object.
	~FirstRow() { TavSQL::FreeTable(table); }
	// Copying is deleted because two copies would free the same table twice.
	FirstRow(const FirstRow &) = delete;
	FirstRow &operator=(const FirstRow &) = delete;
	// A failed query reports no row even if rows was written, so callers tell a failed query from
	// an empty result only by reading ok themselves.
	bool HasRow() const { return ok && rows > 0; }
	// The cell of the first row; empty for NULL or when there is no row.
	std::string Text(const char *column) const
	{
		const char *cell = HasRow() ? SqlCell(table, columns, 0, column) : nullptr;
		return cell ? cell : "";
	}
	const char *Cell(const char *column) const { return HasRow() ? SqlCell(table, columns, 0, column) : nullptr; }

	char **table = nullptr;
	int rows = 0;
	int columns = 0;
	bool ok = false;
	std::string error;
};

// column must name one of the three selected phone columns. Phones are stored unencoded, so the
// cell comes back as stored, and an unknown URI gives an empty string.
std::string PhoneOf(const std::string &uri, const char *column)
{
	const FirstRow row(
	    SqlFormat("select HomePhone, WorkPhone, MobilePhone from Contacts where SIPUri=%Q", uri.c_str()));
	return row.Text(column);
}

} // namespace

std::string CContactsTree::DisplayName(const std::string &firstName, const std::string &lastName,
                                       const std::string &nickName)
{
	// The nickname wins when present; otherwise first and last are joined by a space. ("Ann",
	// "Lee", "") gives "Ann Lee", ("Ann", "Lee", "Al") gives "Al", and all three empty give a
	// single space.
	return nickName.empty() ? firstName + " " + lastName : nickName;
}

std::string CContactsTree::IconPathOf(const std::string &avatarPath) { return CMainFrame::AvatarIcoPath(avatarPath); }

bool CContactsTree::ContactExists(const std::string &uri)
{
	const FirstRow row(SqlFormat("select SIPUri from Contacts where SIPUri=%Q", uri.c_str()));
	// A failed lookup answers true. AddNewContact then stores nothing for a URI it could not
	// check, and UpdateContact goes on to its update.
	return !row.ok || row.rows > 0;
}

std::string CContactsTree::GetContactIcon(const std::string &uri)
{
	if (uri.empty())
		return "";
	const FirstRow row(SqlFormat("select Icon from Contacts where SIPUri=%Q", uri.c_str()));
	// Icon holds the encoded icon path that AddNewContact and UpdateContact wrote; it is decoded
	// back to that path here.
	return TavUtility().Base64Decode(row.Text("Icon"));
}

void CContactsTree::GetSubscriptionState(const std::string &uri, int &subscribeId, bool &accepted, bool &subscribed)
{
	const FirstRow row(
	    SqlFormat("select subscribed, acceptedsubscribed, subscribeid from Contacts where SIPUri=%Q", uri.c_str()));
	// With no row, or a failed query, the three outputs keep the caller's values, so callers must
	// set defaults first.
	if (!row.HasRow())
		return;
	subscribed = DecimalValue(row.Cell("subscribed")) != 0;
	accepted = DecimalValue(row.Cell("acceptedsubscribed")) != 0;
	subscribeId = DecimalValue(row.Cell("subscribeid"));
}

std::string CContactsTree::GetWorkPhone(const std::string &uri) { return PhoneOf(uri, "WorkPhone"); }

std::string CContactsTree::GetMobilePhone(const std::string &uri) { return PhoneOf(uri, "MobilePhone"); }

std::string CContactsTree::GetHomePhone(const std::string &uri) { return PhoneOf(uri, "HomePhone"); }

void CContactsTree::SetSubscribeId(const std::string &uri, int subscribeId)
{
	theDatabase().Exec(SqlFormat("update Contacts set subscribeid=%d where SIPUri=%Q", subscribeId, uri.c_str()));
}

void CContactsTree::DeleteContactRow(HTREEITEM item)
{
	// Items without contact data, such as group items, delete nothing. The stored URI is ANSI,
	// hence the conversion.
	if (const ContactItemData *data = GetContactData(item))
		theDatabase().Exec(SqlFormat("delete from Contacts where SIPUri=%Q", WideToAnsi(data->strSipUri).c_str()));
}

void CContactsTree::AddGroupRow(const std::string &groupName)
{
	if (groupName.empty())
		return;
	const std::string encoded = Encode(groupName);
	const FirstRow row(SqlFormat("select * from Groups where GroupName=%Q", encoded.c_str()));
	// Inserts only when the lookup succeeded and found no row, so a failed lookup never adds a
	// duplicate. Ordinary groups take GroupKey 0.
	if (row.ok && row.rows == 0)
		theDatabase().Exec(SqlFormat("insert into Groups (GroupName, GroupKey) values (%Q, 0)", encoded.c_str()));
}

void CContactsTree::DeleteGroupRow(HTREEITEM item)
{
	// The row is matched by the item's label, encoded. It is found only when the row's name was
	// stored from that same text.
	const std::string label = WideToAnsi(GetItemText(item));
	if (label.empty())
		return;
	theDatabase().Exec(SqlFormat("delete from Groups where GroupName=%Q", Encode(label).c_str()));
}

HTREEITEM CContactsTree::EnsureGroup(const std::string &groupLabel)
{
	// An existing item is returned before the empty check, so only a missing group with an empty
	// label yields null here.
	if (HTREEITEM group = FindGroupItem(groupLabel))
		return group;
	if (groupLabel.empty())
		return nullptr;
	// The default group's row is the one of key 10, whose name start-up keeps at the current label.
	if (AnsiToWide(groupLabel) == DefaultGroupLabel()) {
		const std::string encoded = Encode(groupLabel);
		const FirstRow row(SqlFormat("select * from Groups where GroupKey=%d", kDefaultGroupKey));
		// No default row inserts one under the current label, a row whose name differs is renamed,
		// and a failed query changes nothing.
		if (row.ok && row.rows == 0)
			theDatabase().Exec(SqlFormat("insert into Groups (GroupName, GroupKey) values (%Q, %d)", encoded.c_str(),
			                             kDefaultGroupKey));
		else if (row.HasRow() && row.Text("GroupName") != encoded)
			theDatabase().Exec(
			    SqlFormat("update Groups set GroupName=%Q where GroupKey=%d", encoded.c_str(), kDefaultGroupKey));
	} else {
		AddGroupRow(groupLabel);
	}
	// The item is appended whatever the store did, so the group shows even when its row could not
	// be written.
	return AppendGroupItem(AnsiToWide(groupLabel));
}

void CContactsTree::SubscribePresence(const std::string &uri)
{
	TAVREL_HANDLE sdk = m_pHost ? m_pHost->GetSdkHandle() : nullptr;
	if (sdk)
		Tavrel_presenceSubscribeContact(sdk, uri.c_str(), kSubscribeSubject);
}

HTREEITEM CContactsTree::AddNewContact(const std::string &firstName, const std::string &lastName,
                                       const std::string &nickName, const std::string &jobTitle, const std::string &uri,
                                       const std::string &email, const std::string &homePhone,
                                       const std::string &workPhone, const std::string &mobilePhone,
                                       const std::string &groupLabel, const std::string &avatarPath,
                                       bool updateIfPresent, bool accepted, int subscribeId, bool subscribeNow)
{
	// The tree uses the label as given while the row stores its canonical name; the load maps the
	// default group's stored name back to its current label.
	const std::string groupName = CMainFrame::CanonicalGroupName(groupLabel);
	const std::string iconPath = IconPathOf(avatarPath);
	TavSQL &db = theDatabase();
	// An existing URI never gets a second row or item. With updateIfPresent only its acceptance
	// and subscribe id are refreshed, and null is returned either way, so null also means the
	// contact was not newly shown.
	if (ContactExists(uri)) {
		if (updateIfPresent)
			db.Exec(SqlFormat("update Contacts set acceptedsubscribed=%d, subscribeid=%d where SIPUri=%Q",
			                  accepted ? 1 : 0, subscribeId, uri.c_str()));
		return nullptr;
	}
	// New rows start unblocked and marked subscribed (blocked 0, subscribed 1), so the next load
	// subscribes presence for them.
	const bool inserted = db.Exec(SqlFormat(
	    "insert into Contacts (SIPUri, Email, HomePhone, WorkPhone, MobilePhone, FirstName, LastName, NickName, "
	    "JobTitle, GroupName, Icon, blocked, subscribed, acceptedsubscribed, subscribeid) values (%Q, %Q, %Q, %Q, "
	    "%Q, %Q, %Q, %Q, %Q, %Q, %Q, 0, 1, %d, %d)",
	    uri.c_str(), email.c_str(), homePhone.c_str(), workPhone.c_str(), mobilePhone.c_str(),
	    Encode(firstName).c_str(), Encode(lastName).c_str(), Encode(nickName).c_str(), Encode(jobTitle).c_str(),
	    Encode(groupName).c_str(), Encode(iconPath).c_str(), accepted ? 1 : 0, subscribeId));
	// A contact the store did not take is not shown: it would be gone at the next sign-in.
	if (!inserted)
		return nullptr;
	// A group without a row or item gets both, so the contact is never stored yet invisible.
	if (!EnsureGroup(groupLabel))
		return nullptr;
	HTREEITEM item =
	    InsertContactItem(DisplayName(firstName, lastName, nickName), uri, groupLabel, iconPath, kOfflineStatus);
	if (subscribeNow)
		SubscribePresence(uri);
	return item;
}

std::vector<HTREEITEM> CContactsTree::GroupItems() const
{
	std::vector<HTREEITEM> groups;
	// Only the root level is walked. The vector is a snapshot, so callers may delete groups while
	// looping over it.
	for (HTREEITEM group = GetRootItem(); group; group = GetNextSiblingItem(group))
		groups.push_back(group);
	return groups;
}

void CContactsTree::ForgetUndoneImport(std::vector<HTREEITEM> &shown, const std::vector<HTREEITEM> &groupsBefore)
{
	for (HTREEITEM item : shown)
		DeleteContactItem(item, true);
	shown.clear();
	// A group the import added goes too when its row went with the transaction (an emptied one stored before
	// stays, as a load would show it).
	for (HTREEITEM group : GroupItems()) {
		// Groups present before the import, and groups still holding contacts, are kept.
		if (std::find(groupsBefore.begin(), groupsBefore.end(), group) != groupsBefore.end() || !IsEmptyGroup(group))
			continue;
		const std::string name = Encode(WideToAnsi(GetItemText(group)));
		const FirstRow row(SqlFormat("select GroupName from Groups where GroupName=%Q", name.c_str()));
		// A group item is removed only when the lookup succeeded and found no row; a failed lookup
		// keeps it.
		if (row.ok && row.rows == 0)
			DeleteItem(group);
	}
}

void CContactsTree::UpdateContact(const std::string &firstName, const std::string &lastName,
                                  const std::string &nickName, const std::string &jobTitle, const std::string &uri,
                                  const std::string &email, const std::string &homePhone, const std::string &workPhone,
                                  const std::string &mobilePhone, const std::string &groupLabel,
                                  const std::string &avatarPath)
{
	// An unknown URI changes nothing; a failed lookup counts as existing, as ContactExists answers
	// true.
	if (!ContactExists(uri))
		return;
	const std::string groupName = CMainFrame::CanonicalGroupName(groupLabel);
	const std::string iconPath = IconPathOf(avatarPath);
	// Email and phones are written as given, while names, job title, group and icon are encoded,
	// matching AddNewContact.
	const bool updated = theDatabase().Exec(
	    SqlFormat("update Contacts set FirstName=%Q, LastName=%Q, NickName=%Q, Email=%Q, HomePhone=%Q, WorkPhone=%Q, "
	              "MobilePhone=%Q, JobTitle=%Q, GroupName=%Q, Icon=%Q where SIPUri=%Q",
	              Encode(firstName).c_str(), Encode(lastName).c_str(), Encode(nickName).c_str(), email.c_str(),
	              homePhone.c_str(), workPhone.c_str(), mobilePhone.c_str(), Encode(jobTitle).c_str(),
	              Encode(groupName).c_str(), Encode(iconPath).c_str(), uri.c_str()));
	// The group row and item are ensured only after the contact's row took its new group name.
	if (updated)
		EnsureGroup(groupLabel);
	// Only the icon and display name of a shown item change here; its place in the tree is left as
	// it was.
	if (ContactItemData *data = GetContactData(FindContact(uri))) {
		// The new avatar shows also where the old one had not loaded.
		data->hIcon = m_avatars.Get(AnsiToWide(iconPath));
		data->strDisplayName = AnsiToWide(DisplayName(firstName, lastName, nickName));
		Invalidate();
	}
}

void CContactsTree::MoveGroupContacts(const std::string &fromLabel, const std::string &toLabel)
{
	// The load shows a contact under the group whose label matches its stored name ignoring case, so every
	// spelling of the old name moves; the default group's fixed name stays its own.
	const CString from = AnsiToWide(CMainFrame::CanonicalGroupName(fromLabel));
	// Only the target is encoded. Stored names are compared after decoding, while each update
	// matches a stored encoded value exactly.
	const std::string to = Encode(CMainFrame::CanonicalGroupName(toLabel));
	TavSQL &db = theDatabase();
	char **table = nullptr;
	int rows = 0, columns = 0;
	std::string error;
	// A failed query moves nothing. FirstRow is not used here because every row is needed, not
	// just the first.
	if (!db.Query("select distinct GroupName from Contacts", table, rows, columns, error))
		return;
	std::vector<std::string> stored;
	for (int row = 0; row < rows; ++row) {
		const char *cell = SqlCell(table, columns, row, "GroupName");
		if (!cell)
			continue;
		const std::string name = TavUtility().Base64Decode(cell);
		// With from "work", stored names "Work" and "WORK" both match. Each is collected as its
		// own encoded value, since each spelling encodes differently and needs its own update.
		if (name != kDefaultGroupName && AnsiToWide(name).CompareNoCase(from.GetString()) == 0)
			stored.push_back(cell);
	}
	// The table is freed before the updates run, which is why the matching values were copied out
	// first.
	TavSQL::FreeTable(table);
	for (const std::string &value : stored)
		db.Exec(SqlFormat("update Contacts set GroupName=%Q where GroupName=%Q", to.c_str(), value.c_str()));
}
