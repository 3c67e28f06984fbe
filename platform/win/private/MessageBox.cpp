/*
 * Shows a Win32-style message box through Qt. MessageBoxW turns the MB_ flags into a QMessageBox's
 * buttons, icon, default button and escape button, then runs the box modally and maps the clicked
 * Qt button back to a Win32 ID. A handler set for testing answers in place of any box. Without a
 * QApplication the call returns 0. After the session has ended it returns the cancel-like answer
 * and shows nothing.
 */
#include "win/MessageBox.h"

#include "win/WinApp.h"
#include "win/layers_only/PopupLook.h"
#include "win/layers_only/QtBridge.h"
#include "win/private/SessionEnd.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>

#include <mutex>
#include <vector>

namespace orvane::win {

namespace {
std::optional<PopupLook> &popupLook()
{
	// Empty until SetPopupLook is called; while it is empty, boxes keep Qt's own palette and font.
	static std::optional<PopupLook> look;
	return look;
}
} // namespace

void SetPopupLook(std::optional<PopupLook> look) { popupLook() = std::move(look); }
const std::optional<PopupLook> &CurrentPopupLook() { return popupLook(); }

} // namespace orvane::win

namespace {

std::mutex &handlerMutex()
{
	static std::mutex m;
	return m;
}

MessageBoxHandler &handler()
{
	static MessageBoxHandler h;
	return h;
}

QString ToQt(const CString &text) { return QString::fromWCharArray(text.GetString(), text.GetLength()); }

// Pairs a Qt button with the Win32 ID it answers. The list keeps Win32's button order, which the
// default-button index counts in.
struct Choice {
	QMessageBox::StandardButton button;
	int id;
};

std::vector<Choice> ButtonsOf(UINT type)
{
	switch (type & MB_TYPEMASK) {
	case MB_OKCANCEL:
		return {{QMessageBox::Ok, IDOK}, {QMessageBox::Cancel, IDCANCEL}};
	case MB_ABORTRETRYIGNORE:
		return {{QMessageBox::Abort, IDABORT}, {QMessageBox::Retry, IDRETRY}, {QMessageBox::Ignore, IDIGNORE}};
	case MB_YESNOCANCEL:
		return {{QMessageBox::Yes, IDYES}, {QMessageBox::No, IDNO}, {QMessageBox::Cancel, IDCANCEL}};
	case MB_YESNO:
		return {{QMessageBox::Yes, IDYES}, {QMessageBox::No, IDNO}};
	case MB_RETRYCANCEL:
		return {{QMessageBox::Retry, IDRETRY}, {QMessageBox::Cancel, IDCANCEL}};
	// MB_OK and any unknown type fall back to one OK button, so the list is never empty; the
	// default index and the unanswered answer depend on that.
	default:
		return {{QMessageBox::Ok, IDOK}};
	}
}

QMessageBox::Icon IconOf(UINT type)
{
	switch (type & MB_ICONMASK) {
	case MB_ICONHAND:
		return QMessageBox::Critical;
	case MB_ICONQUESTION:
		return QMessageBox::Question;
	case MB_ICONEXCLAMATION:
		return QMessageBox::Warning;
	case MB_ICONASTERISK:
		return QMessageBox::Information;
	default:
		return QMessageBox::NoIcon;
	}
}

} // namespace

void SetMessageBoxHandlerForTesting(MessageBoxHandler h)
{
	std::lock_guard lock(handlerMutex());
	handler() = std::move(h);
}

int MessageBoxW(HWND hWnd, LPCWSTR lpText, LPCWSTR lpCaption, UINT uType)
{
	MessageBoxRequest request;
	request.text = lpText ? lpText : L"";
	request.caption = lpCaption ? CString(lpCaption) : CString(AfxGetAppName());
	request.flags = uType;
	request.owner = IsWindow(hWnd) ? hWnd : nullptr;
	MessageBoxHandler answer;
	{
		std::lock_guard lock(handlerMutex());
		// Copied under the lock and called outside it, so the handler may replace the handler
		// without deadlocking on the mutex.
		answer = handler();
	}
	if (answer)
		return answer(request);
	if (!qobject_cast<QApplication *>(QCoreApplication::instance()))
		return 0;
	const std::vector<Choice> choices = ButtonsOf(uType);
	// Nobody is there to answer once the session ended: the box's cancel answer at once.
	const int unanswered = choices.size() == 1 ? IDOK : IDCANCEL;
	if (orvane::win::SessionHasEnded())
		return unanswered;

	QWidget *owner = orvane::win::WidgetOf(request.owner);
	QMessageBox box(owner ? owner->window() : nullptr);
	box.setWindowTitle(ToQt(request.caption));
	box.setText(ToQt(request.text));
	box.setIcon(IconOf(uType));
	if (const auto &look = orvane::win::CurrentPopupLook()) {
		box.setPalette(look->palette);
		box.setFont(look->font);
	}
	if (uType & (MB_TOPMOST | MB_SYSTEMMODAL))
		box.setWindowFlag(Qt::WindowStaysOnTopHint);
	QMessageBox::StandardButtons buttons;
	for (const Choice &c : choices)
		buttons |= c.button;
	box.setStandardButtons(buttons);
	// The MB_DEFBUTTONn bits step by 0x100, so MB_DEFBUTTON2 (0x100) gives index 1, the second
	// choice. An index past the last button is clamped: MB_DEFBUTTON3 on a Yes/No box gives 1.
	const size_t defaultIndex = std::min<size_t>((uType & MB_DEFMASK) >> 8, choices.size() - 1);
	box.setDefaultButton(choices[defaultIndex].button);
	// Escape answers Cancel where there is one, OK on a box with OK alone; a Yes/No box has no escape.
	for (const Choice &c : choices) {
		if (c.id == IDCANCEL || (choices.size() == 1 && c.id == IDOK))
			box.setEscapeButton(c.button);
	}
	box.exec();
	// No clicked button, or one that matches no choice, gives the unanswered ID: IDOK on a
	// one-button box and IDCANCEL otherwise, even on a Yes/No box.
	QAbstractButton *clicked = box.clickedButton();
	for (const Choice &c : choices) {
		if (clicked && box.standardButton(clicked) == c.button)
			return c.id;
	}
	return unanswered;
}

int AfxMessageBox(LPCTSTR lpszText, UINT nType, UINT)
{
	CWnd *mainWnd = AfxGetMainWnd();
	// The third parameter is ignored. The main window, when there is one, owns the box, and the
	// caption falls back to the application name.
	return MessageBoxW(mainWnd ? mainWnd->m_hWnd : nullptr, lpszText, nullptr, nType);
}
