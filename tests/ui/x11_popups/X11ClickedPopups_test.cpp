// Every pop-up of the program as a user meets it on a real X server (the test's own Xvfb): opened by a click
// through the server's input (XTest) on the control that owns it, and looked at in the server's own picture of
// the screen once the pop-up is mapped, on a bare server, under a window manager and under a window manager with
// a compositor. A pop-up must show its own picture there (what the widget draws, in the skin's colours), not
// black and not what lies under it.
#include "calls/AdvancedWindow.h"
#include "calls/CallPhonesWnd.h"
#include "calls/LoginWnd.h"
#include "calls/MainFrame.h"
#include "contacts/ContactDetailsWnd.h"
#include "contacts/ContactsTree.h"
#include "contacts/ContactsWnd.h"
#include "contacts/OnlineRequestWnd.h"
#include "core/OptionsInfo.h"
#include "core/ProgramObjects.h"
#include "core/UserInfo.h"
#include "history/HistoryList.h"
#include "history/HistoryWnd.h"
#include "localisation/LanguageStrings.h"
#include "orvane/MenuIds.h"
#include "settings/SettingDlg.h"
#include "settings/SettingPage2.h"
#include "settings/SettingPage5.h"
#include "settings/SettingPage6.h"
#include "support/DesktopSession.h"
#include "support/EventWait.h"
#include "support/PopupDriver.h"
#include "support/ProgramFixture.h"
#include "support/TrayHost.h"
#include "support/WindowSnapshot.h"
#include "tavrel/TavrelRecording.h"
#include "uikit/SkinTreeCtrl.h"
#include "win/layers_only/QtBridge.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QGuiApplication>
#include <QMenu>
#include <QToolTip>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <functional>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace {

// By hand, to hunt a pop-up that paints only now and then: ORVANE_POPUP_CASES=name,name runs only those cases,
// ORVANE_POPUP_ROUNDS=n opens each n times (at most 500). Rounds suit the pop-ups a click opens; what the other side
// starts (presence, requests) and the tool tip come once, as a repeated event or a pointer that stays opens nothing.
bool Chosen(const std::string &name)
{
	const char *chosen = std::getenv("ORVANE_POPUP_CASES");
	if (!chosen || !*chosen)
		return true;
	const std::string list = std::string(",") + chosen + ",";
	return list.find("," + name + ",") != std::string::npos;
}

int Rounds()
{
	const char *rounds = std::getenv("ORVANE_POPUP_ROUNDS");
	return rounds ? std::clamp(std::atoi(rounds), 1, 500) : 1;
}

// The login window of the case that runs one (its modal run is the program thread's, not the case's).
CLoginWnd *s_login = nullptr;

// Every modal run the cases opened (and the windows those opened) ends.
void EndModalRuns()
{
	for (QWidget *widget : QApplication::topLevelWidgets())
		if (widget->isVisible() && widget->isModal())
			if (CWnd *window = orvane::win::WindowOfWidget(widget))
				window->EndDialog(IDCANCEL);
}

// Hides a drop-down list and ends the modal runs under it.
void CloseListAndWindows(QWidget *popup)
{
	popup->hide();
	EndModalRuns();
}

// A control of the top-level window the program shows modally (or null).
HWND ModalControl(PopupDriver &d, UINT id)
{
	return d.OnUi([id]() -> HWND {
		CWnd *window = orvane::win::WindowOfWidget(QApplication::activeModalWidget());
		CWnd *control = window ? window->GetDlgItem(int(id)) : nullptr;
		return control ? control->GetSafeHwnd() : nullptr;
	});
}

// Clicks the arrow of a drop-down list, with a few rows put in first where it has fewer.
void ClickList(PopupDriver &d, HWND list)
{
	ASSERT_NE(list, nullptr) << "no such list";
	const QSize size = d.OnUi([list] {
		auto *combo = qobject_cast<QComboBox *>(orvane::win::WidgetOf(list));
		if (!combo)
			return QSize();
		for (int row = combo->count(); row < 3; ++row)
			combo->addItem(QStringLiteral("row %1").arg(row + 1));
		return combo->size();
	});
	ASSERT_FALSE(size.isEmpty()) << "not a drop-down list";
	ASSERT_TRUE(d.WaitUntilPlaced(list));
	d.RetakeUnder();
	d.ClickWindow(list, QPoint(size.width() - 6, size.height() / 2));
}

// Opens a window of the program modally, as its own command does, and waits until the server shows it.
template <class Window> void OpenModal(PopupDriver &d, std::function<void(Window &)> prepare = {})
{
	d.PostToUi([prepare] {
		Window window;
		if (prepare)
			prepare(window);
		window.DoModal(nullptr);
	});
	ASSERT_NE(d.WaitForNewWindow(), 0u) << "the window did not come up";
}

// Opens the login window and clicks its account list's button.
void OpenAccountList(PopupDriver &d)
{
	d.PostToUi([] {
		CLoginWnd login;
		s_login = &login;
		login.DoModal(nullptr);
		s_login = nullptr;
	});
	ASSERT_NE(d.WaitForNewWindow(), 0u) << "no login window";
	const HWND account = d.OnUi([] {
		CWnd *combo = s_login ? s_login->GetDlgItem(CLoginWnd::IDC_CMB_USERNAME) : nullptr;
		auto *list = qobject_cast<QComboBox *>(orvane::win::WidgetOf(combo));
		if (list)
			for (const char *name : {"alice", "bob", "carol"})
				list->addItem(QString::fromLatin1(name));
		return list ? combo->GetSafeHwnd() : nullptr;
	});
	ASSERT_NE(account, nullptr);
	ASSERT_TRUE(d.WaitUntilPlaced(account));
	const QSize size = d.OnUi([account] { return orvane::win::WidgetOf(account)->size(); });
	d.ClickWindow(account, QPoint(size.width() - 6, size.height() / 2));
}

void CloseAccountList(QWidget *popup)
{
	popup->hide();
	if (s_login)
		s_login->EndDialog(IDCANCEL);
}

// The names of the cases that open a list of the settings window: one settings window serves those that follow
// one another (the window is made once, the way a user goes from page to page).
std::set<std::string> &SettingsListCases()
{
	static std::set<std::string> names;
	return names;
}

// The settings window the program shows modally (or null).
CSettingDlg *ShownSettings()
{
	return dynamic_cast<CSettingDlg *>(orvane::win::WindowOfWidget(QApplication::activeModalWidget()));
}

// A list of the settings window's page: the window opened (unless it is up already) on that page, the list clicked.
void OpenSettingsList(PopupDriver &d, int page, UINT list)
{
	if (!d.OnUi(ShownSettings)) {
		ASSERT_NO_FATAL_FAILURE(OpenModal<CSettingDlg>(d));
	}
	d.OnUi([page] {
		CSettingDlg *settings = ShownSettings();
		auto *tree = settings ? dynamic_cast<CSkinTreeCtrl *>(settings->GetDlgItem(CSettingDlg::IDC_TREECTRL_CONTROLS))
		                      : nullptr;
		HTREEITEM item = tree ? tree->GetRootItem() : nullptr;
		for (int i = 0; item && i < page; ++i)
			item = tree->GetNextSiblingItem(item);
		if (item)
			tree->SelectItem(item);
	});
	ClickList(d, d.OnUi([page, list]() -> HWND {
		CSettingDlg *settings = ShownSettings();
		CWnd *pageWindow = settings ? settings->GetPage(page) : nullptr;
		CWnd *control = pageWindow ? pageWindow->GetDlgItem(int(list)) : nullptr;
		return control ? control->GetSafeHwnd() : nullptr;
	}));
}

// The case of a list of the settings window; closing the list leaves the window up for the next such case.
PopupCase SettingsListCase(const char *name, int page, UINT list)
{
	SettingsListCases().insert(name);
	return {name, PopupLook::List, [page, list](PopupDriver &d) { OpenSettingsList(d, page, list); },
	        [](QWidget *popup) { popup->hide(); }};
}

// A point inside the tree item's row.
QPoint InItem(CContactsTree &tree, HTREEITEM item)
{
	CRect rect;
	tree.GetItemRect(item, &rect, TRUE);
	return QPoint(rect.left + 4, rect.top + rect.Height() / 2);
}

class X11ClickedPopupsTest : public ::testing::TestWithParam<DesktopSession::Kind> {
protected:
	static void SetUpTestSuite()
	{
		ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb")) << "not on the test's own X server";
		ASSERT_NO_FATAL_FAILURE(LoadProgramSkin());
	}

	void SetUp() override
	{
		ASSERT_TRUE(m_desktop.start(GetParam())) << m_desktop.error();
		// The notification area is there before the program puts its icon in it, as on a desktop.
		ASSERT_TRUE(m_tray.start()) << "no system tray on the test's server";
		ASSERT_NO_FATAL_FAILURE(LoadSourceLanguage("SP_ENG"));
		TavrelRecording::Reset();
		TavrelRecording::SetPlayoutDevices({"Speakers", "Headset"});
		TavrelRecording::SetRecordingDevices({"Microphone", "Headset"});
		TavrelRecording::SetVideoCaptureDevices({{"cam0", "Camera"}, {"cam1", "Webcam"}});
		m_program.FreshOptions();
		// A folder of this test's own: the test processes run side by side, and the database beside the executable
		// would be shared.
		m_program.UseOwnProgramFolder();
		ASSERT_NO_FATAL_FAILURE(m_program.LoadSkin());
		ASSERT_NO_FATAL_FAILURE(m_program.OpenProgramDatabase());
		theOptions().Language = "SP_ENG";
		theUser() = UserInfo();
		theUser().UserName = "alice";
		ASSERT_TRUE(m_program.CreateMainFrame(ProgramState::SignInTimer::Stopped));
		// Signed in: presence requests and messages reach the contacts.
		ASSERT_TRUE(m_frame->SignIn());
		ASSERT_TRUE(TavrelRecording::RaiseEvent(Event(TAVREL_REGISTER_SUCCESS)));
		m_frame->SetPresencePopupsOn(true);
		m_frame->AddHistoryEntry("2026-01-02 10:00:00", "sip:bob@example.org", "bob", 1);
		m_frame->AddHistoryEntry("2026-01-02 11:00:00", "sip:600@example.org", "600", 2);
		Tree().AddNewContact("Bob", "", "", "", "sip:bob@example.org", "", "", "", "", "Friends", "", false, true, 0,
		                     false);
		ASSERT_NE(Tree().FindContact("sip:bob@example.org"), nullptr);
		QWidget *frame = orvane::win::WidgetOf(m_frame.get());
		ASSERT_NE(frame, nullptr);
		ASSERT_TRUE(WaitUntil([&] { return frame->windowHandle() && frame->windowHandle()->isExposed(); }, 15000));
	}

	void TearDown() override
	{
		m_program.Close();
		TavrelRecording::Reset();
		m_tray.stop();
		m_desktop.stop();
	}

	static TavrelEventFields Event(int type, const std::string &uri = "", const std::string &status = "")
	{
		TavrelEventFields fields;
		fields.type = type;
		fields.remoteUri = uri;
		fields.statusText = status;
		fields.subscribeId = 7;
		return fields;
	}

	// The cases run on their own thread, as a user beside the program; the program's thread runs its loops.
	void RunCases(const std::vector<PopupCase> &cases)
	{
		std::atomic<bool> done = false;
		std::thread user([&] {
			PopupDriver driver(DesktopSession::NameOf(GetParam()), ORVANE_BINARY_DIR "/snapshots/x11");
			if (!driver.ready())
				ADD_FAILURE() << "no X connection for the test";
			else if (!driver.WaitUntilPlaced(m_frame->GetSafeHwnd()))
				ADD_FAILURE() << "the main window is not on the screen where the program has it";
			else {
				std::vector<const PopupCase *> chosen;
				for (const PopupCase &c : cases)
					if (Chosen(c.name))
						for (int round = 0; round < Rounds(); ++round)
							chosen.push_back(&c);
				const auto sharesSettings = [](const PopupCase *c) { return SettingsListCases().count(c->name) > 0; };
				for (size_t i = 0; i < chosen.size(); ++i) {
					driver.Run(*chosen[i]);
					// A case that failed half-way leaves no window behind for the next one (but the settings window
					// the next list of it needs).
					if (!(sharesSettings(chosen[i]) && i + 1 < chosen.size() && sharesSettings(chosen[i + 1])))
						driver.OnUi(EndModalRuns);
				}
			}
			done = true;
		});
		EXPECT_TRUE(WaitUntil([&] { return done.load(); }, 240000));
		user.join();
	}

	HWND Control(UINT id) const
	{
		CWnd *control = m_frame->GetDlgItem(int(id));
		return control ? control->GetSafeHwnd() : nullptr;
	}
	CContactsTree &Tree() const { return m_frame->GetContactsWnd()->GetTree(); }

	DesktopSession m_desktop;
	TrayHost m_tray;
	ProgramState m_program;
	std::unique_ptr<CMainFrame> &m_frame = m_program.mainFrame;
};

TEST_P(X11ClickedPopupsTest, EveryPopupIsDrawnWhenClicked)
{
	CMainFrame *frame = m_frame.get();
	CContactsTree *tree = &Tree();
	const HWND menuButton = Control(CMainFrame::IDC_BTN_DOWNMENU);
	const HWND statusButton = Control(CMainFrame::IDC_BTN_STATUSLIST);
	const HWND closeButton = Control(CMainFrame::IDC_BTN_CLOSE);
	const HWND treeWindow = tree->GetSafeHwnd();
	// A right click on the contacts tab: on the contact, on its group, below every item.
	auto rightClickInTree = [frame, tree, treeWindow](PopupDriver &d, const char *what) {
		const QPoint at = d.OnUi([frame, tree, what] {
			frame->ShowTab(CMainFrame::TAB_CONTACTS);
			HTREEITEM contact = tree->FindContact("sip:bob@example.org");
			if (std::string(what) == "contact")
				return InItem(*tree, contact);
			if (std::string(what) == "group")
				return InItem(*tree, tree->GetParentItem(contact));
			CRect client;
			tree->GetClientRect(&client);
			return QPoint(client.Width() / 2, client.bottom - 10);
		});
		ASSERT_TRUE(d.WaitUntilPlaced(treeWindow));
		d.ClickWindow(treeWindow, at, 3);
	};
	const std::string exportFolder = m_program.home.path("export");
	const std::vector<PopupCase> cases = {
	    // The main window's menus (and their sub-menus).
	    {"main_menu", PopupLook::Menu, [menuButton](PopupDriver &d) { d.ClickWindow(menuButton); }},
	    {"status_menu", PopupLook::Menu, [statusButton](PopupDriver &d) { d.ClickWindow(statusButton); }},
	    {"tray_menu", PopupLook::Menu,
	     [this](PopupDriver &d) {
		     // The program's icon: the last one docked that is still there (an icon put back is docked anew).
		     unsigned long icon = 0;
		     ASSERT_TRUE(d.x().waitFor(
		         [&] {
			         for (unsigned long docked : m_tray.icons())
				         if (d.x().isViewable(docked))
					         icon = docked;
			         return icon != 0;
		         },
		         5000))
		         << "no icon in the tray";
		     d.Click(d.x().rectOf(icon).center(), 3);
	     }},
	    {"tool_tip", PopupLook::Window, [closeButton](PopupDriver &d) { d.HoverWindow(closeButton); },
	     [](QWidget *) { QToolTip::hideText(); }},
	    {"history_menu", PopupLook::Menu,
	     [frame](PopupDriver &d) {
		     d.OnUi([frame] { frame->ShowTab(CMainFrame::TAB_HISTORY); });
		     d.ClickWindow(d.OnUi([frame] { return frame->GetHistoryWnd()->GetList()->GetSafeHwnd(); }), {20, 12}, 3);
	     }},
	    {"contact_menu", PopupLook::Menu, [=](PopupDriver &d) { rightClickInTree(d, "contact"); }},
	    {"group_menu", PopupLook::Menu, [=](PopupDriver &d) { rightClickInTree(d, "group"); }},
	    {"blank_menu", PopupLook::Menu, [=](PopupDriver &d) { rightClickInTree(d, "blank"); }},
	    {"dial_list", PopupLook::List,
	     [frame](PopupDriver &d) {
		     d.OnUi([frame] { frame->ShowTab(CMainFrame::TAB_CALLPHONES); });
		     ClickList(d, d.OnUi([frame] {
			     CWnd *box = frame->GetCallPhonesWnd()->GetDlgItem(CCallPhonesWnd::IDC_CMB_PHONENUMBER);
			     return box ? box->GetSafeHwnd() : nullptr;
		     }));
	     }},
	    // What the other side starts: a contact comes online, asks for our presence, writes to us.
	    {"presence_popup", PopupLook::Window,
	     [](PopupDriver &) {
		     TavrelRecording::RaiseEventFromThread(Event(TAVREL_PRESENCE_ONLINE, "bob@example.org", "Online"));
	     },
	     [](QWidget *popup) {
		     if (CWnd *window = orvane::win::WindowOfWidget(popup))
			     window->DestroyWindow();
	     }},
	    {"subscription_request", PopupLook::Window,
	     [](PopupDriver &) {
		     TavrelRecording::RaiseEventFromThread(Event(TAVREL_PRESENCE_SUBSCRIBE, "carol@example.org"));
	     },
	     [](QWidget *) { EndModalRuns(); }},
	    {"subscription_group_list", PopupLook::List,
	     [](PopupDriver &d) {
		     TavrelRecording::RaiseEventFromThread(Event(TAVREL_PRESENCE_SUBSCRIBE, "dave@example.org"));
		     ASSERT_NE(d.WaitForNewWindow(), 0u) << "no request window";
		     ClickList(d, ModalControl(d, COnlineRequestWnd::IDC_CMB_GROUP));
	     },
	     CloseListAndWindows},
	    {"chat_window", PopupLook::Window,
	     [=](PopupDriver &d) {
		     rightClickInTree(d, "contact");
		     ASSERT_NE(d.WaitForNewWindow(), 0u) << "no contact menu";
		     d.ClickMenuCommand(MenuIds::ID_INSTANT_MESSAGE);
	     },
	     [frame](QWidget *) { frame->RemoveChatWnd(L"sip:bob@example.org"); }},
	    // Message boxes: the system box with its owner, the skinned box of the windows that show one.
	    {"export_result_box", PopupLook::Window,
	     [tree, exportFolder](PopupDriver &d) {
		     d.PostToUi([tree, exportFolder] {
			     QDir().mkpath(QString::fromStdString(exportFolder));
			     tree->ExportContactsTo(exportFolder);
		     });
	     }},
	    // The system box no window owns: the notice of a language chosen from the main menu.
	    {"language_box", PopupLook::Window,
	     [menuButton](PopupDriver &d) {
		     d.ClickWindow(menuButton);
		     ASSERT_NE(d.WaitForNewWindow(), 0u) << "no main menu";
		     d.Click(d.OnUi([] {
			     auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
			     if (menu)
				     for (QAction *action : menu->actions())
					     if (action->menu())
						     return menu->mapToGlobal(menu->actionGeometry(action).center());
			     return QPoint(-1, -1);
		     }));
		     ASSERT_NE(d.WaitForNewWindow(), 0u) << "no language menu";
		     d.ClickMenuCommand(CMainFrame::ID_LANGUAGE_ENGLISH);
	     }},
	    {"editor_required_box", PopupLook::Window,
	     [tree](PopupDriver &d) {
		     d.PostToUi([tree] { tree->AddContact(); });
		     ASSERT_NE(d.WaitForNewWindow(), 0u) << "no contact editor";
		     const HWND save = ModalControl(d, CContactDetailsWnd::IDC_BTN_SAVECONTACT);
		     ASSERT_TRUE(d.WaitUntilPlaced(save));
		     d.RetakeUnder();
		     d.ClickWindow(save);
	     },
	     [](QWidget *) { EndModalRuns(); }},
	    {"editor_group_list", PopupLook::List,
	     [tree](PopupDriver &d) {
		     d.PostToUi([tree] { tree->AddContact(); });
		     ASSERT_NE(d.WaitForNewWindow(), 0u) << "no contact editor";
		     ClickList(d, ModalControl(d, CContactDetailsWnd::IDC_CMB_GROUP));
	     },
	     CloseListAndWindows},
	    // The login window: its account list, its box for missing fields, the advanced window's transport list.
	    {"account_list", PopupLook::List, OpenAccountList, CloseAccountList},
	    {"login_box", PopupLook::Window,
	     [](PopupDriver &d) {
		     ASSERT_NO_FATAL_FAILURE(OpenModal<CLoginWnd>(d));
		     const HWND login = ModalControl(d, CLoginWnd::IDC_BTN_LOGIN);
		     ASSERT_TRUE(d.WaitUntilPlaced(login));
		     d.RetakeUnder();
		     d.ClickWindow(login);
	     },
	     [](QWidget *) { EndModalRuns(); }},
	    {"transport_list", PopupLook::List,
	     [](PopupDriver &d) {
		     ASSERT_NO_FATAL_FAILURE(OpenModal<CLoginWnd>(d));
		     const HWND advanced = ModalControl(d, CLoginWnd::IDC_BTN_ADVANCED);
		     ASSERT_TRUE(d.WaitUntilPlaced(advanced));
		     d.ClickWindow(advanced);
		     ASSERT_NE(d.WaitForNewWindow(), 0u) << "no advanced window";
		     ClickList(d, ModalControl(d, CAdvancedWindow::IDC_CMB_TRANSPORT));
	     },
	     CloseListAndWindows},
	    // The settings window's lists: devices, quality of service, video quality.
	    SettingsListCase("speaker_list", 1, CSettingPage2::IDC_CMB_SPEAKER),
	    SettingsListCase("microphone_list", 1, CSettingPage2::IDC_CMB_MICROPHONE),
	    SettingsListCase("camera_list", 1, CSettingPage2::IDC_CMB_CAMERA),
	    SettingsListCase("audio_qos_list", 4, CSettingPage5::IDC_CMB_AUDIOSERVICETYPE),
	    SettingsListCase("video_qos_list", 4, CSettingPage5::IDC_CMB_VIDEOSERVICETYPE),
	    SettingsListCase("resolution_list", 5, CSettingPage6::IDC_CMB_RESOLUTION),
	    SettingsListCase("bitrate_list", 5, CSettingPage6::IDC_CMB_BITRATE),
	};
	RunCases(cases);
}

INSTANTIATE_TEST_SUITE_P(Desktops, X11ClickedPopupsTest,
                         ::testing::Values(DesktopSession::Kind::Bare, DesktopSession::Kind::WindowManager,
                                           DesktopSession::Kind::Composited),
                         [](const auto &info) { return std::string(DesktopSession::NameOf(info.param)); });

} // namespace
