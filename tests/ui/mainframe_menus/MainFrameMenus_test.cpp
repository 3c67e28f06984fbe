// The main window's menus on the program's skin and texts with the recording SDK: the texts every pop-up menu
// gets in English and Chinese, which menu each trigger shows, and what the working commands do.
#include "calls/MainFrame.h"
#include "core/Crypto.h"
#include "core/DatabaseSchema.h"
#include "core/OptionsInfo.h"
#include "core/ProgramObjects.h"
#include "core/TavSQL.h"
#include "core/TavUtility.h"
#include "core/UserInfo.h"
#include "core/app/BrindleApp.h"
#include "localisation/LanguageStrings.h"
#include "orvane/BuildSettings.h"
#include "support/EventWait.h"
#include "support/ProgramFixture.h"
#include "support/WindowSnapshot.h"
#include "tavrel/TavrelRecording.h"
#include "uikit/UIKit.h"
#include "win/Dialogs.h"
#include "win/Menu.h"
#include "win/MessageBox.h"
#include "win/Shell.h"
#include "win/TestSeams.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCursor>
#include <QDir>
#include <QFileInfo>
#include <QMenu>
#include <QPainter>
#include <QTest>
#include <QTimer>

#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using Calls = std::vector<std::string>;
using Dump = std::vector<std::wstring>;

// A command by its name in the menus' id list, so a wrong item reads ID_EXIT rather than a number.
std::wstring CommandName(UINT id)
{
	// The id list is searched in order and the first entry with the same number wins. Each char of
	// the narrow name becomes one wchar_t, with no code-page conversion.
	for (const MenuIds::Name &command : MenuIds::Names)
		if (command.number == id)
			return std::wstring(command.name, command.name + std::strlen(command.name));
	// An id missing from the list still shows as its number, so 999 reads "#999" in a failed
	// comparison.
	return L"#" + std::to_wstring(id);
}

// One line per item: "ID_NAME text" (with " [x]" when checked), "-" for a separator, "> text" for an item that
// opens a sub-menu, whose items follow indented by two blanks.
void DumpMenu(HMENU menu, const std::wstring &indent, Dump &out)
{
	// GetMenuItemCount is read again on each pass. It returns -1 for a handle that is not a menu,
	// so such a menu adds no lines.
	for (int i = 0; i < GetMenuItemCount(menu); ++i) {
		// Texts longer than 255 characters come back cut to the buffer, whose size goes into cch.
		wchar_t text[256] = {};
		MENUITEMINFOW info;
		// A single call asks for the type, the check state, the command id, the sub-menu handle
		// and the text.
		info.fMask = MIIM_FTYPE | MIIM_STATE | MIIM_ID | MIIM_SUBMENU | MIIM_STRING;
		info.dwTypeData = text;
		info.cch = UINT(std::size(text));
		// TRUE makes i a position rather than a command id. An ASSERT here returns only from this
		// call, so lines already added stay in out.
		ASSERT_TRUE(GetMenuItemInfoW(menu, UINT(i), TRUE, &info));
		// Separators are tested before sub-menus, so a separator never prints its text or id.
		if (info.fType & MFT_SEPARATOR) {
			out.push_back(indent + L"-");
		} else if (info.hSubMenu) {
			out.push_back(indent + L"> " + text);
			DumpMenu(info.hSubMenu, indent + L"  ", out);
		} else {
			// Only MF_CHECKED adds the mark. Other states, such as grayed, leave the line as it
			// is.
			out.push_back(indent + CommandName(info.wID) + L" " + text + ((info.fState & MF_CHECKED) ? L" [x]" : L""));
		}
	}
}

// Top-level items get no indent.
Dump DumpOf(HMENU menu)
{
	Dump out;
	DumpMenu(menu, L"", out);
	return out;
}

// The same lines for a menu as it was shown.
void DumpShown(const std::vector<PopupMenuItem> &items, const std::wstring &indent, Dump &out)
{
	// These lines match DumpMenu's format, so a menu caught by the pop-up hook compares against
	// the same MenuCase lines as a loaded resource.
	for (const PopupMenuItem &item : items) {
		if (item.separator) {
			out.push_back(indent + L"-");
		} else if (!item.subItems.empty()) {
			out.push_back(indent + L"> " + item.text.GetString());
			DumpShown(item.subItems, indent + L"  ", out);
		} else {
			out.push_back(indent + CommandName(item.id) + L" " + item.text.GetString() +
			              (item.checked ? L" [x]" : L""));
		}
	}
}

Dump DumpOf(const PopupMenuShown &shown)
{
	Dump out;
	DumpShown(shown.items, L"", out);
	return out;
}

// A menu resource's first pop-up, localised.
struct LoadedMenu {
	CMenu bar;
	CMenu *popup = nullptr;
	// The menu bar is owned by the bar member. popup points into it and stays valid only while
	// this LoadedMenu lives. It stays null when the resource does not load.
	explicit LoadedMenu(UINT id)
	{
		if (bar.LoadMenu(id))
			popup = bar.GetSubMenu(0);
	}
};

// The resource is localised with the strings currently loaded and the current Language option. A
// missing resource is reported as a non-fatal failure and gives an empty list.
Dump Localized(UINT id)
{
	LoadedMenu menu(id);
	EXPECT_NE(menu.popup, nullptr) << id;
	if (!menu.popup)
		return {};
	CMainFrame::LocalizeMenu(menu.popup, id);
	return DumpOf(menu.popup->GetSafeHmenu());
}

// The expected lines for one menu id, first with English strings loaded and then with Chinese
// strings.
struct MenuCase {
	UINT id;
	Dump english;
	Dump chinese;
};

// The Language option is "SP_ENG" for these.
const std::vector<MenuCase> &MenuCases()
{
	// Built once on first use. Both lists of the main menu check English, because the check mark
	// follows the Language option, which SetUp makes "SP_ENG", and not the loaded strings. The
	// Exit text keeps its mnemonic marker in each language.
	static const std::vector<MenuCase> cases = {
	    {MenuIds::IDR_MENU_MAIN,
	     {L"ID_SIGN_OUT Sign out", L"-", L"ID_OPTIONS Options", L"> Language", L"  ID_LANGUAGE_ENGLISH English [x]",
	      L"  ID_LANGUAGE_CHINESE 中文简体", L"-", L"ID_VIEW_AUDIO_RECORDS View audio record files",
	      L"ID_VIEW_VIDEO_RECORDS View video record files", L"-", L"ID_RECOMMEND Recommend to friends", L"-",
	      L"ID_HELP Help", L"ID_ABOUT About", L"-", L"ID_EXIT &Exit"},
	     {L"ID_SIGN_OUT 注销", L"-", L"ID_OPTIONS 选项", L"> 语言", L"  ID_LANGUAGE_ENGLISH English [x]",
	      L"  ID_LANGUAGE_CHINESE 中文简体", L"-", L"ID_VIEW_AUDIO_RECORDS 查看录音文件",
	      L"ID_VIEW_VIDEO_RECORDS 查看录像文件", L"-", L"ID_RECOMMEND 推荐给好友", L"-", L"ID_HELP 帮助",
	      L"ID_ABOUT 关于", L"-", L"ID_EXIT 退出(&X)"}},
	    {MenuIds::IDR_MENU_STATUS,
	     {L"ID_STATUS_AVAILABLE Available", L"ID_STATUS_BUSY Busy", L"ID_STATUS_AWAY Away",
	      L"ID_STATUS_BE_RIGHT_BACK Be right back", L"ID_STATUS_IN_CALL In a call", L"-",
	      L"ID_SIGN_OUT_STATUS Offline"},
	     {L"ID_STATUS_AVAILABLE 在线", L"ID_STATUS_BUSY 忙碌", L"ID_STATUS_AWAY 离开",
	      L"ID_STATUS_BE_RIGHT_BACK 马上回来", L"ID_STATUS_IN_CALL 通话中", L"-", L"ID_SIGN_OUT_STATUS 离线"}},
	    {MenuIds::IDR_MENU_HISTORY,
	     {L"ID_CALL_HISTORY Call", L"-", L"ID_ADD_CONTACT Add as contact", L"-", L"ID_DELETE_HISTORY Delete",
	      L"ID_DELETE_ALL_HISTORY Delete all calls"},
	     {L"ID_CALL_HISTORY 呼叫", L"-", L"ID_ADD_CONTACT 添加为联系人", L"-", L"ID_DELETE_HISTORY 删除",
	      L"ID_DELETE_ALL_HISTORY 删除全部通话记录"}},
	    {MenuIds::IDR_MENU_BLANK,
	     {L"ID_ADD_CONTACT Add contact", L"-", L"ID_IMPORT_OUTLOOK Import contacts from Outlook",
	      L"ID_EXPORT_CONTACTS Export contacts", L"ID_IMPORT_CONTACTS Import contacts", L"-",
	      L"ID_NEW_GROUP Create new group"},
	     {L"ID_ADD_CONTACT 添加联系人", L"-", L"ID_IMPORT_OUTLOOK 从 Outlook 导入联系人",
	      L"ID_EXPORT_CONTACTS 导出联系人", L"ID_IMPORT_CONTACTS 导入联系人", L"-", L"ID_NEW_GROUP 新建分组"}},
	    {MenuIds::IDR_MENU_GROUP,
	     {L"ID_NEW_GROUP Create new group", L"ID_DELETE_GROUP Delete group", L"ID_RENAME_GROUP Rename group", L"-",
	      L"ID_ADD_CONTACT Add contact", L"-", L"ID_EXPORT_CONTACTS Export contacts",
	      L"ID_IMPORT_CONTACTS Import contacts"},
	     {L"ID_NEW_GROUP 新建分组", L"ID_DELETE_GROUP 删除分组", L"ID_RENAME_GROUP 重命名分组", L"-",
	      L"ID_ADD_CONTACT 添加联系人", L"-", L"ID_EXPORT_CONTACTS 导出联系人", L"ID_IMPORT_CONTACTS 导入联系人"}},
	    {MenuIds::IDR_MENU_CONTACT,
	     {L"> Call", L"  ID_CALL_SIP Call SIP number", L"  ID_CALL_WORK Call work phone",
	      L"  ID_CALL_HOME Call home phone", L"  ID_CALL_MOBILE Call mobile phone",
	      L"ID_INSTANT_MESSAGE Instant message", L"-", L"ID_ADD_CONTACT Add contact",
	      L"ID_DELETE_CONTACT Delete contact", L"ID_EDIT_CONTACT Edit contact info...",
	      L"ID_VIEW_CONTACT View contact info...", L"-", L"ID_IMPORT_OUTLOOK Import contacts from Outlook",
	      L"ID_EXPORT_CONTACTS Export contacts", L"ID_IMPORT_CONTACTS Import contacts", L"-",
	      L"ID_NEW_GROUP Create new group", L"-", L"ID_MESSAGE_HISTORY View message history..."},
	     {L"> 呼叫", L"  ID_CALL_SIP 呼叫 SIP 号码", L"  ID_CALL_WORK 呼叫工作电话", L"  ID_CALL_HOME 呼叫家庭电话",
	      L"  ID_CALL_MOBILE 呼叫手机", L"ID_INSTANT_MESSAGE 即时消息", L"-", L"ID_ADD_CONTACT 添加联系人",
	      L"ID_DELETE_CONTACT 删除联系人", L"ID_EDIT_CONTACT 编辑联系人信息...", L"ID_VIEW_CONTACT 查看联系人信息...",
	      L"-", L"ID_IMPORT_OUTLOOK 从 Outlook 导入联系人", L"ID_EXPORT_CONTACTS 导出联系人",
	      L"ID_IMPORT_CONTACTS 导入联系人", L"-", L"ID_NEW_GROUP 新建分组", L"-",
	      L"ID_MESSAGE_HISTORY 查看消息记录..."}},
	};
	return cases;
}

// A linear search of the table. An id not in it throws, which fails the running test rather than
// comparing against nothing.
const MenuCase &CaseOf(UINT id)
{
	for (const MenuCase &c : MenuCases())
		if (c.id == id)
			return c;
	throw std::logic_error("no such menu case");
}

// This gives the password in the encrypted hex form a user record stores. A failed encryption is
// reported, and whatever is in hex is still returned.
std::string Stored(const std::string &plain)
{
	std::string hex;
	EXPECT_TRUE(Crypto::Encrypt(plain, hex));
	return hex;
}

// A signed-in user with the same user and auth name, an encrypted password and RegVal 120.
UserInfo GoodAccount()
{
	UserInfo user;
	user.UserName = "alice";
	user.AuthName = "alice";
	user.Password = Stored("alicepw");
	user.displayName = "Alice";
	user.RegVal = 120;
	return user;
}

// The function names of the recorded SDK calls, kept in the order they were recorded, so tests can
// compare whole sequences.
Calls Names()
{
	Calls names;
	for (const TavrelRecording::Call &call : TavrelRecording::Calls())
		names.push_back(call.function);
	return names;
}

class MainFrameMenusTest : public ::testing::Test {
protected:
	// The skin is loaded once for the whole suite. The strings, options and user are reset in
	// SetUp for each test.
	static void SetUpTestSuite() { ASSERT_NO_FATAL_FAILURE(LoadProgramSkin()); }

	void SetUp() override
	{
		// Language, options and user are set after FreshOptions, because setting them first would
		// let the fresh options replace them.
		ASSERT_NO_FATAL_FAILURE(LoadSourceLanguage("SP_ENG"));
		TavrelRecording::Reset();
		m_program.FreshOptions();
		theOptions().Language = "SP_ENG";
		theUser() = GoodAccount();
		// Any modal run that a command starts ends at once, so no test can hang on one.
		m_program.CloseEveryModalRun();
		// Each message box is kept for inspection and answered with IDOK.
		SetMessageBoxHandlerForTesting([this](const MessageBoxRequest &request) {
			m_boxes.push_back(request);
			return IDOK;
		});
		// Each shell open is kept for inspection and reported as successful.
		SetShellOpenerForTesting([this](const ShellOpenRequest &request) {
			m_opened.push_back(request);
			return true;
		});
	}

	// The pop-up hook captures this fixture, so it is cleared before the program closes and before
	// the fixture goes away. The other handlers are cleared after the close.
	void TearDown() override
	{
		SetPopupMenuHook({});
		m_program.Close();
		SetMessageBoxHandlerForTesting({});
		SetShellOpenerForTesting({});
		SetFileDialogHandlerForTesting({});
		TavrelRecording::Reset();
	}

	// The sign-in timer is stopped so nothing signs in on its own. The returned reference is
	// m_program.mainFrame, so creation must succeed before it is used.
	CMainFrame &CreateFrame()
	{
		EXPECT_TRUE(m_program.CreateMainFrame(ProgramState::SignInTimer::Stopped));
		return *m_frame;
	}

	// Recorded calls are cleared after sign-in and registration, so a test sees only the SDK calls
	// its own action makes.
	CMainFrame &SignedIn()
	{
		CMainFrame &frame = CreateFrame();
		EXPECT_TRUE(frame.SignIn());
		frame.SetRegistered(1);
		TavrelRecording::ClearCalls();
		return frame;
	}

	// The button's window handle goes in lParam, as a real click would send. A missing child
	// control is a fatal failure.
	void ClickButton(UINT id)
	{
		CWnd *button = m_frame->GetDlgItem(int(id));
		ASSERT_NE(button, nullptr) << id;
		m_frame->SendMessage(WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), LPARAM(button->GetSafeHwnd()));
	}

	// Zero notification code and no control handle: the message a menu or accelerator command
	// arrives as.
	void Command(UINT id) { m_frame->SendMessage(WM_COMMAND, MAKEWPARAM(id, 0), 0); }

	// Every menu shown is recorded; the answer picks `choose` from it (0 dismisses it).
	void AnswerMenus(UINT choose)
	{
		// The choice is captured by value, so the hook keeps answering it after the caller's
		// variable changes.
		SetPopupMenuHook([this, choose](const PopupMenuShown &shown) {
			m_shown.push_back(shown);
			return choose;
		});
	}

	// Shows the main menu from its button and picks the command; the command arrives posted.
	void ChooseFromMainMenu(UINT id)
	{
		// The hook is set only around the click. The chosen command arrives posted, so callers
		// wait or pump events before checking its effect.
		AnswerMenus(id);
		ClickButton(CMainFrame::IDC_BTN_DOWNMENU);
		SetPopupMenuHook({});
	}

	// The caption of the status button, which status commands and sign-out change.
	CString StatusButtonText() const
	{
		CString text;
		m_frame->GetDlgItem(CMainFrame::IDC_BTN_STATUSLIST)->GetWindowText(text);
		return text;
	}

	// A new database file under the test home, with an Options table whose row 1 holds the given
	// code. %Q quotes the value.
	void OpenOptionsDatabase(const char *language)
	{
		ASSERT_TRUE(theDatabase().Open(m_home.path("menus.db")));
		ASSERT_TRUE(theDatabase().Exec(DatabaseSchema::CreateStatement(DatabaseSchema::Options)));
		ASSERT_TRUE(theDatabase().Exec(SqlFormat("INSERT INTO Options (ID, Language) VALUES (1, %Q)", language)));
	}

	std::string StoredLanguage()
	{
		char **table = nullptr;
		int rows = 0, columns = 0;
		std::string error;
		std::string value = "<none>";
		if (theDatabase().Query("SELECT Language FROM Options WHERE ID=1", table, rows, columns, error) && rows == 1)
			value = SqlCell(table, columns, 0, "Language") ? SqlCell(table, columns, 0, "Language") : "<null>";
		TavSQL::FreeTable(table);
		return value;
	}

	ProgramState m_program;
	// These refer into m_program. They are declared after it, so m_program is already constructed
	// when they bind.
	TempHome &m_home = m_program.home;
	std::unique_ptr<CMainFrame> &m_frame = m_program.mainFrame;
	std::vector<MessageBoxRequest> m_boxes;
	std::vector<ShellOpenRequest> m_opened;
	// Every pop-up the hook saw, in the order shown.
	std::vector<PopupMenuShown> m_shown;
};

// --- Texts of every pop-up menu -----------------------------------------------------------------------------

TEST_F(MainFrameMenusTest, EveryMenuInEnglishAndChinese)
{
	// Each language is loaded just before its localisation. The Language option stays "SP_ENG"
	// throughout, so the check mark does not move.
	for (const MenuCase &c : MenuCases()) {
		SCOPED_TRACE(c.id);
		ASSERT_NO_FATAL_FAILURE(LoadSourceLanguage("SP_ENG"));
		EXPECT_EQ(Localized(c.id), c.english);
		ASSERT_NO_FATAL_FAILURE(LoadSourceLanguage("SP_CHS"));
		EXPECT_EQ(Localized(c.id), c.chinese);
	}
}

TEST_F(MainFrameMenusTest, LanguageCheckMarkFollowsTheOptionAndOnlyTwoLanguagesAreOffered)
{
	struct Case {
		const char *option;
		std::wstring english;
		std::wstring chinese;
	};
	// "sp_chs" still checks Chinese, so the code comparison ignores case. "SP_ENGX", "SP_RUS" and
	// "" check nothing, so it is a whole match for one of the two offered codes.
	for (const Case &c : {Case{"SP_ENG", L"  ID_LANGUAGE_ENGLISH English [x]", L"  ID_LANGUAGE_CHINESE 中文简体"},
	                      Case{"sp_chs", L"  ID_LANGUAGE_ENGLISH English", L"  ID_LANGUAGE_CHINESE 中文简体 [x]"},
	                      Case{"SP_RUS", L"  ID_LANGUAGE_ENGLISH English", L"  ID_LANGUAGE_CHINESE 中文简体"},
	                      Case{"", L"  ID_LANGUAGE_ENGLISH English", L"  ID_LANGUAGE_CHINESE 中文简体"},
	                      Case{"SP_ENGX", L"  ID_LANGUAGE_ENGLISH English", L"  ID_LANGUAGE_CHINESE 中文简体"}}) {
		SCOPED_TRACE(c.option);
		theOptions().Language = c.option;
		const Dump menu = Localized(MenuIds::IDR_MENU_MAIN);
		ASSERT_GE(menu.size(), 6u);
		EXPECT_EQ(menu[3], L"> Language");
		EXPECT_EQ(menu[4], c.english);
		EXPECT_EQ(menu[5], c.chinese);
		// Index 6 is the separator after the sub-menu, so a third language left in it would push
		// another item there.
		EXPECT_EQ(menu[6], L"-"); // nothing else is left in the sub-menu
	}
}

TEST_F(MainFrameMenusTest, NullMenuAndUnknownIdChangeNothing)
{
	// A null pointer and a CMenu with no handle are both accepted without effect.
	CMainFrame::LocalizeMenu(nullptr, MenuIds::IDR_MENU_MAIN);
	CMenu empty;
	CMainFrame::LocalizeMenu(&empty, MenuIds::IDR_MENU_MAIN);
	// Ids that LocalizeMenu has no texts for leave every line of the resource as it was.
	for (UINT unknown : {0u, 128u, 131u, 999u}) {
		SCOPED_TRACE(unknown);
		LoadedMenu menu(MenuIds::IDR_MENU_MAIN);
		ASSERT_NE(menu.popup, nullptr);
		const Dump before = DumpOf(menu.popup->GetSafeHmenu());
		CMainFrame::LocalizeMenu(menu.popup, unknown);
		EXPECT_EQ(DumpOf(menu.popup->GetSafeHmenu()), before);
		// The resource's own texts: all seven languages, nothing checked.
		EXPECT_EQ(before.size(), 21u);
	}
}

TEST_F(MainFrameMenusTest, ALocalizedMenuLocalizedAgainStaysTheSame)
{
	ASSERT_NO_FATAL_FAILURE(LoadSourceLanguage("SP_CHS"));
	// CaseOf must find both ids. Localising twice must neither remove the offered languages again
	// nor change texts already in Chinese.
	for (UINT id : {130u, 266u}) {
		SCOPED_TRACE(id);
		LoadedMenu menu(id);
		ASSERT_NE(menu.popup, nullptr);
		CMainFrame::LocalizeMenu(menu.popup, id);
		CMainFrame::LocalizeMenu(menu.popup, id);
		EXPECT_EQ(DumpOf(menu.popup->GetSafeHmenu()), CaseOf(id).chinese);
	}
}

// --- Which menu each trigger shows ----------------------------------------------------------------------------

TEST_F(MainFrameMenusTest, EachTriggerShowsItsMenuAtTheCursor)
{
	CreateFrame();
	// The cursor is moved through Qt and then read back, so the expected point is whatever the
	// platform reports.
	QCursor::setPos(140, 90);
	POINT cursor{};
	GetCursorPos(&cursor);
	struct Case {
		const char *name;
		std::function<void()> trigger;
		std::optional<UINT> menu;
	};
	// Frame messages go through the handle, so the lambdas need not hold the fixture.
	const HWND frame = m_frame->GetSafeHwnd();
	// A right-button up on the frame shows the main menu, but a down does not. For the tray, only
	// a right-button down on icon 128 shows it. The client point in lParam does not move the menu,
	// which opens at the cursor.
	const std::vector<Case> cases = {
	    {"menu button", [this] { ClickButton(CMainFrame::IDC_BTN_DOWNMENU); }, MenuIds::IDR_MENU_MAIN},
	    {"status button", [this] { ClickButton(CMainFrame::IDC_BTN_STATUSLIST); }, MenuIds::IDR_MENU_STATUS},
	    {"right button up", [frame] { SendMessage(frame, WM_RBUTTONUP, 0, MAKELPARAM(30, 300)); },
	     MenuIds::IDR_MENU_MAIN},
	    {"right button down", [frame] { SendMessage(frame, WM_RBUTTONDOWN, 0, MAKELPARAM(30, 300)); }, {}},
	    {"tray right button", [frame] { SendMessage(frame, CMainFrame::WM_TRAY_NOTIFY, 128, WM_RBUTTONDOWN); },
	     MenuIds::IDR_MENU_MAIN},
	    {"tray right button up", [frame] { SendMessage(frame, CMainFrame::WM_TRAY_NOTIFY, 128, WM_RBUTTONUP); }, {}},
	    {"tray left button", [frame] { SendMessage(frame, CMainFrame::WM_TRAY_NOTIFY, 128, WM_LBUTTONDOWN); }, {}},
	    {"another icon", [frame] { SendMessage(frame, CMainFrame::WM_TRAY_NOTIFY, 129, WM_RBUTTONDOWN); }, {}},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		m_shown.clear();
		AnswerMenus(0);
		c.trigger();
		// The hook is cleared right after the trigger, so a menu that counts here must be shown
		// within that SendMessage.
		SetPopupMenuHook({});
		if (!c.menu) {
			EXPECT_TRUE(m_shown.empty());
			continue;
		}
		ASSERT_EQ(m_shown.size(), 1u);
		EXPECT_EQ(DumpOf(m_shown[0]), CaseOf(*c.menu).english);
		// Left-aligned at the cursor, left button (the kit adds TPM_RETURNCMD to post the command itself).
		EXPECT_EQ(m_shown[0].flags & ~TPM_RETURNCMD, TPM_LEFTBUTTON);
		EXPECT_EQ(m_shown[0].at.x, cursor.x);
		EXPECT_EQ(m_shown[0].at.y, cursor.y);
	}
	// A dismissed menu sends nothing.
	RunEventsFor(50);
	EXPECT_TRUE(TavrelRecording::Calls().empty());
	EXPECT_TRUE(m_frame->IsWindow());
}

TEST_F(MainFrameMenusTest, TheTrayIconsRightButtonShowsTheMainMenu)
{
	CMainFrame &frame = CreateFrame();
	const HWND hWnd = frame.GetSafeHwnd();
	// There is exactly one tray icon: owned by the frame, id 128, callback WM_USER + 100, with the
	// login dialog's string 20000 as its tip.
	const std::vector<TrayIconForTesting> icons = TrayIconsForTesting();
	ASSERT_EQ(icons.size(), 1u);
	EXPECT_EQ(icons[0].hWnd, hWnd);
	EXPECT_EQ(icons[0].id, 128u);
	EXPECT_EQ(icons[0].callbackMessage, UINT(WM_USER + 100));
	EXPECT_NE(icons[0].icon, nullptr);
	EXPECT_EQ(icons[0].tip, theStrings().Get(L"DLG_LOGIN", 20000));
	EXPECT_FALSE(icons[0].tip.IsEmpty());

	AnswerMenus(0);
	// A real tray click arrives through the queue, hence the wait. The short pump afterwards would
	// catch a second menu.
	ASSERT_TRUE(ClickTrayIconForTesting(hWnd, 128, TrayClick::Right));
	ASSERT_TRUE(WaitUntil([&] { return !m_shown.empty(); }, 2000));
	RunEventsFor(50);
	ASSERT_EQ(m_shown.size(), 1u);
	EXPECT_EQ(DumpOf(m_shown[0]), CaseOf(MenuIds::IDR_MENU_MAIN).english);
	// A left click restores the window and shows no menu.
	frame.ShowWindow(SW_HIDE);
	ASSERT_TRUE(ClickTrayIconForTesting(hWnd, 128, TrayClick::Left));
	ASSERT_TRUE(WaitUntil([&] { return frame.IsWindowVisible(); }, 2000));
	EXPECT_EQ(m_shown.size(), 1u);

	// Exit takes the icon away.
	Command(CMainFrame::ID_EXIT);
	EXPECT_FALSE(frame.IsWindow());
	EXPECT_TRUE(TrayIconsForTesting().empty());
}

TEST_F(MainFrameMenusTest, ShownMenusAreInTheLoadedLanguage)
{
	// Both the strings and the option are Chinese. The status menu is shown first and the tray
	// menu second, which fixes their order in m_shown.
	ASSERT_NO_FATAL_FAILURE(LoadSourceLanguage("SP_CHS"));
	theOptions().Language = "SP_CHS";
	CreateFrame();
	AnswerMenus(0);
	ClickButton(CMainFrame::IDC_BTN_STATUSLIST);
	SendMessage(m_frame->GetSafeHwnd(), CMainFrame::WM_TRAY_NOTIFY, 128, WM_RBUTTONDOWN);
	ASSERT_EQ(m_shown.size(), 2u);
	EXPECT_EQ(DumpOf(m_shown[0]), CaseOf(MenuIds::IDR_MENU_STATUS).chinese);
	Dump main = CaseOf(MenuIds::IDR_MENU_MAIN).chinese;
	main[4] = L"  ID_LANGUAGE_ENGLISH English";
	main[5] = L"  ID_LANGUAGE_CHINESE 中文简体 [x]";
	EXPECT_EQ(DumpOf(m_shown[1]), main);
}

// --- Commands that work ---------------------------------------------------------------------------------------

TEST_F(MainFrameMenusTest, SignOutItemsRunTheSignOutSequence)
{
	struct Case {
		UINT button;
		UINT command;
	};
	// Both sign-out commands, one from each button's menu, must take the same path.
	for (const Case c : {Case{CMainFrame::IDC_BTN_DOWNMENU, CMainFrame::ID_SIGN_OUT},
	                     Case{CMainFrame::IDC_BTN_STATUSLIST, CMainFrame::ID_SIGN_OUT_STATUS}}) {
		SCOPED_TRACE(c.command);
		CMainFrame &frame = SignedIn();
		// The count before is kept so that only runs closed during this sign-out are compared.
		const int modalRunsBefore = m_program.closedModalRuns();
		AnswerMenus(c.command);
		ClickButton(c.button);
		SetPopupMenuHook({});
		// The choice comes posted, after the menu has closed.
		ASSERT_TRUE(WaitUntil([&] { return !frame.IsSdkInitialized(); }, 3000));
		// These three SDK calls exactly, in this order, with nothing else recorded after sign-in.
		EXPECT_EQ(Names(), (Calls{"Tavrel_displayLocalVideo", "Tavrel_unRegisterServer", "Tavrel_unInitialize"}));
		EXPECT_EQ(StatusButtonText(), CString(L"Offline"));
		EXPECT_EQ(m_program.closedModalRuns() - modalRunsBefore, 1); // the login window, closed by the hook
		EXPECT_TRUE(frame.IsWindow());
		// The frame is destroyed and the recording reset, so the next case signs in on a new
		// frame.
		m_frame.reset();
		TavrelRecording::Reset();
	}
}

TEST_F(MainFrameMenusTest, ExitItemEndsTheProgramInOrder)
{
	// A database is opened so that exit can be seen closing it.
	ASSERT_TRUE(theDatabase().Open(m_home.path("exit.db")));
	CMainFrame &frame = SignedIn();
	ChooseFromMainMenu(CMainFrame::ID_EXIT);
	ASSERT_TRUE(WaitUntil([&] { return !frame.IsWindow(); }, 3000));
	EXPECT_EQ(Names(), (Calls{"Tavrel_displayLocalVideo", "Tavrel_unRegisterServer", "Tavrel_unInitialize"}));
	EXPECT_FALSE(theDatabase().IsOpen());
	EXPECT_EQ(CMainFrame::MainWindowHandle(), nullptr);
	// Unlike sign-out, exit opens no login window.
	EXPECT_EQ(m_program.closedModalRuns(), 0);
}

TEST_F(MainFrameMenusTest, StatusItemsShowTheStatusInTheLoadedLanguage)
{
	struct Case {
		UINT command;
		const wchar_t *english;
		const wchar_t *chinese;
	};
	const Case cases[] = {{CMainFrame::ID_STATUS_AVAILABLE, L"Available", L"在线"},
	                      {CMainFrame::ID_STATUS_BUSY, L"Busy", L"忙碌"},
	                      {CMainFrame::ID_STATUS_AWAY, L"Away", L"离开"},
	                      {CMainFrame::ID_STATUS_BE_RIGHT_BACK, L"Be right back", L"马上回来"},
	                      {CMainFrame::ID_STATUS_IN_CALL, L"In a call", L"通话中"}};
	CMainFrame &frame = SignedIn();
	// The strings are reloaded while the frame lives. The status caption follows the language
	// loaded when the command runs.
	for (const char *language : {"SP_ENG", "SP_CHS"}) {
		ASSERT_NO_FATAL_FAILURE(LoadSourceLanguage(language));
		for (const Case &c : cases) {
			SCOPED_TRACE(c.command);
			const CString expected = std::string(language) == "SP_ENG" ? c.english : c.chinese;
			AnswerMenus(c.command);
			ClickButton(CMainFrame::IDC_BTN_STATUSLIST);
			SetPopupMenuHook({});
			// EXPECT rather than ASSERT, so each status that fails is reported and the rest still
			// run.
			EXPECT_TRUE(WaitUntil([&] { return StatusButtonText() == expected; }, 2000));
		}
	}
	// The status is no sign-out: the instance stays.
	EXPECT_TRUE(frame.IsSdkInitialized());
	EXPECT_TRUE(TavrelRecording::CallsOf("Tavrel_unInitialize").empty());
}

TEST_F(MainFrameMenusTest, LanguageItemsStoreTheCodeForTheNextStart)
{
	// The stored code differs from the option, which SetUp made "SP_ENG".
	OpenOptionsDatabase("SP_CHS");
	CreateFrame();
	struct Case {
		UINT command;
		const char *code;
	};
	// There are seven language commands, five of them not offered in the menu. Each one writes its
	// own code.
	for (const Case c :
	     {Case{CMainFrame::ID_LANGUAGE_ENGLISH, "SP_ENG"}, Case{CMainFrame::ID_LANGUAGE_CHINESE, "SP_CHS"},
	      Case{CMainFrame::ID_LANGUAGE_ITALIAN, "SP_ITA"}, Case{CMainFrame::ID_LANGUAGE_SPANISH, "SP_SPA"},
	      Case{CMainFrame::ID_LANGUAGE_FRENCH, "SP_FRE"}, Case{CMainFrame::ID_LANGUAGE_RUSSIAN, "SP_RUS"},
	      Case{CMainFrame::ID_LANGUAGE_PORTUGUESE, "SP_POR"}}) {
		SCOPED_TRACE(c.code);
		// The stored value is reset before each case, so a value left by the previous command
		// cannot pass.
		ASSERT_TRUE(theDatabase().Exec("UPDATE Options SET Language='none' WHERE ID=1"));
		m_boxes.clear();
		Command(c.command);
		EXPECT_EQ(StoredLanguage(), c.code);
		// One information box per successful store.
		ASSERT_EQ(m_boxes.size(), 1u);
		EXPECT_EQ(m_boxes[0].text, CString(L"The new language will be used the next time Orvane Softphone starts."));
		EXPECT_TRUE(m_boxes[0].flags & MB_ICONINFORMATION);
		// Everything keeps the language loaded at start.
		EXPECT_EQ(theOptions().Language, "SP_ENG");
		EXPECT_EQ(theStrings().Get(L"MENU_MAIN", 12000), CString(L"Sign out"));
	}
}

TEST_F(MainFrameMenusTest, ChoosingEnglishTwiceStoresAndTellsTwiceAndTheCheckMarkStays)
{
	OpenOptionsDatabase("SP_CHS");
	theOptions().Language = "SP_CHS";
	CreateFrame();
	ChooseFromMainMenu(CMainFrame::ID_LANGUAGE_ENGLISH);
	// The command comes posted, so the test waits for its box.
	ASSERT_TRUE(WaitUntil([&] { return m_boxes.size() == 1; }, 2000));
	EXPECT_EQ(StoredLanguage(), "SP_ENG");
	// Chinese is stored again, so the second choice has to write the row once more.
	ASSERT_TRUE(theDatabase().Exec("UPDATE Options SET Language='SP_CHS' WHERE ID=1"));
	ChooseFromMainMenu(CMainFrame::ID_LANGUAGE_ENGLISH);
	ASSERT_TRUE(WaitUntil([&] { return m_boxes.size() == 2; }, 2000));
	EXPECT_EQ(StoredLanguage(), "SP_ENG");
	// The menu still marks the language of this run.
	ASSERT_EQ(m_shown.size(), 2u);
	const Dump shown = DumpOf(m_shown[1]);
	ASSERT_GE(shown.size(), 6u);
	EXPECT_EQ(shown[4], L"  ID_LANGUAGE_ENGLISH English");
	EXPECT_EQ(shown[5], L"  ID_LANGUAGE_CHINESE 中文简体 [x]");
}

TEST_F(MainFrameMenusTest, ALanguageThatCouldNotBeStoredIsNotAnnounced)
{
	CreateFrame();
	struct Case {
		const char *name;
		std::function<void()> prepare;
	};
	// Neither a missing Options table nor a table without row 1 counts as stored, so neither shows
	// the box.
	const std::vector<Case> cases = {
	    {"no Options table", [this] { ASSERT_TRUE(theDatabase().Open(m_home.path("empty.db"))); }},
	    {"no row 1",
	     [this] {
		     ASSERT_TRUE(theDatabase().Open(m_home.path("row2.db")));
		     ASSERT_TRUE(theDatabase().Exec(DatabaseSchema::CreateStatement(DatabaseSchema::Options)));
		     ASSERT_TRUE(theDatabase().Exec("INSERT INTO Options (ID, Language) VALUES (2, 'SP_CHS')"));
	     }},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		c.prepare();
		m_boxes.clear();
		Command(CMainFrame::ID_LANGUAGE_CHINESE);
		EXPECT_TRUE(m_boxes.empty());
		// Closed so the next case can open its own file.
		theDatabase().Close();
	}
}

TEST_F(MainFrameMenusTest, WebPagesAndMailOpenWithTheDesktop)
{
	CreateFrame();
	struct Case {
		const char *name;
		std::function<void()> trigger;
		std::wstring verb;
		std::string target;
		int show;
	};
	// Web pages use "OPEN" with SW_SHOWNORMAL. Mail uses "open" with SW_SHOW, and Recommend gives
	// a bare "mailto:" with no address.
	const std::vector<Case> cases = {
	    {"logo button", [this] { ClickButton(CMainFrame::IDC_BTN_LOGO); }, L"OPEN", BuildSettings::WebPage,
	     SW_SHOWNORMAL},
	    {"help item", [this] { ChooseFromMainMenu(CMainFrame::ID_HELP); }, L"OPEN", BuildSettings::HelpPage,
	     SW_SHOWNORMAL},
	    {"recommend item", [this] { ChooseFromMainMenu(CMainFrame::ID_RECOMMEND); }, L"open", "mailto:", SW_SHOW},
	    {"support mail", [this] { Command(CMainFrame::ID_SUPPORT_MAIL); }, L"open",
	     std::string("mailto:") + BuildSettings::SupportMail, SW_SHOW},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		m_opened.clear();
		c.trigger();
		// Logo and Support mail run within SendMessage, while menu items are posted. Waiting
		// covers both.
		ASSERT_TRUE(WaitUntil([&] { return !m_opened.empty(); }, 2000));
		ASSERT_EQ(m_opened.size(), 1u);
		EXPECT_EQ(m_opened[0].verb, c.verb);
		EXPECT_EQ(m_opened[0].target, c.target);
		EXPECT_EQ(m_opened[0].show, c.show);
		EXPECT_TRUE(m_opened[0].parameters.empty());
	}
}

TEST_F(MainFrameMenusTest, RecordFileViewers)
{
	CreateFrame();
	struct Case {
		UINT command;
		std::wstring filterText;
		std::wstring pattern;
	};
	// The parent folder is made here but RecordFiles is not, so the command itself must create the
	// last level.
	const std::string folder = m_home.path("recordings/RecordFiles");
	std::filesystem::create_directories(m_home.path("recordings"));
	theOptions().recordFolder = folder;
	for (const Case &c : {Case{CMainFrame::ID_VIEW_AUDIO_RECORDS, L"WAV Files (*.wav)", L"*.wav"},
	                      Case{CMainFrame::ID_VIEW_VIDEO_RECORDS, L"AVI Files (*.avi)", L"*.avi"}}) {
		SCOPED_TRACE(c.command);
		// The expected path is in native form, as filesystem::path gives it.
		const std::wstring chosen = std::filesystem::path(folder + "/call.x").wstring();
		std::vector<FileDialogRequest> asked;
		// Each viewer runs once with a file picked and once with the dialog cancelled.
		for (const bool pick : {true, false}) {
			asked.clear();
			m_opened.clear();
			SetFileDialogHandlerForTesting([&](const FileDialogRequest &request) -> std::optional<std::wstring> {
				asked.push_back(request);
				if (!pick)
					return std::nullopt;
				// The file is written only when it is picked, so the file that is opened exists.
				WriteTestFile(folder + "/call.x", "x");
				return chosen;
			});
			ChooseFromMainMenu(c.command);
			ASSERT_TRUE(WaitUntil([&] { return !asked.empty(); }, 2000));
			// The record folder exists by the time the dialog opens, whichever answer it gives.
			EXPECT_TRUE(std::filesystem::is_directory(folder));
			ASSERT_EQ(asked.size(), 1u);
			EXPECT_EQ(asked[0].kind, FileDialogRequest::Kind::Open);
			// The dialog starts in the record folder, in native wide form, with no file name or
			// default extension.
			EXPECT_EQ(asked[0].initialFolder, std::filesystem::path(folder).wstring());
			EXPECT_TRUE(asked[0].fileName.empty());
			EXPECT_TRUE(asked[0].defaultExtension.empty());
			ASSERT_EQ(asked[0].filters.size(), 1u);
			EXPECT_EQ(asked[0].filters[0].first, c.filterText);
			EXPECT_EQ(asked[0].filters[0].second, c.pattern);
			// A picked file is opened with "open" and SW_SHOW. A cancelled dialog opens nothing.
			if (pick) {
				ASSERT_EQ(m_opened.size(), 1u);
				EXPECT_EQ(m_opened[0].verb, L"open");
				EXPECT_EQ(m_opened[0].file, chosen);
				EXPECT_EQ(m_opened[0].show, SW_SHOW);
			} else {
				EXPECT_TRUE(m_opened.empty());
			}
		}
	}
	// A folder whose parent is missing is not made, and the dialog opens all the same.
	const std::string deep = m_home.path("missing/RecordFiles");
	theOptions().recordFolder = deep;
	int asked = 0;
	SetFileDialogHandlerForTesting([&](const FileDialogRequest &) -> std::optional<std::wstring> {
		++asked;
		return std::nullopt;
	});
	Command(CMainFrame::ID_VIEW_AUDIO_RECORDS);
	// The handler has already run once when SendMessage returns.
	EXPECT_EQ(asked, 1);
	EXPECT_FALSE(std::filesystem::exists(m_home.path("missing")));
}

// The settings, about, contacts and video windows are not there yet: their commands leave the frame as it was.
TEST_F(MainFrameMenusTest, CommandsOfWindowsNotYetThereAreHarmless)
{
	CMainFrame &frame = SignedIn();
	// The status text is kept to show later that none of these commands changes it.
	const CString status = frame.GetStatusText();
	ClickButton(CMainFrame::IDC_BTN_ADDCONTACT);
	ClickButton(CMainFrame::IDC_BTN_WEBCAM);
	ChooseFromMainMenu(CMainFrame::ID_OPTIONS);
	ChooseFromMainMenu(CMainFrame::ID_ABOUT);
	RunEventsFor(50);
	EXPECT_TRUE(frame.IsWindow());
	EXPECT_TRUE(frame.IsSdkInitialized());
	EXPECT_EQ(frame.GetStatusText(), status);
	// Besides leaving the frame as it was, none of these commands opens anything or shows a box.
	EXPECT_TRUE(m_opened.empty());
	EXPECT_TRUE(m_boxes.empty());
}

// --- The main menu as it looks ---------------------------------------------------------------------------------

// Runs action on a menu once it is up (a menu runs its own loop): the top pop-up, or `wanted` when given. Each try
// schedules the next as a copy of itself, so nothing is left behind.
struct MenuPoll {
	// The work to run on the menu, the menu to wait for (null accepts the top pop-up), and how
	// many tries have passed.
	std::function<void(QMenu &)> action;
	QMenu *wanted = nullptr;
	int tries = 0;
	void operator()() const
	{
		// Only a visible pop-up that matches wanted counts. Anything else means the menu is not up
		// yet.
		auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
		if (menu && menu->isVisible() && (!wanted || menu == wanted)) {
			action(*menu);
			return;
		}
		// At most 200 tries, 10 ms apart, about 2 s. After that polling stops and the test sees a
		// null picture.
		if (tries + 1 < 200)
			QTimer::singleShot(10, MenuPoll{action, wanted, tries + 1});
	}
};

TEST_F(MainFrameMenusTest, SnapshotOfTheMainMenuWithItsLanguages)
{
	// Without fade and animation, a grab shows the fully painted menu rather than a frame partway
	// through.
	QApplication::setEffectEnabled(Qt::UI_FadeMenu, false);
	QApplication::setEffectEnabled(Qt::UI_AnimateMenu, false);
	for (const char *language : {"SP_ENG", "SP_CHS"}) {
		SCOPED_TRACE(language);
		ASSERT_NO_FATAL_FAILURE(LoadSourceLanguage(language));
		theOptions().Language = language;
		CreateFrame();
		QImage shot;
		int actions = 0;
		int languages = 0;
		// The poll is scheduled before the click, because the click runs the menu's own loop and
		// the timer has to fire inside it.
		QTimer::singleShot(0, MenuPoll{[&](QMenu &menu) {
			                   actions = int(menu.actions().size());
			                   // Position 3 is the Language item, as in the dump. If it is
			                   // missing, the menu is closed so the click returns and the null
			                   // picture fails the test.
			                   QAction *languageItem = menu.actions().value(3);
			                   if (!languageItem || !languageItem->menu()) {
				                   menu.close();
				                   return;
			                   }
			                   // The Language sub-menu opened beside its item, both drawn as one picture.
			                   menu.setActiveAction(languageItem);
			                   // Right arrow on the active item opens its sub-menu. The second
			                   // poll waits for that sub-menu in particular.
			                   QTest::keyClick(&menu, Qt::Key_Right);
			                   QTimer::singleShot(
			                       0, MenuPoll{[&, main = &menu](QMenu &sub) {
				                                   languages = int(sub.actions().size());
				                                   // Both menus are drawn onto the union of their
				                                   // rectangles, each at its offset from the union's
				                                   // corner. For example, a main menu at (100,50) and a
				                                   // sub-menu at (300,120) put the sub-menu at
				                                   // (200,70).
				                                   const QRect whole = main->geometry().united(sub.geometry());
				                                   shot = QImage(whole.size(), QImage::Format_RGB32);
				                                   shot.fill(Qt::white);
				                                   QPainter painter(&shot);
				                                   painter.drawImage(main->geometry().topLeft() - whole.topLeft(),
				                                                     main->grab().toImage());
				                                   painter.drawImage(sub.geometry().topLeft() - whole.topLeft(),
				                                                     sub.grab().toImage());
				                                   painter.end();
				                                   // Closing both menus ends the menu loop, which lets
				                                   // ClickButton return.
				                                   sub.close();
				                                   main->close();
			                                   },
			                                   languageItem->menu()});
		                   }});
		ClickButton(CMainFrame::IDC_BTN_DOWNMENU);
		ASSERT_FALSE(shot.isNull());
		// The main menu has 16 dump lines, and 2 of them belong to the sub-menu, leaving 14
		// top-level actions. The sub-menu offers exactly 2 languages.
		EXPECT_EQ(actions, 14);
		EXPECT_EQ(languages, 2);
		// 14 items, even with separators thinner, should be taller than 200 pixels.
		EXPECT_GT(shot.height(), 10 * 20);
		const QString path = QString::fromStdString(
		    SnapshotPath(ORVANE_BINARY_DIR, std::string("mainframe_menu_") + (language[3] == 'E' ? "en" : "zh")));
		QDir().mkpath(QFileInfo(path).path());
		EXPECT_TRUE(shot.save(path));
		// The frame is destroyed so the next language creates its own.
		m_frame.reset();
	}
}

} // namespace
