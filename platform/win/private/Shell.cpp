/*
 * Emulates ShellExecute on Linux. An empty verb, "open" or "explore" is accepted; the file is then
 * turned into a URL, either as given or as a resolved, existing local path. The URL goes to the
 * test opener if one is set, otherwise to xdg-open. ShellExecuteA converts its ANSI arguments and
 * delegates to ShellExecuteW.
 */
#include "win/Shell.h"

#include "win/CodePage.h"
#include "win/Files.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QString>
#include <QUrl>

#include <mutex>

namespace {

std::mutex &openerMutex()
{
	static std::mutex lock;
	return lock;
}

std::function<bool(const ShellOpenRequest &)> &testOpener()
{
	static std::function<bool(const ShellOpenRequest &)> opener;
	return opener;
}

std::wstring text(const wchar_t *value) { return value ? value : L""; }

std::wstring wideFromAnsi(const char *value)
{
	if (!value || !*value)
		return {};
	// The returned count includes the terminator, which is popped afterwards.
	const int n = MultiByteToWideChar(CP_ACP, 0, value, -1, nullptr, 0);
	std::wstring out(size_t(n > 0 ? n : 0), L'\0');
	if (n > 0)
		MultiByteToWideChar(CP_ACP, 0, value, -1, out.data(), n);
	if (!out.empty())
		out.pop_back();
	return out;
}

HINSTANCE result(INT_PTR code) { return reinterpret_cast<HINSTANCE>(code); }

bool isUrl(const QString &target)
{
	// At least two characters must precede the colon, so "C:\\file.txt" is treated as a path, not
	// a URL.
	static const QRegularExpression scheme(QStringLiteral("^[A-Za-z][A-Za-z0-9+.-]+:"));
	return scheme.match(target).hasMatch();
}

} // namespace

HINSTANCE ShellExecuteW(HWND, const wchar_t *verb, const wchar_t *file, const wchar_t *parameters,
                        const wchar_t *directory, int show)
{
	// The parameters and the show value reach only a test opener; xdg-open receives just the
	// target.
	ShellOpenRequest request{text(verb), text(file), text(parameters), text(directory), show, {}};
	const QString verbText = QString::fromStdWString(request.verb);
	if (!verbText.isEmpty() && verbText.compare(QLatin1String("open"), Qt::CaseInsensitive) != 0 &&
	    verbText.compare(QLatin1String("explore"), Qt::CaseInsensitive) != 0)
		return result(SE_ERR_NOASSOC);
	if (request.file.empty())
		return result(SE_ERR_FNF);
	const QString given = QString::fromStdWString(request.file);
	if (isUrl(given)) {
		request.target = given.toStdString();
	} else {
		QString path = QString::fromStdString(NativePath(request.file));
		// A relative path is resolved against the given directory or, without one, the current
		// directory.
		if (QFileInfo(path).isRelative()) {
			const QString base =
			    request.directory.empty() ? QDir::currentPath() : QString::fromStdString(NativePath(request.directory));
			path = QDir(base).absoluteFilePath(path);
		}
		path = QString::fromStdString(ResolvePathIgnoringCase(QDir::cleanPath(path).toStdString()));
		if (!QFileInfo::exists(path))
			return result(SE_ERR_FNF);
		request.target = QUrl::fromLocalFile(path).toString(QUrl::FullyEncoded).toStdString();
	}
	// The opener is copied under the lock and called outside it, so an opener may replace itself
	// without deadlocking.
	std::function<bool(const ShellOpenRequest &)> opener;
	{
		std::lock_guard lock(openerMutex());
		opener = testOpener();
	}
	bool opened;
	if (opener)
		opened = opener(request);
	else
		opened = QProcess::startDetached(QStringLiteral("xdg-open"), {QString::fromStdString(request.target)});
	// Returns 42 when the target was handed off; it does not wait to learn whether anything
	// actually opened it.
	return result(opened ? 42 : SE_ERR_NOASSOC);
}

HINSTANCE ShellExecuteA(HWND owner, const char *verb, const char *file, const char *parameters, const char *directory,
                        int show)
{
	const std::wstring v = wideFromAnsi(verb), f = wideFromAnsi(file), p = wideFromAnsi(parameters),
	                   d = wideFromAnsi(directory);
	// Null arguments stay null rather than becoming empty strings.
	return ShellExecuteW(owner, verb ? v.c_str() : nullptr, file ? f.c_str() : nullptr,
	                     parameters ? p.c_str() : nullptr, directory ? d.c_str() : nullptr, show);
}

void SetShellOpenerForTesting(std::function<bool(const ShellOpenRequest &)> opener)
{
	std::lock_guard lock(openerMutex());
	testOpener() = std::move(opener);
}
