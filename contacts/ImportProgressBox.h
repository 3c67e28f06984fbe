// CImportProgressBox: the skinned message box shown while a long import runs. The import goes on in slices of a
// few milliseconds, between which the window thread draws, answers its messages and sees the session end; the
// text tells how far the import got, and the box's button (or its close box) cancels.
//
// Built on the caller's stack: construct with the step and the count shown, Run(owner), discard. A step does one
// unit of the import and answers false when nothing was left to do.
#pragma once

#include "calls/MessageBox.h"

#include <chrono>
#include <functional>

class CImportProgressBox : public CMessageBox {
public:
	// Each slice of the work gives the window thread back after this long: drawing and a posted message wait
	// no longer.
	static constexpr std::chrono::milliseconds kSlice{20};
	// Tests: how long a slice of the box's import lasts (each slice runs at least one step, so 0 gives one step
	// a slice, whatever the machine's speed); kSlice again restores it.
	static void SetSliceForTesting(std::chrono::milliseconds slice);

	CImportProgressBox(std::function<bool()> step, std::function<int()> imported);
	~CImportProgressBox() override;

	// True when every step ran; false when the user cancelled, or the session ended, first.
	bool Run(CWnd *owner);
	void OnOK() override;

protected:
	afx_msg int OnCreate(LPCREATESTRUCT lpCreateStruct);
	afx_msg void OnTimer(UINT_PTR nIDEvent);
	DECLARE_MESSAGE_MAP()

private:
	void ShowDone();

	std::function<bool()> m_step;
	std::function<int()> m_imported;
	bool m_finished = false;
};
