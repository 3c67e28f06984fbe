// MFC's open and save dialog. DoModal returns IDOK (1) when a file was chosen, IDCANCEL (2) otherwise.
#pragma once

#include "win/CString.h"
#include "win/Dialogs.h"
#include "win/WinTypes.h"

class CWnd;

constexpr DWORD OFN_READONLY = 0x00000001;
constexpr DWORD OFN_OVERWRITEPROMPT = 0x00000002;
constexpr DWORD OFN_HIDEREADONLY = 0x00000004;
constexpr DWORD OFN_PATHMUSTEXIST = 0x00000800;
constexpr DWORD OFN_FILEMUSTEXIST = 0x00001000;

// The fields of the Win32 structure that callers set before DoModal.
struct OPENFILENAMEW {
	HWND hwndOwner = nullptr;
	const wchar_t *lpstrInitialDir = nullptr;
	const wchar_t *lpstrTitle = nullptr;
	DWORD Flags = 0;
	const wchar_t *lpstrDefExt = nullptr;
	DWORD nFilterIndex = 0;
};

class CFileDialog {
public:
	// filter is in the MFC form "text|patterns|...||"; defaultExtension without the dot.
	explicit CFileDialog(BOOL openFileDialog, const wchar_t *defaultExtension = nullptr,
	                     const wchar_t *fileName = nullptr, DWORD flags = OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT,
	                     const wchar_t *filter = nullptr, CWnd *parent = nullptr, DWORD size = 0,
	                     BOOL vistaStyle = TRUE);
	virtual ~CFileDialog();
	CFileDialog(const CFileDialog &) = delete;
	CFileDialog &operator=(const CFileDialog &) = delete;

	virtual INT_PTR DoModal();
	CString GetPathName() const;
	CString GetFileName() const;
	CString GetFileExt() const;
	CString GetFileTitle() const;
	CString GetFolderPath() const;

	OPENFILENAMEW m_ofn;

private:
	bool m_open;
	CString m_defaultExtension;
	CString m_fileName;
	CString m_filter;
	CString m_chosen;
};
