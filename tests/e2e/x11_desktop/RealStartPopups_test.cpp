// The program as a user starts it on a real X server: build/orvane copied into a folder of its own, signed in by
// itself at the rig's Kamailio, on the test's private Xvfb. Its status menu is opened by a click through the
// server's input (XTest) on the status button, on a bare server, under a window manager, under a window manager
// with a compositor and during a call, with the same program running throughout (a desktop may change under a
// running program). Each time the server's own picture of the screen (the root window's pixels) must show the menu
// in the skin's menu colours: not black, not what lay under it.
#include "core/app/BrindleApp.h"

#include "rig/KamailioRig.h"
#include "rig/PeerClient.h"
#include "support/DesktopSession.h"
#include "support/EventWait.h"
#include "support/ProgramChild.h"
#include "support/ProgramFixture.h"
#include "support/RigProgram.h"
#include "support/ScreenShares.h"
#include "support/XClient.h"
#include "support/XvfbServer.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QXmlStreamReader>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

constexpr const char *kUser = "alice";
constexpr const char *kCallee = "bob";

// The place of a control in a window of the skin the program wrote and runs with (the.xui): the Rect that follows
// the control's ID within the window's, relative to the window. Empty when the skin has no such control.
QRect ControlInSkin(const std::string &skinFile, const QString &window, const QString &control)
{
	QFile file(QString::fromStdString(skinFile));
	if (!file.open(QIODevice::ReadOnly))
		return QRect();
	QXmlStreamReader xml(&file);
	QString inWindow, inControl;
	while (!xml.atEnd()) {
		if (xml.readNext() != QXmlStreamReader::StartElement)
			continue;
		const auto attributes = xml.attributes();
		if (xml.name() == QLatin1String("ID")) {
			const QString id = attributes.value(QLatin1String("Value")).toString();
			if (id.startsWith(QLatin1String("IDW_")))
				inWindow = id;
			inControl = id;
		} else if (xml.name() == QLatin1String("Rect") && inWindow == window && inControl == control) {
			const QStringList size = attributes.value(QLatin1String("Size")).toString().split(QLatin1Char(','));
			const QStringList at = attributes.value(QLatin1String("Location")).toString().split(QLatin1Char(','));
			if (size.size() == 2 && at.size() == 2)
				return QRect(at[0].toInt(), at[1].toInt(), size[0].toInt(), size[1].toInt());
		}
	}
	return QRect();
}

// What the server shows where a pop-up came up, against what lay there before.
struct Picture {
	double black = 1, unchanged = 1, menuColour = 0;
	bool IsTheMenu() const { return black < 0.1 && unchanged < 0.5 && menuColour > 0.3; }
};

Picture Measure(const QImage &shot, const QImage &under)
{
	Picture p;
	p.black = ShareOf(shot, [&](int x, int y) { return ColourAt(shot, x, y) == 0; });
	p.unchanged = under.size() == shot.size()
	                  ? ShareOf(shot, [&](int x, int y) { return ColourAt(shot, x, y) == ColourAt(under, x, y); })
	                  : 1.0;
	p.menuColour =
	    ShareOf(shot, [&](int x, int y) { return ColourAt(shot, x, y) == (kSkinMenuBackground & 0xFFFFFF); });
	return p;
}

class RealStartPopups : public ::testing::Test {
protected:
	void SetUp() override
	{
		ASSERT_TRUE(m_rig.start()) << m_rig.error();
		ASSERT_TRUE(m_screen.start()) << m_screen.error();
		// The desktop's programs and the test's own connection show on the test's server.
		setenv("DISPLAY", m_screen.display().c_str(), 1);
		ASSERT_TRUE(m_x.open(m_screen.display())) << "no X connection with XTest";
		ASSERT_NO_FATAL_FAILURE(SeedAutoLoginAccount());
	}

	void TearDown() override
	{
		if (m_child > 0) {
			kill(m_child, SIGKILL);
			waitpid(m_child, nullptr, 0);
		}
		m_desktop.stop();
		m_x.close();
		m_rig.stop();
	}

	std::string Program() const { return m_state.programFolder() + "/orvane"; }
	std::string Log() const { return ReadTestFile(m_state.home.path("orvane.log")); }

	// The rig's account, remembered with automatic login, in the copied program's own database.
	void SeedAutoLoginAccount()
	{
		m_state.UseOwnProgramFolder();
		fs::copy_file(ORVANE_BINARY_DIR "/orvane", Program());
		m_state.FreshOptions({kRigAudioCodec});
		ASSERT_NO_FATAL_FAILURE(m_state.OpenProgramDatabase());
		theApp().LoadOptions();
		ASSERT_NO_FATAL_FAILURE(SaveAutoLoginAccount(RigAccount(kUser)));
		m_state.Close();
	}

	void Start()
	{
		m_child = ProgramChild::Start(Program(), m_state.home.path("orvane.log"),
		                              ProgramChild::OnDisplay(m_screen.display(), m_state.home.path("runtime")));
		ASSERT_GE(m_child, 0);
	}

	// The status button's centre on the screen, from the main window's place on the server and the button's in the
	// skin the program runs with.
	QPoint StatusButton()
	{
		const QRect button = ControlInSkin(m_state.programFolder() + "/Skins/Orvane/the.xui",
		                                   QStringLiteral("IDW_MAIN"), QStringLiteral("IDC_BTN_STATUSLIST"));
		EXPECT_FALSE(button.isEmpty()) << "no status button in the program's skin";
		return m_x.rectOf(m_main).topLeft() + button.center();
	}

	// Clicks the status button and judges the server's picture of the menu that comes up, then closes it.
	void CheckStatusMenu(const char *setUp)
	{
		SCOPED_TRACE(setUp);
		// The main window is on the screen (a window manager that took it in maps it anew).
		ASSERT_TRUE(m_x.waitFor([&] { return m_x.isViewable(m_main); }, 10000)) << "the main window is not shown";
		const std::vector<XClient::WindowId> before = m_x.viewableWindowsOf(m_child);
		const QImage under = m_x.screen(m_x.screenRect());
		m_x.click(StatusButton());
		XClient::WindowId menu = 0;
		ASSERT_TRUE(m_x.waitFor(
		    [&] {
			    for (XClient::WindowId shown : m_x.viewableWindowsOf(m_child))
				    if (std::find(before.begin(), before.end(), shown) == before.end())
					    menu = shown;
			    return menu != 0;
		    },
		    5000))
		    << "no menu came up\n"
		    << Log();
		const QRect rect = m_x.rectOf(menu);
		QImage shot;
		Picture picture;
		// Shown once the program has painted it.
		m_x.waitFor(
		    [&] {
			    shot = m_x.screen(rect);
			    picture = Measure(shot, under.copy(rect));
			    return picture.IsTheMenu();
		    },
		    3000);
		const std::string file = ORVANE_BINARY_DIR "/snapshots/x11/started_" + std::string(setUp) + "_status_menu.png";
		QDir().mkpath(QString::fromStdString(ORVANE_BINARY_DIR "/snapshots/x11"));
		EXPECT_TRUE(shot.save(QString::fromStdString(file))) << file;
		EXPECT_LT(picture.black, 0.1) << "drawn black: " << file;
		EXPECT_LT(picture.unchanged, 0.5) << "shows what lies under it: " << file;
		EXPECT_GT(picture.menuColour, 0.3) << "not in the skin's menu colours: " << file;
		m_x.pressKey("Escape");
		EXPECT_TRUE(m_x.waitFor([&] { return !m_x.isViewable(menu); }, 3000)) << "Escape left the menu up";
	}

	// Changes what runs on the server beside the program; a window manager has taken the main window in.
	void UseDesktop(DesktopSession::Kind kind)
	{
		m_desktop.stop();
		ASSERT_TRUE(m_desktop.start(kind)) << m_desktop.error();
		if (kind == DesktopSession::Kind::Bare)
			return;
		ASSERT_TRUE(m_x.waitFor(
		    [&] {
			    const std::vector<unsigned long> managed = m_x.rootProperty("_NET_CLIENT_LIST");
			    return std::find(managed.begin(), managed.end(), m_main) != managed.end();
		    },
		    10000))
		    << "the window manager did not take the main window in";
	}

	ProgramState m_state;
	KamailioRig m_rig;
	XvfbServer m_screen;
	XClient m_x;
	DesktopSession m_desktop;
	pid_t m_child = -1;
	XClient::WindowId m_main = 0;
};

TEST_F(RealStartPopups, TheStatusMenuIsDrawnOnEveryDesktopAndDuringACall)
{
	PeerClient callee(kCallee);
	ASSERT_TRUE(callee.start()) << callee.error();
	ASSERT_TRUE(callee.registerUser(kCallee, KamailioRig::password(kCallee))) << callee.transcript();

	ASSERT_NO_FATAL_FAILURE(Start());
	ASSERT_TRUE(m_rig.waitForContacts(kUser, 1, 30s)) << "not registered\n" << Log();
	// The main window: the program's largest window on a bare server (a window manager frames it later).
	ASSERT_TRUE(m_x.waitFor(
	    [&] {
		    long largest = 0;
		    for (XClient::WindowId shown : m_x.viewableWindowsOf(m_child))
			    if (const QRect r = m_x.rectOf(shown); long(r.width()) * r.height() > largest) {
				    largest = long(r.width()) * r.height();
				    m_main = shown;
			    }
		    return m_main != 0;
	    },
	    10000))
	    << "no main window\n"
	    << Log();

	ASSERT_NO_FATAL_FAILURE(CheckStatusMenu(DesktopSession::NameOf(DesktopSession::Kind::Bare)));
	ASSERT_NO_FATAL_FAILURE(UseDesktop(DesktopSession::Kind::WindowManager));
	ASSERT_NO_FATAL_FAILURE(CheckStatusMenu(DesktopSession::NameOf(DesktopSession::Kind::WindowManager)));

	// A call running (its timers ticking, the SDK thread posting): dialled from the main window's keys.
	m_x.focus(m_main);
	for (const char *key : {"b", "o", "b", "Return"})
		m_x.pressKey(key);
	ASSERT_TRUE(callee.waitFor("^incoming ", 10s)) << callee.transcript() << Log();
	ASSERT_TRUE(callee.command("answer")) << callee.transcript();
	ASSERT_TRUE(callee.waitFor("^audio-codec ", 10s)) << callee.transcript();
	ASSERT_NO_FATAL_FAILURE(CheckStatusMenu("in_call"));
	ASSERT_TRUE(callee.command("hangup")) << callee.transcript();

	ASSERT_NO_FATAL_FAILURE(UseDesktop(DesktopSession::Kind::Composited));
	ASSERT_NO_FATAL_FAILURE(CheckStatusMenu(DesktopSession::NameOf(DesktopSession::Kind::Composited)));
}

} // namespace
