/*
 * Makes a unique folder with mkdtemp, saves the five home variables, creates their folders inside
 * it and points the variables there. The destructor puts back each saved value, unsetting those
 * that were unset, and deletes the folder. The file helpers write and read whole files to lay out
 * fixtures.
 */
#include "support/TempHome.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cstdlib>
#include <sys/stat.h>

namespace {
const char *const variables[] = {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_RUNTIME_DIR", "XDG_CACHE_HOME"};
}

TempHome::TempHome()
{
	std::string pattern =
	    (std::getenv("TMPDIR") ? std::string(std::getenv("TMPDIR")) : std::string("/tmp")) + "/orvane-test-XXXXXX";
	// mkdtemp replaces the XXXXXX in place, so pattern then names the new folder; a failure is
	// only an expectation and the test goes on.
	char *made = mkdtemp(pattern.data());
	EXPECT_NE(made, nullptr);
	m_root = pattern;
	for (const char *name : variables) {
		const char *old = std::getenv(name);
		m_saved[name] = old ? std::optional<std::string>(old) : std::nullopt;
	}
	const std::string folders[] = {path("home"), configHome(), dataHome(), runtimeDir(), path("cache")};
	for (const auto &folder : folders)
		QDir().mkpath(QString::fromStdString(folder));
	// The runtime folder is made owner-only, mode 0700, as the XDG base directory rules ask of it.
	chmod(runtimeDir().c_str(), 0700);
	setenv("HOME", path("home").c_str(), 1);
	setenv("XDG_CONFIG_HOME", configHome().c_str(), 1);
	setenv("XDG_DATA_HOME", dataHome().c_str(), 1);
	setenv("XDG_RUNTIME_DIR", runtimeDir().c_str(), 1);
	setenv("XDG_CACHE_HOME", path("cache").c_str(), 1);
}

TempHome::~TempHome()
{
	for (const auto &[name, value] : m_saved) {
		if (value)
			setenv(name.c_str(), value->c_str(), 1);
		else
			unsetenv(name.c_str());
	}
	QDir(QString::fromStdString(m_root)).removeRecursively();
}

void WriteTestFile(const std::string &path, const std::string &contents)
{
	const QString file = QString::fromStdString(path);
	QDir().mkpath(QFileInfo(file).absolutePath());
	QFile out(file);
	ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path;
	out.write(contents.data(), qint64(contents.size()));
}

std::string ReadTestFile(const std::string &path)
{
	QFile in(QString::fromStdString(path));
	if (!in.open(QIODevice::ReadOnly))
		return {};
	const QByteArray bytes = in.readAll();
	return std::string(bytes.constData(), size_t(bytes.size()));
}
