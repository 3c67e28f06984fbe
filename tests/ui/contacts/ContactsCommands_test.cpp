// What the user does on the contacts tree: the three context menus, every contact and group command, double
// click, the Delete key, label editing of groups and moving contacts by drag and drop.
#include "ContactsFixture.h"

#include "calls/MessageBox.h"
#include "contacts/ContactItemData.h"
#include "core/ProgramObjects.h"
#include "core/TavSQL.h"
#include "localisation/LanguageStrings.h"

#include "uikit/OleDropTargetEx.h"
#include "win/Edit.h"
#include "win/MessageBox.h"
#include "win/TestSeams.h"
#include "win/layers_only/QtBridge.h"

#include <QApplication>
#include <QDropEvent>
#include <QMimeData>
#include <QWidget>

#include <cstring>
#include <memory>

namespace {

using enum MenuIds::Id;

std::string TreeText(int key) { return U8(theStrings().Get(L"CONTACTTREE_WND", key)); }

class ContactsCommandsTest : public ContactsTest {
protected:
	void SetUp() override
	{
		ContactsTest::SetUp();
		StoreGroup("Work");
		StoreGroup("Empty");
		StoreContact({"sip:olga@x", "Olga", "Friends", "", "", 1, "", "200"});
		StoreContact({"sip:pat@x", "Pat", "Work"});
		ASSERT_TRUE(
		    theDatabase().Exec("update Contacts set HomePhone='300', MobilePhone='400' where SIPUri='sip:olga@x'"));
		Load();
		// Skinned boxes end at once with what they said; system boxes are answered the same way.
		SetModalRunHook([this](CWnd &window) {
			if (auto *box = dynamic_cast<CMessageBox *>(&window)) {
				boxes.push_back(U8(box->m_strTitle) + ": " + U8(box->GetText()));
				box->EndDialog(IDOK);
			}
		});
		SetMessageBoxHandlerForTesting([this](const MessageBoxRequest &request) {
			systemBoxes.push_back(U8(request.caption) + ": " + U8(request.text));
			EXPECT_EQ(request.flags & MB_ICONINFORMATION, UINT(MB_ICONINFORMATION));
			return IDOK;
		});
	}
	void Command(UINT id) { Tree().SendMessage(WM_COMMAND, id, 0); }
	void Select(HTREEITEM item) { ASSERT_TRUE(Tree().SelectItem(item)); }
	// Ends the label edit that runs with the text (null: cancelled).
	void EndEdit(const wchar_t *text)
	{
		CEdit *edit = Tree().GetEditControl();
		ASSERT_NE(edit, nullptr) << "no label edit runs";
		if (text)
			edit->SetWindowText(text);
		Tree().EndEditLabelNow(text ? FALSE : TRUE);
	}
	static std::string Title() { return U8(theStrings().Get(L"DLG_LOGIN", 20000)); }

	std::vector<std::string> boxes;
	std::vector<std::string> systemBoxes;
};

TEST_F(ContactsCommandsTest, ARightClickSelectsTheItemAndShowsItsMenu)
{
	const std::vector<UINT> blank{ID_ADD_CONTACT, ID_IMPORT_OUTLOOK, ID_EXPORT_CONTACTS, ID_IMPORT_CONTACTS,
	                              ID_NEW_GROUP};
	const std::vector<UINT> group{ID_NEW_GROUP,   ID_DELETE_GROUP,    ID_RENAME_GROUP,
	                              ID_ADD_CONTACT, ID_EXPORT_CONTACTS, ID_IMPORT_CONTACTS};
	const std::vector<UINT> contact{ID_CALL_SIP,        ID_CALL_WORK,      ID_CALL_HOME,       ID_CALL_MOBILE,
	                                ID_INSTANT_MESSAGE, ID_ADD_CONTACT,    ID_DELETE_CONTACT,  ID_EDIT_CONTACT,
	                                ID_VIEW_CONTACT,    ID_IMPORT_OUTLOOK, ID_EXPORT_CONTACTS, ID_IMPORT_CONTACTS,
	                                ID_NEW_GROUP,       ID_MESSAGE_HISTORY};
	Select(Group("Work"));
	EXPECT_EQ(RightClick(nullptr), blank);
	EXPECT_EQ(Tree().GetSelectedItem(), nullptr);
	EXPECT_EQ(RightClick(Group("Work")), group);
	EXPECT_EQ(Tree().GetSelectedItem(), Group("Work"));
	EXPECT_EQ(RightClick(Contact("sip:pat@x")), contact);
	EXPECT_EQ(Tree().GetSelectedItem(), Contact("sip:pat@x"));
}

TEST_F(ContactsCommandsTest, AChosenMenuCommandComesBackToTheTree)
{
	RightClick(Contact("sip:olga@x"), ID_CALL_HOME);
	EXPECT_EQ(host.dialled, std::vector<std::string>{"300"});
}

TEST_F(ContactsCommandsTest, ContactCommandsActOnTheSelectedContactOnly)
{
	using Run = ContactsHostStandIn::EditorRun;
	const struct {
		UINT command;
		std::vector<std::string> dialled;
		std::vector<Run> editor;
	} cases[] = {
	    {ID_CALL_SIP, {"sip:olga@x"}, {}},
	    {ID_CALL_WORK, {"200"}, {}},
	    {ID_CALL_HOME, {"300"}, {}},
	    {ID_CALL_MOBILE, {"400"}, {}},
	    {ID_VIEW_CONTACT, {}, {{ContactsHost::EDITOR_VIEW, "sip:olga@x"}}},
	    {ID_EDIT_CONTACT, {}, {{ContactsHost::EDITOR_EDIT, "sip:olga@x"}}},
	    {ID_MESSAGE_HISTORY, {}, {}},
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.command);
		for (const bool onContact : {true, false}) {
			host.dialled.clear();
			host.editorRuns.clear();
			Select(onContact ? Contact("sip:olga@x") : Group(DefaultLabel()));
			Command(c.command);
			EXPECT_EQ(host.dialled, onContact ? c.dialled : std::vector<std::string>{});
			EXPECT_EQ(host.editorRuns, onContact ? c.editor : std::vector<Run>{});
		}
	}
	// An empty stored number places no call.
	host.dialled.clear();
	Select(Contact("sip:pat@x"));
	Command(ID_CALL_WORK);
	EXPECT_TRUE(host.dialled.empty());
	// Adding needs no selection.
	Tree().SelectItem(nullptr);
	Command(ID_ADD_CONTACT);
	wnd.AddContactWithNumber(L"555");
	EXPECT_EQ(host.editorRuns, (std::vector<Run>{{ContactsHost::EDITOR_ADD, ""}, {ContactsHost::EDITOR_ADD, "555"}}));
	// Instant message hands the contact's record to the chat window.
	Select(Contact("sip:pat@x"));
	Command(ID_INSTANT_MESSAGE);
	EXPECT_EQ(host.openedChats, std::vector<ContactItemData *>{Tree().GetContactData(Contact("sip:pat@x"))});
	EXPECT_EQ(Dump().size(), 5u);
}

TEST_F(ContactsCommandsTest, DeleteContactRemovesRowAndItemAndClosesTheChat)
{
	Select(Contact("sip:pat@x"));
	TavrelRecording::ClearCalls();
	Command(ID_DELETE_CONTACT);
	EXPECT_EQ(Contact("sip:pat@x"), nullptr);
	EXPECT_EQ(Rows("select SIPUri from Contacts"), std::vector<std::string>{"sip:olga@x"});
	EXPECT_EQ(host.removedChats, std::vector<std::string>{"sip:pat@x"});
	EXPECT_TRUE(TavrelRecording::Calls().empty());
}

TEST_F(ContactsCommandsTest, DoubleClickOnAContactCallsIt)
{
	const CPoint p = CentreOf(Contact("sip:pat@x"));
	const LPARAM at = MAKELPARAM(WORD(p.x), WORD(p.y));
	Tree().SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, at);
	Tree().SendMessage(WM_LBUTTONUP, 0, at);
	Tree().SendMessage(WM_LBUTTONDBLCLK, MK_LBUTTON, at);
	Tree().SendMessage(WM_LBUTTONUP, 0, at);
	EXPECT_EQ(host.dialled, std::vector<std::string>{"sip:pat@x"});
	// On a group: no call.
	const CPoint g = CentreOf(Group("Work"));
	Tree().SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(WORD(g.x), WORD(g.y)));
	Tree().SendMessage(WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(WORD(g.x), WORD(g.y)));
	EXPECT_EQ(host.dialled.size(), 1u);
}

TEST_F(ContactsCommandsTest, AClickOnAGroupTogglesIt)
{
	const CPoint g = CentreOf(Group("Work"));
	CPoint screen = g;
	Tree().ClientToScreen(&screen);
	QCursor::setPos(screen.x, screen.y);
	const LPARAM at = MAKELPARAM(WORD(g.x), WORD(g.y));
	Tree().SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, at);
	Tree().SendMessage(WM_LBUTTONUP, 0, at);
	EXPECT_EQ(Tree().GetItemState(Group("Work"), TVIS_EXPANDED) & TVIS_EXPANDED, 0u);
	Tree().SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, at);
	Tree().SendMessage(WM_LBUTTONUP, 0, at);
	EXPECT_NE(Tree().GetItemState(Group("Work"), TVIS_EXPANDED) & TVIS_EXPANDED, 0u);
}

TEST_F(ContactsCommandsTest, TheDeleteKeyDeletesWhatIsSelectedWhenAllowed)
{
	const auto press = [this] { Tree().SendMessage(WM_KEYDOWN, VK_DELETE, 0); };
	const std::vector<std::string> full = Dump();
	// The default group and a group with contacts stay.
	for (const std::string &label : {DefaultLabel(), std::string("Work")}) {
		Select(Group(label));
		press();
		EXPECT_EQ(Dump(), full) << label;
	}
	EXPECT_EQ(GroupRows().size(), 3u);
	// An empty group goes, and no contact goes in the same stroke.
	Select(Group("Empty"));
	press();
	EXPECT_EQ(Group("Empty"), nullptr);
	EXPECT_EQ(GroupRows(), (std::vector<std::string>{DefaultLabel() + ":10", "Work:0"}));
	EXPECT_EQ(Rows("select count(*) from Contacts"), std::vector<std::string>{"2"});
	// A contact goes at once.
	Select(Contact("sip:olga@x"));
	press();
	EXPECT_EQ(Contact("sip:olga@x"), nullptr);
	EXPECT_EQ(Rows("select SIPUri from Contacts"), std::vector<std::string>{"sip:pat@x"});
	EXPECT_TRUE(boxes.empty());
}

TEST_F(ContactsCommandsTest, ANewGroupEndsWithAUniqueNonEmptyName)
{
	Command(ID_NEW_GROUP);
	// Empty: refused, the edit starts again.
	EndEdit(L"");
	EXPECT_EQ(boxes, std::vector<std::string>{Title() + ": " + TreeText(33000)});
	// Cancelled while still unnamed: the system box, and the edit starts again.
	EndEdit(nullptr);
	EXPECT_EQ(systemBoxes, std::vector<std::string>{Title() + ": " + TreeText(33000)});
	// A name in use (in any case): refused.
	EndEdit(L"WORK");
	EXPECT_EQ(boxes.back(), Title() + ": " + TreeText(33001));
	EndEdit(L"Club 'A'");
	EXPECT_EQ(Tree().GetEditControl(), nullptr);
	EXPECT_EQ(Dump().back(), "Club 'A'");
	EXPECT_EQ(GroupRows().back(), "Club 'A':0");
	EXPECT_EQ(Tree().GetSelectedItem(), Group("Club 'A'"));
}

TEST_F(ContactsCommandsTest, SigningOutEndsAGroupEditQuietly)
{
	struct Case {
		const char *name;
		UINT command;
		std::vector<std::string> rowsAfter;
	} cases[] = {
	    // Still unnamed: the group goes without a row and without asking for a name.
	    {"new group", ID_NEW_GROUP, {DefaultLabel() + ":10", "Work:0", "Empty:0"}},
	    // Its row, taken away while the edit runs, comes back under the name it had.
	    {"rename", ID_RENAME_GROUP, {DefaultLabel() + ":10", "Empty:0", "Work:0"}},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		Load();
		Select(Group("Work"));
		Command(c.command);
		ASSERT_NE(Tree().GetEditControl(), nullptr);
		// As the sign-out (and the exit) empties the tree.
		Tree().DeleteAllContacts();
		Tree().DeleteEmptyGroups();
		EXPECT_EQ(Tree().GetRootItem(), nullptr);
		EXPECT_EQ(Tree().GetEditControl(), nullptr);
		EXPECT_TRUE(boxes.empty());
		EXPECT_TRUE(systemBoxes.empty());
		EXPECT_EQ(GroupRows(), c.rowsAfter);
		// No edit is left to end: one still open would point at its freed item.
		EXPECT_FALSE(Tree().EndEditLabelNow(FALSE));
	}
}

TEST_F(ContactsCommandsTest, RenamingAGroupMovesItsContactsWithIt)
{
	Select(Group("Work"));
	Command(ID_RENAME_GROUP);
	// Its row is gone while the edit runs.
	EXPECT_EQ(GroupRows(), (std::vector<std::string>{DefaultLabel() + ":10", "Empty:0"}));
	EndEdit(L"Office");
	EXPECT_EQ(GroupRows(), (std::vector<std::string>{DefaultLabel() + ":10", "Empty:0", "Office:0"}));
	EXPECT_EQ(StoredGroupOf("sip:pat@x"), "Office");
	EXPECT_EQ(StoredGroupOf("sip:olga@x"), "Friends");
	// The next sign-in shows the contact under the new name.
	Tree().DeleteAllContacts();
	Tree().DeleteEmptyGroups();
	Load();
	EXPECT_EQ(Dump(), (std::vector<std::string>{DefaultLabel(), "  Olga | sip:olga@x | Offline", "Empty", "Office",
	                                            "  Pat | sip:pat@x | Offline"}));
}

TEST_F(ContactsCommandsTest, RenamingMovesContactsStoredUnderAnyCaseOfTheName)
{
	// The tree shows a contact stored under "WORK" in the group "Work".
	StoreContact({"sip:quinn@x", "Quinn", "WORK"});
	Load();
	Select(Group("Work"));
	Command(ID_RENAME_GROUP);
	EndEdit(L"Office");
	EXPECT_EQ(StoredGroupOf("sip:quinn@x"), "Office");
	EXPECT_EQ(StoredGroupOf("sip:pat@x"), "Office");
	EXPECT_EQ(StoredGroupOf("sip:olga@x"), "Friends");
	Tree().DeleteAllContacts();
	Tree().DeleteEmptyGroups();
	Load();
	EXPECT_EQ(Dump(), (std::vector<std::string>{DefaultLabel(), "  Olga | sip:olga@x | Offline", "Empty", "Office",
	                                            "  Pat | sip:pat@x | Offline", "  Quinn | sip:quinn@x | Offline"}));
}

TEST_F(ContactsCommandsTest, ARenameToItsOwnNameIsRefusedAndCancellingRestoresTheRow)
{
	Select(Group("Work"));
	Command(ID_RENAME_GROUP);
	EndEdit(L"work");
	EXPECT_EQ(boxes, std::vector<std::string>{Title() + ": " + TreeText(33001)});
	EndEdit(nullptr);
	EXPECT_EQ(Tree().GetEditControl(), nullptr);
	EXPECT_NE(Group("Work"), nullptr);
	EXPECT_EQ(GroupRows(), (std::vector<std::string>{DefaultLabel() + ":10", "Empty:0", "Work:0"}));
	EXPECT_EQ(StoredGroupOf("sip:pat@x"), "Work");
}

TEST_F(ContactsCommandsTest, TheDefaultGroupKeepsItsNameAndItsKeyedRow)
{
	Select(Group(DefaultLabel()));
	Command(ID_RENAME_GROUP);
	EXPECT_EQ(Tree().GetEditControl(), nullptr);
	EXPECT_EQ(GroupRows().front(), DefaultLabel() + ":10");
	// Nor does a label edit start by itself, so no group's label drifts from its row.
	EXPECT_EQ(Tree().EditLabel(Group("Work")), nullptr);
	EXPECT_EQ(Tree().EditLabel(Contact("sip:pat@x")), nullptr);
}

// --- Drag and drop ---

// Drags the item (as the tree's drag does) and drops it at the point; what the drop answered.
struct Dropper {
	QWidget *face;
	bool Drop(std::uint32_t handle, CPoint at)
	{
		HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, 4);
		std::memcpy(GlobalLock(block), &handle, 4);
		GlobalUnlock(block);
		COleDataSource source;
		source.CacheGlobalData(CContactsTree::kDragFormat, block);
		std::unique_ptr<QMimeData> data(source.CreateMimeData());
		const QPoint p(at.x, at.y);
		QDragEnterEvent enter(p, Qt::CopyAction, data.get(), Qt::LeftButton, Qt::NoModifier);
		QApplication::sendEvent(face, &enter);
		QDragMoveEvent move(p, Qt::CopyAction, data.get(), Qt::LeftButton, Qt::NoModifier);
		QApplication::sendEvent(face, &move);
		QDropEvent drop(p, Qt::CopyAction, data.get(), Qt::NoButton, Qt::NoModifier);
		QApplication::sendEvent(face, &drop);
		return drop.isAccepted();
	}
};

TEST_F(ContactsCommandsTest, DraggingAContactOntoAnotherGroupMovesIt)
{
	Dropper dropper{orvane::win::WidgetOf(&Tree())};
	std::string ignored;
	Tree().SetContactStatus("sip:pat@x", true, "Busy", ignored);
	// Onto a contact of another group: into that group, online first.
	const auto handle = [this](const char *uri) { return std::uint32_t(std::uintptr_t(Contact(uri))); };
	EXPECT_TRUE(dropper.Drop(handle("sip:pat@x"), CentreOf(Contact("sip:olga@x"))));
	EXPECT_EQ(Dump(), (std::vector<std::string>{DefaultLabel(), "  Pat | sip:pat@x | Busy",
	                                            "  Olga | sip:olga@x | Offline", "Work", "Empty"}));
	// The default group is stored under its fixed name.
	EXPECT_EQ(StoredGroupOf("sip:pat@x"), "Friends");
	EXPECT_EQ(host.removedChats, std::vector<std::string>{"sip:pat@x"});
	// Onto a group item.
	EXPECT_TRUE(dropper.Drop(handle("sip:olga@x"), CentreOf(Group("Empty"))));
	EXPECT_EQ(StoredGroupOf("sip:olga@x"), "Empty");
	EXPECT_EQ(Dump().back(), "  Olga | sip:olga@x | Offline");
}

TEST_F(ContactsCommandsTest, DropsThatNameNoContactOfThisTreeChangeNothing)
{
	Dropper dropper{orvane::win::WidgetOf(&Tree())};
	const std::vector<std::string> tree = Dump();
	const std::vector<std::string> rows = Rows("select SIPUri, GroupName from Contacts order by SIPUri");
	CRect client;
	Tree().GetClientRect(&client);
	const struct {
		const char *what;
		std::uint32_t handle;
		CPoint at;
	} cases[] = {
	    {"empty space", std::uint32_t(std::uintptr_t(Contact("sip:pat@x"))), CPoint(20, client.bottom - 4)},
	    {"a group's handle", std::uint32_t(std::uintptr_t(Group("Work"))), CentreOf(Group("Empty"))},
	    {"no item", 0x7FFFFF, CentreOf(Group("Empty"))},
	    {"no handle", 0, CentreOf(Group("Empty"))},
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.what);
		dropper.Drop(c.handle, c.at);
		EXPECT_EQ(Dump(), tree);
		EXPECT_EQ(Rows("select SIPUri, GroupName from Contacts order by SIPUri"), rows);
	}
	// A handle of a deleted item names nothing.
	const HTREEITEM gone = Contact("sip:pat@x");
	Select(gone);
	Command(ID_DELETE_CONTACT);
	dropper.Drop(std::uint32_t(std::uintptr_t(gone)), CentreOf(Group("Empty")));
	EXPECT_EQ(Dump().size(), tree.size() - 1);
}

TEST_F(ContactsCommandsTest, TheTreeDragsOnlyContactsUnderTheItsFormat)
{
	std::vector<bool> offered;
	SetDragDropHandlerForTesting([&](const COleDataSource &dragged, DROPEFFECT allowed) {
		EXPECT_EQ(allowed, DROPEFFECT_COPY);
		std::unique_ptr<QMimeData> data(dragged.CreateMimeData());
		offered.push_back(!data->formats().isEmpty());
		return DROPEFFECT_NONE;
	});
	for (HTREEITEM item : {Contact("sip:pat@x"), Group("Work")}) {
		NMTREEVIEWW info{};
		info.hdr.hwndFrom = Tree().GetSafeHwnd();
		info.hdr.idFrom = CContactsWnd::kTreeId;
		info.hdr.code = UINT(TVN_BEGINDRAGW);
		info.itemNew.hItem = item;
		wnd.SendMessage(WM_NOTIFY, CContactsWnd::kTreeId, LPARAM(&info));
	}
	SetDragDropHandlerForTesting({});
	EXPECT_EQ(offered, std::vector<bool>{true});
}

} // namespace
