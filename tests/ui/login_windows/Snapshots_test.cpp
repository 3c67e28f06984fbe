// Snapshots of the login, advanced and message-box windows in English and Simplified Chinese, saved to the
// build folder's snapshots/ for review. Each checks that the window drew its texts.
#include "LoginFixture.h"

#include "calls/AdvancedWindow.h"
#include "calls/LoginWnd.h"
#include "support/WindowSnapshot.h"

#include <QImage>

namespace {

// How many pixels differ from the pixel at (x, y) within the rectangle: a drawn text leaves some.
int inkIn(const QImage &image, const QRect &area)
{
	// The area is clipped to the image first, so a control lying partly outside counts only where
	// it shows, and one fully outside counts as no ink.
	const QRect r = area.intersected(image.rect());
	if (r.isEmpty())
		return 0;
	// The top-left pixel of the clipped area is taken as the background; every pixel of another
	// colour counts as ink.
	const QRgb ground = image.pixel(r.topLeft());
	int ink = 0;
	for (int y = r.top(); y <= r.bottom(); ++y)
		for (int x = r.left(); x <= r.right(); ++x)
			ink += image.pixel(x, y) != ground;
	return ink;
}

QRect rectOf(CWnd &window, UINT id)
{
	CWnd *control = window.GetDlgItem(int(id));
	if (!control)
		return {};
	CRect r;
	control->GetWindowRect(&r);
	// The control's screen rectangle is converted to the window's client coordinates for lookup in
	// the window's image.
	window.ScreenToClient(&r);
	return QRect(r.left, r.top, r.Width(), r.Height());
}

} // namespace

class Snapshots : public LoginFixture, public testing::WithParamInterface<const wchar_t *> {
protected:
	void SetUp() override
	{
		LoginFixture::SetUp();
		// The language named by the parameter is loaded on top of the English one the fixture
		// loaded.
		loadLanguage(GetParam());
	}
	std::string name(const char *window) const
	{
		const bool english = std::wstring(GetParam()) == L"SP_ENG";
		// Names end in _en for SP_ENG and _zh for any other language.
		return SnapshotPath(ORVANE_BINARY_DIR, std::string(window) + (english ? "_en" : "_zh"));
	}
	void snap(CWnd &w, const char *window, std::initializer_list<UINT> labels)
	{
		const std::string path = name(window);
		// More than 10 differing pixels in a control's rectangle count as drawn text.
		ASSERT_TRUE(SaveWindowPng(w.m_hWnd, path)) << path;
		const QImage image = RenderWindowImage(w.m_hWnd);
		for (UINT id : labels)
			EXPECT_GT(inkIn(image, rectOf(w, id)), 10) << window << " control " << id << " shows no text";
	}
};

TEST_P(Snapshots, LoginWindow)
{
	sql("insert into User (SIPUri, UserName, Password, ProxyServer, ProxyPort, XMPPUserName) values "
	    "('sip:jane@127.0.0.1:5099', 'jane', '', '127.0.0.1', 5099, 'false')");
	CLoginWnd login;
	onModalRun("login window", [&](CWnd &w) {
		snap(w, "login", {1080, 1109, 1110, 1113, 1114, 1116, CLoginWnd::IDC_BTN_ADVANCED, CLoginWnd::IDC_BTN_LOGIN});
		w.EndDialog(IDCANCEL);
	});
	login.DoModal();
}

TEST_P(Snapshots, AdvancedWindow)
{
	theUser().displayName = "Jane J.";
	theUser().StunServerPort = 3478;
	CAdvancedWindow advanced;
	onModalRun("advanced window", [&](CWnd &w) {
		snap(w, "advanced", {1080, 1113, 1114, 1116, 1128, 1129, 1130, 1131, 1132, 1133, CAdvancedWindow::IDC_BTN_OK});
		w.EndDialog(IDCANCEL);
	});
	advanced.DoModal();
}

TEST_P(Snapshots, MessageBox)
{
	CMessageBox box;
	box.m_strTitle = theStrings().Get(L"DLG_LOGIN", 20000);
	box.SetText(theStrings().Get(L"DLG_LOGIN", 20021));
	const ExpectModalRun shown("message box", [&](CWnd &w) {
		snap(w, "messagebox", {CMessageBox::IDC_STA_TITLE, CMessageBox::IDC_STA_TEXT, CMessageBox::IDC_BTN_OK});
		w.EndDialog(IDOK);
	});
	box.DoModal(nullptr);
}

// Each snapshot test runs once with SP_ENG and once with SP_CHS.
INSTANTIATE_TEST_SUITE_P(Languages, Snapshots, testing::Values(L"SP_ENG", L"SP_CHS"));
