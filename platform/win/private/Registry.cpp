/*
 * Emulates the Win32 registry API over a JSON file in the user's config folder that holds
 * HKEY_CLASSES_ROOT and HKEY_CURRENT_USER. No tree is cached: each query loads the file afresh.
 * Each change goes through change(), which takes an exclusive file lock, loads, edits, and saves
 * atomically only when something changed. Handles are heap OpenKey objects, a root plus a folded
 * path, recorded in a set so unknown handles are rejected. Names are matched case-folded but saved
 * in their original spelling. Changes to the Run key or the sip handler key are mirrored into
 * desktop entries.
 */
#include "win/Registry.h"

#include "win/CodePage.h"
#include "win/Files.h"
#include "win/private/DesktopEntry.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QString>

#include <cstring>
#include <fcntl.h>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <sys/file.h>
#include <unistd.h>
#include <vector>

namespace {

struct Value {
	std::wstring name;
	// Only REG_SZ and REG_DWORD are kept; type decides whether text or number carries the data.
	DWORD type = REG_SZ;
	std::wstring text;
	DWORD number = 0;
};

// name keeps the original spelling for saving, while the map keys are folded, so "Run" and "RUN"
// reach the same child.
struct Key {
	std::wstring name;
	std::map<std::wstring, Value> values;              // by folded name
	std::map<std::wstring, std::unique_ptr<Key>> keys; // by folded name
};

struct Hive {
	Key classesRoot;
	Key currentUser;
	// 0 selects HKEY_CLASSES_ROOT and any other value HKEY_CURRENT_USER, matching OpenKey::root.
	Key &root(int which) { return which == 0 ? classesRoot : currentUser; }
};

// An open key: which root and the folded path below it.
struct OpenKey {
	int root = 0;
	// Each element is already folded, ready for find().
	std::vector<std::wstring> path;
};

// Function statics: the registry may be used before main, by other static objects.
std::mutex &hiveMutex()
{
	static std::mutex lock;
	return lock;
}

std::set<OpenKey *> &openKeys()
{
	// Holds every handle given out and not yet closed; resolve() checks membership before a handle
	// is dereferenced.
	static std::set<OpenKey *> keys;
	return keys;
}

// Case folding goes through QString, so matching ignores case beyond ASCII as well.
std::wstring fold(const std::wstring &text) { return QString::fromStdWString(text).toCaseFolded().toStdWString(); }

std::string hiveFolder() { return UserConfigFolder() + "/Orvane"; }
std::string hivePath() { return hiveFolder() + "/registry.json"; }

// Any type other than REG_DWORD is written as REG_SZ.
const char *typeName(DWORD type) { return type == REG_DWORD ? "REG_DWORD" : "REG_SZ"; }

QJsonObject toJson(const Key &key)
{
	QJsonObject values;
	for (const auto &[folded, value] : key.values) {
		QJsonObject v;
		v["type"] = typeName(value.type);
		if (value.type == REG_DWORD)
			v["data"] = qint64(value.number);
		else
			v["data"] = QString::fromStdWString(value.text);
		// Saved under the original spelling; two values whose names fold alike cannot coexist,
		// since the map key is folded.
		values[QString::fromStdWString(value.name)] = v;
	}
	QJsonObject keys;
	for (const auto &[folded, sub] : key.keys)
		keys[QString::fromStdWString(sub->name)] = toJson(*sub);
	QJsonObject out;
	out["values"] = values;
	out["keys"] = keys;
	return out;
}

void fromJson(const QJsonObject &object, Key &key)
{
	const QJsonObject values = object["values"].toObject();
	for (auto it = values.begin(); it != values.end(); ++it) {
		const QJsonObject v = it.value().toObject();
		Value value;
		value.name = it.key().toStdWString();
		// A missing or different type string loads as REG_SZ.
		if (v["type"].toString() == QLatin1String("REG_DWORD")) {
			value.type = REG_DWORD;
			value.number = DWORD(v["data"].toVariant().toLongLong());
		} else {
			value.type = REG_SZ;
			value.text = v["data"].toString().toStdWString();
		}
		// If the file holds names that fold alike, the one read last replaces the earlier.
		key.values[fold(value.name)] = value;
	}
	const QJsonObject keys = object["keys"].toObject();
	for (auto it = keys.begin(); it != keys.end(); ++it) {
		auto sub = std::make_unique<Key>();
		sub->name = it.key().toStdWString();
		fromJson(it.value().toObject(), *sub);
		key.keys[fold(sub->name)] = std::move(sub);
	}
}

void loadHive(Hive &hive)
{
	std::string contents;
	// A missing or empty file leaves both roots empty.
	if (!ReadWholeFile(hivePath(), contents) || contents.empty())
		return;
	QJsonParseError error{};
	const QJsonDocument document = QJsonDocument::fromJson(QByteArray(contents.data(), int(contents.size())), &error);
	if (error.error != QJsonParseError::NoError || !document.isObject()) {
		// Kept aside rather than overwritten by the next change, so nothing is lost without a trace.
		const std::string aside = hivePath() + ".unreadable";
		rename(hivePath().c_str(), aside.c_str());
		return;
	}
	// A root missing from the document reads as an empty key.
	fromJson(document.object()["HKEY_CLASSES_ROOT"].toObject(), hive.classesRoot);
	fromJson(document.object()["HKEY_CURRENT_USER"].toObject(), hive.currentUser);
}

bool saveHive(const Hive &hive)
{
	QJsonObject root;
	root["HKEY_CLASSES_ROOT"] = toJson(hive.classesRoot);
	root["HKEY_CURRENT_USER"] = toJson(hive.currentUser);
	const QByteArray bytes = QJsonDocument(root).toJson(QJsonDocument::Indented);
	QDir().mkpath(QString::fromStdString(hiveFolder()));
	// Written with mode 0600, so only the owner can read the stored values.
	return WriteFileAtomically(hivePath(), bytes.constData(), size_t(bytes.size()), 0600);
}

// Serialises changes between processes: each change reads, edits and rewrites the hive under this lock.
class FileLock {
public:
	FileLock()
	{
		QDir().mkpath(QString::fromStdString(hiveFolder()));
		// The lock lives on its own file, so the atomic replacement of registry.json does not
		// affect the lock.
		m_fd = open((hiveFolder() + "/registry.lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
		if (m_fd >= 0)
			while (flock(m_fd, LOCK_EX) != 0 && errno == EINTR) {
			}
	}
	~FileLock()
	{
		if (m_fd >= 0)
			close(m_fd);
	}
	FileLock(const FileLock &) = delete;
	FileLock &operator=(const FileLock &) = delete;

private:
	int m_fd = -1;
};

// path must already be folded; an empty path returns from itself.
Key *find(Key &from, const std::vector<std::wstring> &path)
{
	Key *key = &from;
	for (const std::wstring &part : path) {
		auto it = key->keys.find(part);
		if (it == key->keys.end())
			return nullptr;
		key = it->second.get();
	}
	return key;
}

std::vector<std::wstring> split(const wchar_t *subKey, std::vector<std::wstring> *originals = nullptr)
{
	std::vector<std::wstring> parts;
	std::wstring current;
	const std::wstring text = subKey ? subKey : L"";
	for (size_t i = 0; i <= text.size(); ++i) {
		if (i == text.size() || text[i] == L'\\') {
			if (!current.empty()) {
				parts.push_back(fold(current));
				if (originals)
					originals->push_back(current);
			}
			current.clear();
		} else {
			current += text[i];
		}
	}
	return parts;
}

// The root and path of a handle; false for a handle that is neither predefined nor open.
bool resolve(HKEY key, OpenKey &out)
{
	// Predefined handles map to an empty path under their root and need no entry in openKeys.
	if (key == HKEY_CLASSES_ROOT || key == HKEY_CURRENT_USER) {
		out = OpenKey{key == HKEY_CLASSES_ROOT ? 0 : 1, {}};
		return true;
	}
	// The pointer is only dereferenced after it has been found in the set.
	auto *open = reinterpret_cast<OpenKey *>(key);
	if (!openKeys().count(open))
		return false;
	out = *open;
	return true;
}

HKEY newHandle(const OpenKey &key)
{
	auto *open = new OpenKey(key);
	openKeys().insert(open);
	return reinterpret_cast<HKEY>(open);
}

const std::vector<std::wstring> &runPath()
{
	// Stored folded, so it matches the key whatever its spelling in the file.
	static const std::vector<std::wstring> path = split(L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run");
	return path;
}

// The desktop follows the two keys that mean something there.
void applyDesktopEffects(Hive &hive)
{
	// Each REG_SZ value under the Run key becomes an autostart entry; DWORD values are skipped,
	// and an absent key syncs an empty list.
	std::vector<orvane::win::AutostartEntry> autostart;
	if (Key *run = find(hive.currentUser, runPath()))
		for (const auto &[folded, value] : run->values)
			if (value.type == REG_SZ)
				autostart.push_back({value.name, value.text});
	orvane::win::SyncAutostartEntries(autostart);

	std::wstring command;
	Key *sip = find(hive.classesRoot, {L"sip"});
	Key *open = sip ? find(*sip, {L"shell", L"open", L"command"}) : nullptr;
	// The command is the default, empty-named value of sip\shell\open\command. It is taken only
	// when sip also has a URL Protocol value; otherwise an empty command is synced.
	if (open && sip->values.count(fold(L"URL Protocol"))) {
		auto it = open->values.find(L"");
		if (it != open->values.end() && it->second.type == REG_SZ)
			command = it->second.text;
	}
	orvane::win::SyncSipHandlerEntry(command);
}

// Runs one change: load under the file lock, edit, and when the edit reports success and changed something,
// save and bring the desktop entries in line. With syncDesktop the entries are brought in line after an edit
// that changed nothing too (a value set to what it held: the file stays as it is, an entry removed meanwhile
// comes back).
template <typename Edit> LONG change(Edit edit, bool syncDesktop = false)
{
	FileLock fileLock;
	Hive hive;
	loadHive(hive);
	bool changed = false;
	const LONG result = edit(hive, changed);
	// A failed save turns a successful edit into ERROR_CANTWRITE and skips the desktop sync.
	if (result == ERROR_SUCCESS && changed && !saveHive(hive))
		return ERROR_CANTWRITE;
	// An edit's error is returned as it is, with nothing saved and nothing synced.
	if (result == ERROR_SUCCESS && (changed || syncDesktop))
		applyDesktopEffects(hive);
	return result;
}

std::wstring wideFromAnsi(const char *text, int length = -1)
{
	// length -1 means NUL-terminated input; the converted terminator is popped below so the string
	// holds the text only.
	if (!text || length == 0)
		return {};
	const int n = MultiByteToWideChar(CP_ACP, 0, text, length, nullptr, 0);
	std::wstring out(size_t(n > 0 ? n : 0), L'\0');
	if (n > 0)
		MultiByteToWideChar(CP_ACP, 0, text, length, out.data(), n);
	if (length < 0 && !out.empty())
		out.pop_back();
	return out;
}

std::string ansiFromWide(const std::wstring &text)
{
	if (text.empty())
		return {};
	const int n = WideCharToMultiByte(CP_ACP, 0, text.data(), int(text.size()), nullptr, 0, nullptr, nullptr);
	// No terminator is appended here; callers count one when copying out.
	std::string out(size_t(n > 0 ? n : 0), '\0');
	if (n > 0)
		WideCharToMultiByte(CP_ACP, 0, text.data(), int(text.size()), out.data(), n, nullptr, nullptr);
	return out;
}

LONG openKey(HKEY key, const wchar_t *subKey, PHKEY result, bool create, DWORD *disposition)
{
	if (!result)
		return ERROR_INVALID_PARAMETER;
	*result = nullptr;
	// hiveMutex serialises threads of this process; the file lock inside change() serialises
	// processes.
	std::lock_guard lock(hiveMutex());
	OpenKey base;
	if (!resolve(key, base))
		return ERROR_INVALID_HANDLE;
	std::vector<std::wstring> originals;
	const std::vector<std::wstring> parts = split(subKey, &originals);
	OpenKey target = base;
	target.path.insert(target.path.end(), parts.begin(), parts.end());
	bool created = false;
	LONG status = ERROR_SUCCESS;
	// Creating walks the folded parts and makes each missing key under its original spelling.
	// created reports whether any level was new: creating A\B where A exists makes only B and
	// reports REG_CREATED_NEW_KEY.
	if (create) {
		status = change([&](Hive &hive, bool &changed) -> LONG {
			Key *at = find(hive.root(base.root), base.path);
			if (!at)
				return ERROR_KEY_DELETED;
			for (size_t i = 0; i < parts.size(); ++i) {
				auto &slot = at->keys[parts[i]];
				if (!slot) {
					slot = std::make_unique<Key>();
					slot->name = originals[i];
					created = changed = true;
				}
				at = slot.get();
			}
			return ERROR_SUCCESS;
		});
	} else {
		// Opening reads the hive once. It tells a base key removed since its handle was made
		// (ERROR_KEY_DELETED) apart from a missing subkey (ERROR_FILE_NOT_FOUND).
		Hive hive;
		loadHive(hive);
		if (!find(hive.root(base.root), base.path))
			status = ERROR_KEY_DELETED;
		else if (!find(hive.root(target.root), target.path))
			status = ERROR_FILE_NOT_FOUND;
	}
	if (status != ERROR_SUCCESS)
		return status;
	// The handle records a path, not a key. If the key is deleted later, calls through the handle
	// get ERROR_KEY_DELETED.
	if (disposition)
		*disposition = created ? REG_CREATED_NEW_KEY : REG_OPENED_EXISTING_KEY;
	*result = newHandle(target);
	return ERROR_SUCCESS;
}

LONG setValue(HKEY key, const std::wstring &name, DWORD type, const std::wstring &text, DWORD number)
{
	std::lock_guard lock(hiveMutex());
	OpenKey at;
	if (!resolve(key, at))
		return ERROR_INVALID_HANDLE;
	return change(
	    [&](Hive &hive, bool &changed) -> LONG {
		    Key *target = find(hive.root(at.root), at.path);
		    if (!target)
			    return ERROR_KEY_DELETED;
		    // try_emplace keeps an existing entry and its name, so setting "run" over "Run" keeps
		    // the spelling "Run".
		    const auto [slot, added] = target->values.try_emplace(fold(name));
		    Value &value = slot->second;
		    if (added)
			    value.name = name;
		    // Setting a value to what it already holds leaves changed false, so the file is not
		    // rewritten, but the true passed below still re-syncs the desktop entries.
		    changed = added || value.type != type || value.text != text || value.number != number;
		    value.type = type;
		    value.text = text;
		    value.number = number;
		    return ERROR_SUCCESS;
	    },
	    true);
}

std::optional<Value> queryValue(HKEY key, const std::wstring &name, LONG &status)
{
	std::lock_guard lock(hiveMutex());
	OpenKey at;
	if (!resolve(key, at)) {
		status = ERROR_INVALID_HANDLE;
		return std::nullopt;
	}
	// Each query reads the file afresh, so it sees changes saved by other processes.
	Hive hive;
	loadHive(hive);
	Key *target = find(hive.root(at.root), at.path);
	if (!target) {
		status = ERROR_KEY_DELETED;
		return std::nullopt;
	}
	auto it = target->values.find(fold(name));
	if (it == target->values.end()) {
		status = ERROR_FILE_NOT_FOUND;
		return std::nullopt;
	}
	status = ERROR_SUCCESS;
	return it->second;
}

// Follows RegQueryValueEx's sizing: with no data buffer it reports the size needed, and a short
// buffer gets ERROR_MORE_DATA with the needed size. An ANSI value "ab" needs 3 bytes, so *size of
// 2 returns ERROR_MORE_DATA and becomes 3.
LONG copyOut(const void *bytes, DWORD needed, DWORD *type, DWORD valueType, BYTE *data, DWORD *size)
{
	if (data && !size)
		return ERROR_INVALID_PARAMETER;
	if (type)
		*type = valueType;
	// Without size, the call reports only the type.
	if (!size)
		return ERROR_SUCCESS;
	if (!data) {
		*size = needed;
		return ERROR_SUCCESS;
	}
	if (*size < needed) {
		*size = needed;
		return ERROR_MORE_DATA;
	}
	std::memcpy(data, bytes, needed);
	*size = needed;
	return ERROR_SUCCESS;
}

LONG deleteValue(HKEY key, const std::wstring &name)
{
	std::lock_guard lock(hiveMutex());
	OpenKey at;
	if (!resolve(key, at))
		return ERROR_INVALID_HANDLE;
	return change([&](Hive &hive, bool &changed) -> LONG {
		Key *target = find(hive.root(at.root), at.path);
		if (!target)
			return ERROR_KEY_DELETED;
		// Removing a missing value gives ERROR_FILE_NOT_FOUND and leaves the file untouched.
		if (!target->values.erase(fold(name)))
			return ERROR_FILE_NOT_FOUND;
		changed = true;
		return ERROR_SUCCESS;
	});
}

LONG deleteKey(HKEY key, const wchar_t *subKey)
{
	std::lock_guard lock(hiveMutex());
	OpenKey at;
	if (!resolve(key, at))
		return ERROR_INVALID_HANDLE;
	const std::vector<std::wstring> parts = split(subKey);
	// An empty subkey would name the handle's own key, which is refused.
	if (parts.empty())
		return ERROR_ACCESS_DENIED;
	return change([&](Hive &hive, bool &changed) -> LONG {
		std::vector<std::wstring> parentPath = at.path;
		// All parts but the last name the parent.
		parentPath.insert(parentPath.end(), parts.begin(), parts.end() - 1);
		Key *parent = find(hive.root(at.root), parentPath);
		// When parent is null, the default iterator is never compared, because the check below
		// tests parent first.
		auto it = parent ? parent->keys.find(parts.back()) : decltype(parent->keys.end()){};
		if (!parent || it == parent->keys.end())
			return ERROR_FILE_NOT_FOUND;
		// Only a key with no subkeys is deleted; its values go with it.
		if (!it->second->keys.empty())
			return ERROR_ACCESS_DENIED;
		parent->keys.erase(it);
		changed = true;
		return ERROR_SUCCESS;
	});
}

} // namespace

LONG RegCreateKeyExW(HKEY key, const wchar_t *subKey, DWORD, wchar_t *, DWORD, REGSAM, void *, PHKEY result,
                     DWORD *disposition)
{
	return openKey(key, subKey, result, true, disposition);
}

LONG RegCreateKeyExA(HKEY key, const char *subKey, DWORD, char *, DWORD, REGSAM, void *, PHKEY result,
                     DWORD *disposition)
{
	return openKey(key, wideFromAnsi(subKey).c_str(), result, true, disposition);
}

LONG RegOpenKeyExW(HKEY key, const wchar_t *subKey, DWORD, REGSAM, PHKEY result)
{
	return openKey(key, subKey, result, false, nullptr);
}

LONG RegOpenKeyExA(HKEY key, const char *subKey, DWORD, REGSAM, PHKEY result)
{
	return openKey(key, wideFromAnsi(subKey).c_str(), result, false, nullptr);
}

LONG RegSetValueExW(HKEY key, const wchar_t *name, DWORD, DWORD type, const BYTE *data, DWORD size)
{
	const std::wstring valueName = name ? name : L"";
	// A REG_DWORD must be exactly sizeof(DWORD) bytes; memcpy reads it so data need not be
	// aligned.
	if (type == REG_DWORD) {
		if (!data || size != sizeof(DWORD))
			return ERROR_INVALID_PARAMETER;
		DWORD number = 0;
		std::memcpy(&number, data, sizeof number);
		return setValue(key, valueName, REG_DWORD, {}, number);
	}
	if (type != REG_SZ || (!data && size))
		return ERROR_INVALID_PARAMETER;
	// size is in bytes; a trailing partial character is dropped, and the text stops at the first
	// NUL, so a terminator counted in size is not stored.
	std::wstring text(size / sizeof(wchar_t), L'\0');
	if (!text.empty())
		std::memcpy(text.data(), data, text.size() * sizeof(wchar_t));
	text.resize(std::wcslen(text.c_str()));
	return setValue(key, valueName, REG_SZ, text, 0);
}

LONG RegSetValueExA(HKEY key, const char *name, DWORD reserved, DWORD type, const BYTE *data, DWORD size)
{
	// Other types carry no text, so they go to the wide version with only the name converted.
	if (type != REG_SZ)
		return RegSetValueExW(key, wideFromAnsi(name).c_str(), reserved, type, data, size);
	if (!data && size)
		return ERROR_INVALID_PARAMETER;
	const char *bytes = reinterpret_cast<const char *>(data);
	// strnlen stops at a NUL or at size, so data with or without its terminator converts to the
	// same text.
	const std::wstring text = wideFromAnsi(bytes, int(bytes ? strnlen(bytes, size) : 0));
	return setValue(key, wideFromAnsi(name), REG_SZ, text, 0);
}

LONG RegQueryValueExW(HKEY key, const wchar_t *name, DWORD *, DWORD *type, BYTE *data, DWORD *size)
{
	LONG status = ERROR_SUCCESS;
	const std::optional<Value> value = queryValue(key, name ? name : L"", status);
	if (!value)
		return status;
	if (value->type == REG_DWORD)
		return copyOut(&value->number, sizeof(DWORD), type, REG_DWORD, data, size);
	// The size reported includes the terminating NUL copied from c_str().
	return copyOut(value->text.c_str(), DWORD((value->text.size() + 1) * sizeof(wchar_t)), type, REG_SZ, data, size);
}

LONG RegQueryValueExA(HKEY key, const char *name, DWORD *, DWORD *type, BYTE *data, DWORD *size)
{
	LONG status = ERROR_SUCCESS;
	const std::optional<Value> value = queryValue(key, wideFromAnsi(name), status);
	if (!value)
		return status;
	if (value->type == REG_DWORD)
		return copyOut(&value->number, sizeof(DWORD), type, REG_DWORD, data, size);
	const std::string text = ansiFromWide(value->text);
	// Converted to the ANSI code page at query time; the terminator adds one byte to the size.
	return copyOut(text.c_str(), DWORD(text.size() + 1), type, REG_SZ, data, size);
}

LONG RegDeleteValueW(HKEY key, const wchar_t *name) { return deleteValue(key, name ? name : L""); }
LONG RegDeleteValueA(HKEY key, const char *name) { return deleteValue(key, wideFromAnsi(name)); }
LONG RegDeleteKeyW(HKEY key, const wchar_t *subKey) { return deleteKey(key, subKey); }
LONG RegDeleteKeyA(HKEY key, const char *subKey) { return deleteKey(key, wideFromAnsi(subKey).c_str()); }

LONG RegCloseKey(HKEY key)
{
	// Predefined roots are never allocated, so closing them always succeeds.
	if (key == HKEY_CLASSES_ROOT || key == HKEY_CURRENT_USER)
		return ERROR_SUCCESS;
	std::lock_guard lock(hiveMutex());
	auto *open = reinterpret_cast<OpenKey *>(key);
	// Only handles still in the set are deleted; closing a handle a second time gives
	// ERROR_INVALID_HANDLE.
	if (!openKeys().erase(open))
		return ERROR_INVALID_HANDLE;
	delete open;
	return ERROR_SUCCESS;
}
