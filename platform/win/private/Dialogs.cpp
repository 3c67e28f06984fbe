/*
 * Sends every file and folder choice through RunFileDialog, which uses a handler installed for
 * tests when one is set and otherwise shows a Qt dialog, but only inside a widget application. The
 * "|"-separated filter text is split by ParseFileDialogFilter into label and pattern pairs, and
 * qtFilters turns those pairs into Qt's ";;" form. SHBrowseForFolderW returns a heap ITEMIDLIST
 * that holds the chosen path and records it in a set. That set shares one mutex with the test
 * handler. SHGetPathFromIDListW reads the path back, and CoTaskMemFree deletes only the lists that
 * the set still holds.
 */
#include "win/Dialogs.h"

#include "win/Files.h"

#include <QApplication>
#include <QFileDialog>
#include <QString>
#include <QStringList>

#include <cwchar>
#include <mutex>
#include <set>

// Holds just the full chosen path, which SHGetPathFromIDListW copies out; as pidlRoot it supplies
// the starting folder.
struct _ITEMIDLIST {
	std::wstring path;
};

namespace {

// One lock guards both the test handler and the set of live item lists.
std::mutex &dialogMutex()
{
	static std::mutex lock;
	return lock;
}

// Empty until set; when set, RunFileDialog passes every request to it and shows no dialog.
FileDialogHandler &handler()
{
	static FileDialogHandler answer;
	return answer;
}

// Item lists handed out by SHBrowseForFolderW and not yet freed.
std::set<ITEMIDLIST *> &lists()
{
	static std::set<ITEMIDLIST *> live;
	return live;
}

// Example: {"Text files", "*.txt;*.log"} gives "Text files (*.txt *.log)", while a label "Text
// (*.txt *.log)" is kept as it stands; entries are joined with ";;".
QString qtFilters(const std::vector<std::pair<std::wstring, std::wstring>> &filters)
{
	QStringList out;
	for (const auto &[text, patterns] : filters) {
		// Qt separates patterns with spaces, the Windows form with semicolons.
		const QString spaced = QString::fromStdWString(patterns).replace(';', ' ');
		const QString label = QString::fromStdWString(text);
		// Qt reads the patterns from the final parentheses; a label that already ends with them is enough.
		out << (label.endsWith(QLatin1Char(')')) && label.contains(QLatin1Char('(') + spaced + QLatin1Char(')'))
		            ? label
		            : label + QStringLiteral(" (") + spaced + QLatin1Char(')'));
	}
	return out.join(QStringLiteral(";;"));
}

} // namespace

namespace orvane::win {

// Example: L"Text|*.txt|All|*.*||" splits into Text, *.txt, All, *.*, "" and gives the pairs
// (Text, *.txt) and (All, *.*). A null filter gives an empty list.
std::vector<std::pair<std::wstring, std::wstring>> ParseFileDialogFilter(const wchar_t *filter)
{
	std::vector<std::pair<std::wstring, std::wstring>> out;
	if (!filter)
		return out;
	std::vector<std::wstring> parts;
	std::wstring current;
	for (const wchar_t *p = filter; *p; ++p) {
		if (*p == L'|') {
			parts.push_back(current);
			current.clear();
		} else {
			current += *p;
		}
	}
	// Without this, text with no trailing bar would lose its last pattern.
	if (!current.empty())
		parts.push_back(current);
	// A label left over with no pattern is dropped, and a pair of empty parts ends the list early.
	for (size_t i = 0; i + 1 < parts.size(); i += 2) {
		if (parts[i].empty() && parts[i + 1].empty())
			break;
		out.emplace_back(parts[i], parts[i + 1]);
	}
	return out;
}

std::optional<std::wstring> RunFileDialog(const FileDialogRequest &request)
{
	// The handler is copied under the lock and called after it is released, so the lock is not
	// held while the handler runs.
	FileDialogHandler answer;
	{
		std::lock_guard lock(dialogMutex());
		answer = handler();
	}
	if (answer)
		return answer(request);
	// Without a QApplication no widget can be shown, so the request ends as if cancelled.
	if (!qobject_cast<QApplication *>(QCoreApplication::instance()))
		return std::nullopt;
	const QString title = QString::fromStdWString(request.title);
	// NativePath gives UTF-8 with forward slashes, the form QFileDialog takes.
	const QString folder = QString::fromStdString(NativePath(request.initialFolder));
	QString chosen;
	if (request.kind == FileDialogRequest::Kind::Folder) {
		chosen = QFileDialog::getExistingDirectory(nullptr, title, folder);
	} else {
		QFileDialog dialog(nullptr, title, folder, qtFilters(request.filters));
		dialog.setAcceptMode(request.kind == FileDialogRequest::Kind::Save ? QFileDialog::AcceptSave
		                                                                   : QFileDialog::AcceptOpen);
		dialog.setFileMode(request.kind == FileDialogRequest::Kind::Save ? QFileDialog::AnyFile
		                                                                 : QFileDialog::ExistingFile);
		if (!request.defaultExtension.empty())
			dialog.setDefaultSuffix(QString::fromStdWString(request.defaultExtension));
		if (!request.fileName.empty())
			dialog.selectFile(QString::fromStdWString(request.fileName));
		if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty())
			chosen = dialog.selectedFiles().first();
	}
	// A cancelled dialog and an empty selection both come back as nullopt.
	if (chosen.isEmpty())
		return std::nullopt;
	return chosen.toStdWString();
}

} // namespace orvane::win

void SetFileDialogHandlerForTesting(FileDialogHandler answer)
{
	std::lock_guard lock(dialogMutex());
	handler() = std::move(answer);
}

// Returns nullptr for a null info or a cancel; otherwise the caller owns the result until it
// passes it to CoTaskMemFree.
PIDLIST_ABSOLUTE SHBrowseForFolderW(BROWSEINFOW *info)
{
	if (!info)
		return nullptr;
	FileDialogRequest request;
	request.kind = FileDialogRequest::Kind::Folder;
	request.title = info->lpszTitle ? info->lpszTitle : L"";
	request.flags = info->ulFlags;
	if (info->pidlRoot)
		request.initialFolder = info->pidlRoot->path;
	const std::optional<std::wstring> chosen = orvane::win::RunFileDialog(request);
	if (!chosen || chosen->empty())
		return nullptr;
	if (info->pszDisplayName) {
		// Takes the text after the last slash, for example "/home/a/Music" gives "Music"; wcsncpy
		// and the terminator below keep it within MAX_PATH.
		const std::wstring name = QString::fromStdWString(*chosen).section(QLatin1Char('/'), -1).toStdWString();
		std::wcsncpy(info->pszDisplayName, name.c_str(), MAX_PATH - 1);
		info->pszDisplayName[MAX_PATH - 1] = 0;
	}
	auto *list = new ITEMIDLIST{*chosen};
	std::lock_guard lock(dialogMutex());
	lists().insert(list);
	return list;
}

BOOL SHGetPathFromIDListW(PCIDLIST_ABSOLUTE list, wchar_t *path)
{
	if (!list || !path)
		return FALSE;
	// A path that does not fit is refused rather than cut, so a caller never gets a wrong folder.
	if (list->path.size() >= MAX_PATH) {
		path[0] = 0;
		return FALSE;
	}
	std::wcscpy(path, list->path.c_str());
	return TRUE;
}

// A pointer not in the set is ignored, so freeing the same list twice deletes it only once.
void CoTaskMemFree(void *memory)
{
	auto *list = static_cast<ITEMIDLIST *>(memory);
	std::lock_guard lock(dialogMutex());
	if (lists().erase(list))
		delete list;
}
