// The contact editor in its three modes: what it shows from the stored row, what Save stores, the required
// fields, the group and avatar choices, and the completion of the typed SIP number.
#include "ContactsFixture.h"

#include "calls/MessageBox.h"
#include "contacts/ContactDetailsWnd.h"
#include "contacts/SipUriCompletion.h"
#include "core/ProgramObjects.h"
#include "core/TavSQL.h"
#include "core/TavUtility.h"
#include "core/TextConversions.h"
#include "core/UserInfo.h"

#include "support/ModalRun.h"
#include "support/WindowSnapshot.h"
#include "win/ComboBox.h"
#include "win/Dialogs.h"
#include "win/Edit.h"
#include "win/Messages.h"

#include <QImage>

#include <optional>

namespace {

using Editor = CContactDetailsWnd;

// A missing control reads as "<no control>", so a wrong id fails a comparison with readable text
// instead of crashing.
CString Text(CWnd &w, UINT id)
{
	CWnd *control = w.GetDlgItem(int(id));
	return control ? control->GetWindowTextString() : CString(L"<no control>");
}

// Sets the control's whole text at once from UTF-8, without keystrokes; the assert stops the step
// if the id is absent.
void Type(CWnd &w, UINT id, const std::string &utf8)
{
	CWnd *control = w.GetDlgItem(int(id));
	ASSERT_NE(control, nullptr) << id;
	control->SetWindowText(CStringFromUtf8(utf8));
}

// Sends the WM_COMMAND a clicked button sends, with the button's handle in lParam, so the dialog's
// command handler runs as for a real click.
void Click(CWnd &w, UINT id)
{
	CWnd *button = w.GetDlgItem(int(id));
	ASSERT_NE(button, nullptr) << id;
	w.SendMessage(WM_COMMAND, MAKEWPARAM(WORD(id), WORD(BN_CLICKED)), LPARAM(button->GetSafeHwnd()));
}

// A missing control counts as not read-only, so a test that expects read-only fails on an absent
// box.
bool ReadOnly(CWnd &w, UINT id)
{
	CWnd *control = w.GetDlgItem(int(id));
	return control && (control->GetStyle() & ES_READONLY) != 0;
}

bool Enabled(CWnd &w, UINT id)
{
	CWnd *control = w.GetDlgItem(int(id));
	return control && control->IsWindowEnabled();
}

// Requires the group control to exist as a CComboBox.
CComboBox &Groups(CWnd &w) { return *dynamic_cast<CComboBox *>(w.GetDlgItem(Editor::IDC_CMB_GROUP)); }

std::vector<std::string> GroupItems(CWnd &w)
{
	std::vector<std::string> items;
	CComboBox &combo = Groups(w);
	for (int i = 0; i < combo.GetCount(); ++i) {
		CString item;
		combo.GetLBText(i, item);
		items.push_back(U8(item));
	}
	return items;
}

std::string SelectedGroup(CWnd &w)
{
	CComboBox &combo = Groups(w);
	CString item;
	// No selection reads as "(none)", which is no group name the tests use.
	if (combo.GetCurSel() < 0)
		return "(none)";
	combo.GetLBText(combo.GetCurSel(), item);
	return U8(item);
}

// The seven edit boxes whose read-only state add and view mode set.
constexpr UINT kEditBoxes[] = {Editor::IDC_EDT_SIPNUMBER, Editor::IDC_EDT_FIRSTNAME, Editor::IDC_EDT_LASTNAME,
                               Editor::IDC_EDT_EMAIL,     Editor::IDC_EDT_HOMEPHONE, Editor::IDC_EDT_MOBILE,
                               Editor::IDC_EDT_WORKPHONE};

} // namespace

class ContactEditorTest : public ContactsTest {
protected:
	void SetUp() override
	{
		ContactsTest::SetUp();
		// Each test starts with an account on pbx.example port 5060, against which bare numbers
		// are completed.
		theUser() = UserInfo();
		theUser().ProxyServer = "pbx.example";
		theUser().ProxyPort = 5060;
	}
	void TearDown() override
	{
		SetFileDialogHandlerForTesting({});
		// The user is reset, so the next test does not inherit this account.
		theUser() = UserInfo();
		ContactsTest::TearDown();
	}

	// Runs the editor in the mode on the URI or number; act sees the window once it shows.
	INT_PTR Run(int mode, const std::string &uri, std::function<void(CWnd &)> act, ExpectModalRun::Aside aside = {})
	{
		// The editor lives on this stack frame; act gets its window under the step name "contact
		// editor", aside is passed on for other windows such as message boxes, and DoModal returns
		// the code the dialog ended with.
		Editor editor;
		editor.SetContactsTree(&Tree());
		editor.SetMode(mode);
		editor.SetSipUri(uri);
		ExpectModalRun run({{"contact editor", std::move(act)}}, std::move(aside));
		return editor.DoModal(nullptr);
	}

	// Every message box the editor shows is answered and its text kept.
	ExpectModalRun::Aside AnswerMessages()
	{
		// Windows that are not message boxes return false and are left alone.
		return [this](CWnd &w) {
			auto *box = dynamic_cast<CMessageBox *>(&w);
			if (!box)
				return false;
			messages.push_back(U8(box->GetText()));
			box->EndDialog(IDOK);
			return true;
		};
	}

	std::string ContactColumns(const std::string &uri)
	{
		// Exactly one row is expected; any other count comes back as "(N rows)", so the mismatch
		// shows in the assertion.
		const std::vector<std::string> rows = Rows(SqlFormat(
		    "select SIPUri, FirstName, LastName, Email, HomePhone, WorkPhone, MobilePhone, GroupName, Icon, subscribed "
		    "from Contacts where SIPUri=%Q",
		    uri.c_str()));
		if (rows.size() != 1)
			return "(" + std::to_string(rows.size()) + " rows)";
		// Names decoded, so a failure reads as text.
		std::vector<std::string> cells;
		std::string cell;
		// A bar is appended so the last cell is pushed as well: "a|b" gives {"a", "b"}.
		for (char c : rows[0] + "|") {
			if (c != '|') {
				cell += c;
				continue;
			}
			cells.push_back(cell);
			cell.clear();
		}
		// Columns 1, 2, 7 and 8 of the select (FirstName, LastName, GroupName, Icon) are stored
		// base64 and decoded here.
		for (size_t i : {1u, 2u, 7u, 8u})
			cells[i] = TavUtility().Base64Decode(cells[i]);
		std::string joined;
		// Joined back with bars, so the whole row compares as one string.
		for (const std::string &c : cells)
			joined += (joined.empty() ? "" : "|") + c;
		return joined;
	}

	std::string AvatarsFolder() const { return program + "/Skins/Orvane/avatars"; }

	std::vector<std::string> messages;
};

TEST(SipUriCompletion, CompletesAgainstTheSignedInAccount)
{
	struct Case {
		const char *typed;
		const char *server; // "" : no account signed in
		int port;
		std::optional<std::string> uri; // nullopt: refused
	};
	const Case cases[] = {
	    {"1001", "pbx.example", 5060, "sip:1001@pbx.example"},
	    {"1001", "pbx.example", 5099, "sip:1001@pbx.example:5099"},
	    {"bob@host.example", "pbx.example", 5099, "sip:bob@host.example:5099"},
	    {"bob@host.example", "pbx.example", 5060, "sip:bob@host.example"},
	    // The colon of "sip:" counts: no port is added.
	    {"sip:bob@host.example", "pbx.example", 5099, "sip:bob@host.example"},
	    {"bob@host.example:5070", "pbx.example", 5099, "sip:bob@host.example:5070"},
	    {"sip:1001", "pbx.example", 5099, "sip:1001@pbx.example:5099"},
	    // Signed out: nothing of an account to add.
	    {"1001", "", 0, std::nullopt},
	    {"bob@host.example", "", 0, "sip:bob@host.example"},
	    {"sip:bob@host.example", "", 0, "sip:bob@host.example"},
	};
	for (const Case &c : cases) {
		// Sentinel: a refused case must leave it as it was, so CompleteSipUri writes the output
		// only when it succeeds.
		CString uri = L"untouched";
		const bool completed = CompleteSipUri(CStringFromUtf8(c.typed), {c.server, c.port}, uri);
		EXPECT_EQ(completed, c.uri.has_value()) << c.typed << " / " << c.server << ":" << c.port;
		EXPECT_EQ(U8(uri), c.uri.value_or("untouched")) << c.typed << " / " << c.server << ":" << c.port;
	}
}

TEST_F(ContactEditorTest, AddStoresTheCompletedContactShowsItAndSubscribes)
{
	StoreGroup("Work");
	Load();
	theUser().ProxyPort = 5099;
	const INT_PTR result = Run(Editor::MODE_ADD, "1001", [&](CWnd &w) {
		EXPECT_EQ(U8(Text(w, Editor::IDC_EDT_SIPNUMBER)), "1001");
		EXPECT_EQ(U8(Text(w, Editor::IDC_STA_TITLE)), "Contact Details");
		EXPECT_EQ(U8(Text(w, Editor::IDC_BTN_SAVECONTACT)), "Save");
		for (UINT id : kEditBoxes)
			EXPECT_FALSE(ReadOnly(w, id)) << id;
		Type(w, Editor::IDC_EDT_FIRSTNAME, "Zoë");
		Type(w, Editor::IDC_EDT_LASTNAME, "O'Neil");
		Type(w, Editor::IDC_EDT_EMAIL, "zoe@mail.example");
		Type(w, Editor::IDC_EDT_MOBILE, "0170 1");
		// Index 1 is Work, behind the default label at index 0.
		Groups(w).SetCurSel(1);
		Click(w, Editor::IDC_BTN_SAVECONTACT);
	});
	EXPECT_EQ(result, IDOK);
	const std::string uri = "sip:1001@pbx.example:5099";
	// Home and work phone stay empty; the group is Work, the icon is the first avatar, face01.ico,
	// and subscribed is 1.
	EXPECT_EQ(ContactColumns(uri),
	          uri + "|Zoë|O'Neil|zoe@mail.example|||0170 1|Work|" + program + "/Skins/Orvane/avatars/face01.ico|1");
	// Adding subscribes to the new contact once.
	EXPECT_EQ(Subscriptions(), std::vector<std::string>{uri});
	ASSERT_NE(Contact(uri), nullptr);
	// The new contact shows at once under the Work group item.
	EXPECT_EQ(U8(Tree().GetItemText(Tree().GetParentItem(Contact(uri)))), "Work");
}

TEST_F(ContactEditorTest, RequiredFieldsKeepTheEditorOpenAndStoreNothing)
{
	struct Case {
		const char *first;
		const char *number;
		bool signedIn;
		const char *said;
	};
	const char *const missing = "Please enter at least the first name and the SIP number.";
	const Case cases[] = {
	    {"", "1001", true, missing},
	    {"Ann", "", true, missing},
	    {"", "1001", false, missing},
	    // Both typed, but a bare number has no server while no account is signed in.
	    {"Ann", "1001", false,
	     "Sign in first, or enter the SIP number with its server (for example 1001@sip.example.com)."},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(std::string(c.first) + " / " + c.number + (c.signedIn ? "" : " / signed out"));
		messages.clear();
		TavrelRecording::ClearCalls();
		// The SDK handle is kept and cleared to act as signed out, then put back after the run for
		// the next case and teardown.
		const TAVREL_HANDLE sdk = host.handle;
		if (!c.signedIn)
			host.handle = nullptr;
		bool stayedOpen = false;
		const INT_PTR result = Run(
		    Editor::MODE_ADD, "",
		    [&](CWnd &w) {
			    Type(w, Editor::IDC_EDT_FIRSTNAME, c.first);
			    Type(w, Editor::IDC_EDT_SIPNUMBER, c.number);
			    Click(w, Editor::IDC_BTN_SAVECONTACT);
			    // Checked before Cancel: the window is still visible and keeps the typed name, so
			    // Save did not close it.
			    stayedOpen = w.IsWindowVisible() && U8(Text(w, Editor::IDC_EDT_FIRSTNAME)) == c.first;
			    Click(w, Editor::IDC_BTN_CANCEL);
		    },
		    AnswerMessages());
		host.handle = sdk;
		EXPECT_TRUE(stayedOpen);
		// Cancel's id is the dialog's result, so nothing closed it through Save.
		EXPECT_EQ(result, Editor::IDC_BTN_CANCEL);
		EXPECT_EQ(messages, std::vector<std::string>{c.said});
		// No row and no subscription for any case.
		EXPECT_EQ(Rows("select SIPUri from Contacts"), std::vector<std::string>{});
		EXPECT_EQ(Subscriptions(), std::vector<std::string>{});
	}
}

TEST_F(ContactEditorTest, EditShowsTheRowKeepsTheAddressAndTheAvatar)
{
	// A stored avatar other than the default, so the test sees that Edit keeps it.
	const std::string avatar = program + "/Skins/Orvane/avatars/face07.ico";
	// Workshop is stored before Work, so a match on the start of the name would select the wrong
	// group.
	StoreGroup("Workshop");
	StoreGroup("Work");
	StoreContact({.uri = "sip:ann@pbx.example",
	              .nick = "",
	              .group = "Work",
	              .first = "Ann",
	              .last = "Lee",
	              .icon = avatar,
	              .workPhone = "555"});
	Load();
	TavrelRecording::ClearCalls();
	const INT_PTR result = Run(Editor::MODE_EDIT, "sip:ann@pbx.example", [&](CWnd &w) {
		EXPECT_EQ(U8(Text(w, Editor::IDC_EDT_SIPNUMBER)), "sip:ann@pbx.example");
		EXPECT_EQ(U8(Text(w, Editor::IDC_EDT_FIRSTNAME)), "Ann");
		EXPECT_EQ(U8(Text(w, Editor::IDC_EDT_LASTNAME)), "Lee");
		EXPECT_EQ(U8(Text(w, Editor::IDC_EDT_WORKPHONE)), "555");
		// Edit mode keeps the address read-only, while the other fields can be changed.
		EXPECT_TRUE(ReadOnly(w, Editor::IDC_EDT_SIPNUMBER));
		EXPECT_FALSE(ReadOnly(w, Editor::IDC_EDT_FIRSTNAME));
		EXPECT_TRUE(Enabled(w, Editor::IDC_CMB_GROUP));
		EXPECT_TRUE(Enabled(w, Editor::IDC_BTN_SELECTPIC));
		// "Workshop" comes first and starts like "Work": only the whole name selects.
		EXPECT_EQ(GroupItems(w), (std::vector<std::string>{DefaultLabel(), "Workshop", "Work"}));
		EXPECT_EQ(SelectedGroup(w), "Work");
		Type(w, Editor::IDC_EDT_FIRSTNAME, "Anne");
		Click(w, Editor::IDC_BTN_SAVECONTACT);
	});
	EXPECT_EQ(result, IDOK);
	// Only the first name changed; the icon is still the stored avatar and subscribed stays 1.
	EXPECT_EQ(ContactColumns("sip:ann@pbx.example"), "sip:ann@pbx.example|Anne|Lee|||555||Work|" + avatar + "|1");
	// Editing does not subscribe again.
	EXPECT_EQ(Subscriptions(), std::vector<std::string>{});
}

TEST_F(ContactEditorTest, GroupChoiceOfTheStoredGroup)
{
	struct Case {
		std::string stored;
		std::string selected;
	};
	StoreGroup("Work");
	// Only a stored group whose whole name matches is selected; Friends shows as the default
	// label, while the prefix "Wo" and "Gone", which has no group row, fall back to it.
	const std::vector<Case> cases = {
	    {"Friends", DefaultLabel()}, {"Work", "Work"}, {"Wo", DefaultLabel()}, {"Gone", DefaultLabel()}};
	for (const Case &c : cases) {
		// The table is emptied each time, so the one row the editor reads is this case's.
		ASSERT_TRUE(theDatabase().Exec("delete from Contacts"));
		StoreContact({.uri = "sip:g@pbx.example", .nick = "G", .group = c.stored});
		Run(Editor::MODE_VIEW, "sip:g@pbx.example", [&](CWnd &w) {
			EXPECT_EQ(SelectedGroup(w), c.selected) << c.stored;
			w.EndDialog(IDCANCEL);
		});
	}
}

TEST_F(ContactEditorTest, ViewShowsEverythingReadOnlyAndSaveOnlyCloses)
{
	StoreContact({.uri = "sip:vic@pbx.example", .nick = "", .group = "Friends", .first = "Vic", .last = "Tor"});
	// All rows beforehand, to show that Save in view mode stores nothing.
	const std::vector<std::string> before = Rows("select * from Contacts");
	const INT_PTR result = Run(Editor::MODE_VIEW, "sip:vic@pbx.example", [&](CWnd &w) {
		for (UINT id : kEditBoxes)
			EXPECT_TRUE(ReadOnly(w, id)) << id;
		EXPECT_FALSE(Enabled(w, Editor::IDC_CMB_GROUP));
		EXPECT_FALSE(Enabled(w, Editor::IDC_BTN_SELECTPIC));
		EXPECT_EQ(U8(Text(w, Editor::IDC_EDT_FIRSTNAME)), "Vic");
		Type(w, Editor::IDC_EDT_EMAIL, "changed@example");
		Click(w, Editor::IDC_BTN_SAVECONTACT);
	});
	// Save only closes the view, ending it with IDCANCEL, and the changed email is not stored.
	EXPECT_EQ(result, IDCANCEL);
	EXPECT_EQ(Rows("select * from Contacts"), before);
}

TEST_F(ContactEditorTest, MissingRowShowsEmptyEditableFields)
{
	// No row is stored for the address: the fields stay empty and the address stays editable.
	Run(Editor::MODE_EDIT, "sip:gone@pbx.example", [&](CWnd &w) {
		EXPECT_EQ(U8(Text(w, Editor::IDC_EDT_SIPNUMBER)), "");
		EXPECT_FALSE(ReadOnly(w, Editor::IDC_EDT_SIPNUMBER));
		w.EndDialog(IDCANCEL);
	});
}

TEST_F(ContactEditorTest, EmptyGroupsTableOffersTheDefaultGroupOnly)
{
	// With no group rows the combo still offers the default label and selects it.
	ASSERT_TRUE(theDatabase().Exec("delete from Groups"));
	Run(Editor::MODE_ADD, "", [&](CWnd &w) {
		EXPECT_EQ(GroupItems(w), std::vector<std::string>{DefaultLabel()});
		EXPECT_EQ(SelectedGroup(w), DefaultLabel());
		w.EndDialog(IDCANCEL);
	});
}

TEST_F(ContactEditorTest, PickedAvatarIsStoredAsItsIcon)
{
	Load();
	std::vector<FileDialogRequest> asked;
	const std::string picture = AvatarsFolder() + "/face05.bmp";
	// The picture must be installed, or the picker's answer would point nowhere.
	ASSERT_TRUE(std::filesystem::exists(picture)) << "the program installs its avatars";
	SetFileDialogHandlerForTesting([&](const FileDialogRequest &request) -> std::optional<std::wstring> {
		asked.push_back(request);
		// The dialog answers with the .bmp; below, the stored Icon is the .ico of the same name.
		return CStringFromUtf8(picture).str();
	});
	Run(Editor::MODE_ADD, "", [&](CWnd &w) {
		Click(w, Editor::IDC_BTN_SELECTPIC);
		Type(w, Editor::IDC_EDT_FIRSTNAME, "Pia");
		Type(w, Editor::IDC_EDT_SIPNUMBER, "2002");
		Click(w, Editor::IDC_BTN_SAVECONTACT);
	});
	ASSERT_EQ(asked.size(), 1u);
	EXPECT_EQ(asked[0].kind, FileDialogRequest::Kind::Open);
	// Only the folder's last name is compared, since the full path depends on where the program
	// runs.
	EXPECT_EQ(std::filesystem::path(U8(CString(asked[0].initialFolder.c_str()))).filename(), "avatars");
	ASSERT_EQ(asked[0].filters.size(), 1u);
	EXPECT_EQ(asked[0].filters[0].second, L"*.bmp");
	EXPECT_EQ(TavUtility().Base64Decode(Rows("select Icon from Contacts where SIPUri='sip:2002@pbx.example'").at(0)),
	          AvatarsFolder() + "/face05.ico");
}

TEST_F(ContactEditorTest, SnapshotsOfTheThreeModes)
{
	StoreGroup("Work");
	StoreContact({.uri = "sip:ann@pbx.example",
	              .nick = "",
	              .group = "Work",
	              .first = "Ann",
	              .last = "Lee",
	              .icon = AvatarsFolder() + "/face03.ico",
	              .workPhone = "555 0102"});
	struct Shot {
		int mode;
		const char *uri;
		const char *name;
	};
	for (const Shot &shot : {Shot{Editor::MODE_ADD, "1001", "contact_editor_add"},
	                         Shot{Editor::MODE_EDIT, "sip:ann@pbx.example", "contact_editor_edit"},
	                         Shot{Editor::MODE_VIEW, "sip:ann@pbx.example", "contact_editor_view"}}) {
		Run(shot.mode, shot.uri, [&](CWnd &w) {
			// Each mode is saved as a PNG under the build folder, named after its shot.
			const std::string path = SnapshotPath(ORVANE_BINARY_DIR, shot.name);
			EXPECT_TRUE(SaveWindowPng(w.GetSafeHwnd(), path)) << path;
			const QImage image(QString::fromStdString(path));
			// Expected editor size in pixels, the same for all three modes.
			EXPECT_EQ(image.width(), 629);
			EXPECT_EQ(image.height(), 378);
			w.EndDialog(IDCANCEL);
		});
	}
}
