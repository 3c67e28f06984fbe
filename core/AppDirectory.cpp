/*
 * Finds the executable's folder and makes the RecordFiles folder in it.
 */
#include "core/BrindleApp.h"

#include "win/Files.h"

CString CBrindleApp::GetAppDirectory()
{
	wchar_t path[MAX_PATH] = {};
	GetModuleFileNameW(nullptr, path, MAX_PATH);
	CString folder(path);
	const int slash = folder.ReverseFind(L'/');
	// The trailing slash is kept so callers can append names directly; a path with no '/' gives an
	// empty string.
	return slash < 0 ? CString() : folder.Left(slash + 1);
}

bool CBrindleApp::CreateRecordFolder()
{
	CreateDirectoryW(GetAppDirectory() + L"RecordFiles", nullptr);
	return true;
}
