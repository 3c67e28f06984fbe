/*
 * Collects its settings into a FileDialogRequest when DoModal runs, sends it through RunFileDialog
 * and keeps the chosen path. The getters split that stored path with QFileInfo. Title, initial
 * folder, flags and default extension are read from m_ofn at that moment, so changes made to m_ofn
 * after construction take effect.
 */
#include "win/FileDialog.h"

#include <QFileInfo>
#include <QString>

CFileDialog::CFileDialog(BOOL openFileDialog, const wchar_t *defaultExtension, const wchar_t *fileName, DWORD flags,
                         const wchar_t *filter, CWnd *, DWORD, BOOL)
    : m_open(openFileDialog), m_defaultExtension(defaultExtension), m_fileName(fileName), m_filter(filter)
{
	m_ofn.Flags = flags;
	// Points into m_defaultExtension's own buffer, so it is valid for as long as the dialog object
	// lives.
	m_ofn.lpstrDefExt = m_defaultExtension.IsEmpty() ? nullptr : m_defaultExtension.GetString();
	m_ofn.nFilterIndex = 1;
}

CFileDialog::~CFileDialog() = default;

INT_PTR CFileDialog::DoModal()
{
	FileDialogRequest request;
	request.kind = m_open ? FileDialogRequest::Kind::Open : FileDialogRequest::Kind::Save;
	request.title = m_ofn.lpstrTitle ? m_ofn.lpstrTitle : L"";
	request.initialFolder = m_ofn.lpstrInitialDir ? m_ofn.lpstrInitialDir : L"";
	request.fileName = m_fileName.str();
	request.defaultExtension = m_ofn.lpstrDefExt ? m_ofn.lpstrDefExt : L"";
	request.filters = orvane::win::ParseFileDialogFilter(m_filter);
	request.flags = m_ofn.Flags;
	const std::optional<std::wstring> chosen = orvane::win::RunFileDialog(request);
	// A cancel or empty result leaves m_chosen as it was.
	if (!chosen || chosen->empty())
		return 2; // IDCANCEL
	QString path = QString::fromStdWString(*chosen);
	// Example: with default extension "txt", "/tmp/notes" becomes "/tmp/notes.txt", while
	// "/tmp/notes.md" is left alone.
	if (!request.defaultExtension.empty() && QFileInfo(path).suffix().isEmpty())
		path += QLatin1Char('.') + QString::fromStdWString(request.defaultExtension);
	m_chosen = CString(path.toStdWString());
	return 1; // IDOK
}

CString CFileDialog::GetPathName() const { return m_chosen; }
// For "/tmp/a.tar.gz" this gives "a.tar.gz"; GetFileExt gives "gz", GetFileTitle "a.tar" and
// GetFolderPath "/tmp".
CString CFileDialog::GetFileName() const
{
	return CString(QFileInfo(QString::fromStdWString(m_chosen.str())).fileName().toStdWString());
}
CString CFileDialog::GetFileExt() const
{
	return CString(QFileInfo(QString::fromStdWString(m_chosen.str())).suffix().toStdWString());
}
CString CFileDialog::GetFileTitle() const
{
	return CString(QFileInfo(QString::fromStdWString(m_chosen.str())).completeBaseName().toStdWString());
}
CString CFileDialog::GetFolderPath() const
{
	return CString(QFileInfo(QString::fromStdWString(m_chosen.str())).path().toStdWString());
}
