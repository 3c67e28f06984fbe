// The skinned message box: title and text shown, OK and the title bar's close box end the run.
#include "LoginFixture.h"

#include "calls/MessageBox.h"
#include "support/ModalRun.h"
#include "support/WindowSnapshot.h"

// This empty subclass names the suite and takes the login fixture's skin and texts.
class SkinnedMessageBox : public LoginFixture {};

TEST_F(SkinnedMessageBox, ShowsTitleAndTextAndEndsWithTheButtonPressed)
{
	const struct {
		UINT button;
		int result;
	} cases[] = {{CMessageBox::IDC_BTN_OK, IDOK}, {CMessageBox::IDC_BTN_1, int(CMessageBox::IDC_BTN_1)}};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.button);
		CMessageBox box;
		box.m_strTitle = L"Title here";
		box.SetText(L"Some text to read");
		// The ExpectModalRun must still exist when DoModal runs so its hook sees the box; runs()
		// then shows it ran once.
		const ExpectModalRun shown("message box", [&](CWnd &w) {
			EXPECT_EQ(&w, &box);
			EXPECT_EQ(text(w, CMessageBox::IDC_STA_TITLE), CString(L"Title here"));
			EXPECT_EQ(text(w, CMessageBox::IDC_STA_TEXT), CString(L"Some text to read"));
			EXPECT_EQ(w.GetWindowTextString(), CString(L"Title here"));
			// Read once, at creation.
			box.SetText(L"later");
			click(w, c.button);
		});
		EXPECT_EQ(box.DoModal(nullptr), c.result);
		EXPECT_EQ(shown.runs(), 1);
		EXPECT_EQ(box.GetSafeHwnd(), nullptr) << "the run destroys the window it made";
	}
}

TEST_F(SkinnedMessageBox, AnEmptyOrLongTextIsShownAsGiven)
{
	const CString longText(L"A text much longer than the line of the box, which the static control lays out as it "
	                       L"does with every text: the box itself cuts nothing of it, not even the last words.");
	// An empty text and a long one must both appear unchanged in the static control; only the long
	// one is saved as a snapshot.
	for (const CString &given : {CString(), longText}) {
		CMessageBox box;
		box.m_strTitle = L"T";
		box.SetText(given);
		const ExpectModalRun shown("message box", [&](CWnd &w) {
			EXPECT_EQ(text(w, CMessageBox::IDC_STA_TEXT), given);
			EXPECT_EQ(text(w, CMessageBox::IDC_STA_TITLE), CString(L"T"));
			EXPECT_NE(w.GetDlgItem(CMessageBox::IDC_BTN_OK), nullptr);
			if (!given.IsEmpty()) {
				EXPECT_TRUE(SaveWindowPng(w.m_hWnd, SnapshotPath(ORVANE_BINARY_DIR, "messagebox_long")));
			}
			w.EndDialog(IDOK);
		});
		EXPECT_EQ(box.DoModal(nullptr), IDOK);
	}
}
