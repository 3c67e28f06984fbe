/*
 * Drives a caller's import from a zero-delay timer inside a modal box. Each tick runs steps until
 * one answers false or the slice ends, then refreshes the count text. The last step stops the
 * timer and ends the box with IDOK, which Run reports as true; the button ends it with IDCANCEL.
 */
#include "contacts/ImportProgressBox.h"

#include "core/ProgramObjects.h"
#include "localisation/LanguageStrings.h"

#include "win/MessageMap.h"

#include <chrono>

namespace {

constexpr UINT_PTR kStepTimer = 1;
constexpr int kProgressText = 33013;
constexpr int kCancelText = 38003;

// Shared by every box and read at each tick, so a test's setting holds until it is set back.
std::chrono::milliseconds s_slice = CImportProgressBox::kSlice;

} // namespace

void CImportProgressBox::SetSliceForTesting(std::chrono::milliseconds slice) { s_slice = slice; }

BEGIN_MESSAGE_MAP(CImportProgressBox, CMessageBox)
	ON_WM_CREATE()
	ON_WM_TIMER()
END_MESSAGE_MAP()

CImportProgressBox::CImportProgressBox(std::function<bool()> step, std::function<int()> imported)
    : m_step(std::move(step)), m_imported(std::move(imported))
{
}

CImportProgressBox::~CImportProgressBox() = default;

bool CImportProgressBox::Run(CWnd *owner)
{
	m_strTitle = theStrings().Get(L"DLG_LOGIN", 20000);
	ShowDone();
	DoModal(owner);
	return m_finished;
}

int CImportProgressBox::OnCreate(LPCREATESTRUCT lpCreateStruct)
{
	if (CMessageBox::OnCreate(lpCreateStruct) == -1)
		return -1;
	if (CWnd *button = GetDlgItem(IDC_BTN_OK))
		button->SetWindowText(theStrings().Get(L"MISC", kCancelText));
	// A timer of no delay fires whenever the loop has nothing else to do.
	SetTimer(kStepTimer, 0);
	return 0;
}

void CImportProgressBox::OnTimer(UINT_PTR nIDEvent)
{
	// Ticks that come after the end, or once the box is no longer modal, run no step.
	if (nIDEvent != kStepTimer || m_finished || !IsModal())
		return;
	const auto end = std::chrono::steady_clock::now() + s_slice;
	bool more = true;
	do
		more = m_step();
	while (more && std::chrono::steady_clock::now() < end);
	ShowDone();
	if (more)
		return;
	// The timer stops before EndDialog, so no later tick runs a step.
	KillTimer(kStepTimer);
	m_finished = true;
	EndDialog(IDOK);
}

void CImportProgressBox::OnOK()
{
	// The box's one button cancels; a finished import ends the run by itself.
	KillTimer(kStepTimer);
	EndDialog(IDCANCEL);
}

void CImportProgressBox::ShowDone()
{
	CString text;
	text.Format(theStrings().Get(L"CONTACTTREE_WND", kProgressText).GetString(), m_imported());
	SetText(text);
	if (CWnd *shown = GetDlgItem(IDC_STA_TEXT))
		shown->SetWindowText(text);
}
