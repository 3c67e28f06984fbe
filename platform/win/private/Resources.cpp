/*
 * Emulates the Windows resource calls over Qt resource files named ":/TYPE/NAME". FindResourceW
 * reads and caches the bytes, then returns a handle that LoadResource passes through unchanged and
 * that LockResource and SizeofResource look up. LoadIconW caches icons from resources by name.
 * LoadIconFile gives each call its own icon from a per-path picture cache, and DestroyIcon frees
 * that icon's slot. All handles are 1-based indexes into the store's deques, and one mutex guards
 * every table.
 */
#include "win/Resources.h"

#include "win/Files.h"
#include "win/layers_only/ResourceStore.h"

#include <QBuffer>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QIcon>
#include <QImage>

#include <cstring>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

namespace {

// Cached entries are never erased from the maps, and map nodes do not move, so the pointers kept
// in the handle deques stay valid.
struct Store {
	std::mutex mutex;
	// Loaded resources stay until the program ends, as a module's resources do.
	std::map<std::pair<QString, QString>, QByteArray> data;
	std::map<QString, QIcon> icons;
	// Handle 0 is never issued, so a null handle always fails lookup in FromHandle.
	std::deque<const QByteArray *> handles; // handle n (from 1) names handles[n-1]
	// Resource icons and file icons share this one numbering, which is why IconOf serves both.
	std::deque<const QIcon *> iconHandles;
	// Icons read from files, owned by whoever loaded them; their handle slots are emptied when destroyed and
	// taken again by the next icons loaded.
	std::map<std::uintptr_t, std::unique_ptr<QIcon>> fileIcons;
	// Handles are reused last-in first-out: after DestroyIcon on 3 and then 5, the next
	// LoadIconFile gets 5.
	std::vector<std::uintptr_t> freeIconHandles;
	// The picture of each file read, by path: a file loaded for many handles (one avatar for every contact) is
	// read and held once, its handles sharing the picture. A file changed since is read again.
	struct FilePicture {
		QIcon icon;
		qint64 size = 0;
		QDateTime modified;
	};
	std::map<std::string, FilePicture> filePictures;
};

Store &store()
{
	// Allocated and never deleted, so handles and locked pointers remain usable while the program
	// exits.
	static Store *s = new Store;
	return *s;
}

QString TypeName(LPCWSTR type)
{
	if (!type)
		return QString();
	// String types are upper-cased, so "rcdata" and "RCDATA" name the same cache entry.
	if (!IS_INTRESOURCE(type))
		return QString::fromWCharArray(type).toUpper();
	// Integer types map to the names used as resource folders; 3 and 14 both map to "ICON", and
	// any other number becomes its decimal text.
	switch (reinterpret_cast<std::uintptr_t>(type)) {
	case 2:
		return "BITMAP";
	case 3:
	case 14:
		return "ICON";
	case 4:
		return "MENU";
	case 6:
		return "STRING";
	case 10:
		return "RCDATA";
	default:
		return QString::number(reinterpret_cast<std::uintptr_t>(type));
	}
}

QString NameOf(LPCWSTR name)
{
	if (!name)
		return QString();
	if (IS_INTRESOURCE(name))
		return QString::number(reinterpret_cast<std::uintptr_t>(name));
	QString text = QString::fromWCharArray(name);
	// "#123" names resource number 123.
	if (text.startsWith('#'))
		return text.mid(1);
	return text;
}

#pragma pack(push, 1)
struct InfoHeader {
	uint32_t biSize;
	int32_t biWidth;
	int32_t biHeight;
	uint16_t biPlanes;
	uint16_t biBitCount;
	uint32_t biCompression;
	uint32_t biSizeImage;
	int32_t biXPelsPerMeter;
	int32_t biYPelsPerMeter;
	uint32_t biClrUsed;
	uint32_t biClrImportant;
};
#pragma pack(pop)

// A bitmap resource holds the DIB without the file header. A .bmp file loses its 14-byte header; any other
// image becomes a 32-bit bottom-up DIB.
QByteArray AsDib(const QByteArray &file)
{
	// Needs more than 14 + 40 bytes: the file header plus a full info header.
	if (file.size() > 14 + int(sizeof(InfoHeader)) && file.startsWith("BM"))
		return file.mid(14);
	// Already device-independent data: an info header (of any version) comes first.
	if (file.size() > int(sizeof(InfoHeader))) {
		std::uint32_t headerSize = 0;
		std::memcpy(&headerSize, file.constData(), 4);
		if (headerSize == 40 || headerSize == 108 || headerSize == 124)
			return file;
	}
	QImage image = QImage::fromData(file).convertToFormat(QImage::Format_ARGB32);
	if (image.isNull())
		return QByteArray();
	InfoHeader header{};
	header.biSize = sizeof(InfoHeader);
	header.biWidth = image.width();
	header.biHeight = image.height();
	header.biPlanes = 1;
	header.biBitCount = 32;
	// Each 32-bit row is already 4-byte aligned, so no padding is added; a 2x3 image gives 24
	// pixel bytes after the 40-byte header.
	header.biSizeImage = uint32_t(image.width() * image.height() * 4);
	QByteArray dib(reinterpret_cast<const char *>(&header), sizeof header);
	// Rows are written last to first, which matches the positive biHeight that marks a bottom-up
	// DIB.
	for (int y = image.height() - 1; y >= 0; --y)
		dib.append(reinterpret_cast<const char *>(image.constScanLine(y)), image.width() * 4);
	return dib;
}

template <class T> T *FromHandle(std::deque<const T *> &handles, void *handle)
{
	const std::uintptr_t n = reinterpret_cast<std::uintptr_t>(handle);
	// Also returns null for a slot emptied by DestroyIcon, because that slot holds nullptr.
	if (n == 0 || n > handles.size())
		return nullptr;
	return const_cast<T *>(handles[n - 1]);
}

} // namespace

namespace orvane::win {

bool ReadResource(const QString &type, const QString &name, QByteArray &bytes)
{
	// For example, type "BITMAP" and name "101" read ":/BITMAP/101".
	QFile file(QStringLiteral(":/%1/%2").arg(type, name));
	if (!file.open(QIODevice::ReadOnly))
		return false;
	bytes = file.readAll();
	return true;
}

QIcon IconOf(HICON hIcon)
{
	Store &s = store();
	std::lock_guard lock(s.mutex);
	const QIcon *icon = FromHandle(s.iconHandles, hIcon);
	// Returns a copy, so the caller's icon survives a later DestroyIcon.
	return icon ? *icon : QIcon();
}

} // namespace orvane::win

HINSTANCE AfxGetInstanceHandle() { return reinterpret_cast<HINSTANCE>(std::uintptr_t(0x400000)); }
HINSTANCE AfxGetResourceHandle() { return AfxGetInstanceHandle(); }

HRSRC FindResourceW(HMODULE, LPCWSTR lpName, LPCWSTR lpType)
{
	const QString type = TypeName(lpType);
	const QString name = NameOf(lpName);
	if (type.isEmpty() || name.isEmpty())
		return nullptr;
	Store &s = store();
	std::lock_guard lock(s.mutex);
	auto key = std::make_pair(type, name);
	auto it = s.data.find(key);
	// A failed read is not cached, so each later call tries the file again.
	if (it == s.data.end()) {
		QByteArray bytes;
		if (!orvane::win::ReadResource(type, name, bytes))
			return nullptr;
		// Bitmaps are converted once, before caching, so LockResource always sees the DIB form.
		if (type == "BITMAP")
			bytes = AsDib(bytes);
		it = s.data.emplace(key, bytes).first;
		s.handles.push_back(&it->second);
	}
	// Finds the handle by a linear scan for the cached entry's address; the first resource cached
	// gets handle 1.
	for (size_t i = 0; i < s.handles.size(); ++i)
		if (s.handles[i] == &it->second)
			return reinterpret_cast<HRSRC>(i + 1);
	return nullptr;
}

HGLOBAL LoadResource(HMODULE, HRSRC hResInfo) { return reinterpret_cast<HGLOBAL>(hResInfo); }

LPVOID LockResource(HGLOBAL hResData)
{
	Store &s = store();
	std::lock_guard lock(s.mutex);
	QByteArray *bytes = FromHandle(s.handles, hResData);
	// The pointer is into the cached array, which is never freed.
	return bytes ? static_cast<LPVOID>(bytes->data()) : nullptr;
}

DWORD SizeofResource(HMODULE, HRSRC hResInfo)
{
	Store &s = store();
	std::lock_guard lock(s.mutex);
	QByteArray *bytes = FromHandle(s.handles, hResInfo);
	return bytes ? DWORD(bytes->size()) : 0;
}

// Resources stay cached for the life of the program, so freeing does nothing.
BOOL FreeResource(HGLOBAL) { return FALSE; }

int LoadStringW(HINSTANCE, UINT uID, LPWSTR lpBuffer, int cchBufferMax)
{
	if (!lpBuffer || cchBufferMax <= 0)
		return 0;
	QByteArray bytes;
	// Strings are read from the resource each time and are not cached.
	if (!orvane::win::ReadResource("STRING", QString::number(uID), bytes)) {
		lpBuffer[0] = L'\0';
		return 0;
	}
	QString text = QString::fromUtf8(bytes);
	while (text.endsWith('\n') || text.endsWith('\r'))
		text.chop(1);
	const std::wstring wide = text.toStdWString();
	// Truncates to cchBufferMax - 1 units, leaving room for the terminator: "Hello\r\n" with a
	// buffer of 4 gives "Hel" and returns 3.
	const int count = std::min<int>(int(wide.size()), cchBufferMax - 1);
	std::wmemcpy(lpBuffer, wide.data(), size_t(count));
	lpBuffer[count] = L'\0';
	return count;
}

HICON LoadIconFile(const wchar_t *path)
{
	if (!path || !*path)
		return nullptr;
	const std::string resolved = ResolvePathIgnoringCase(QString::fromWCharArray(path).toStdString());
	const QFileInfo file(QString::fromStdString(resolved));
	Store &s = store();
	std::lock_guard lock(s.mutex);
	// operator[] inserts an empty entry, and the null icon in that entry forces the first read.
	Store::FilePicture &picture = s.filePictures[resolved];
	if (picture.icon.isNull() || picture.size != file.size() || picture.modified != file.lastModified()) {
		const QImage image(file.filePath());
		if (image.isNull()) {
			// Drops the entry inserted above, so a file that cannot be read leaves no cached
			// picture.
			s.filePictures.erase(resolved);
			return nullptr;
		}
		picture = {QIcon(QPixmap::fromImage(image)), file.size(), file.lastModified()};
	}
	// Every call gets its own icon and handle, even for the same file, so each caller can destroy
	// its handle independently.
	auto icon = std::make_unique<QIcon>(picture.icon);
	std::uintptr_t handle = 0;
	if (!s.freeIconHandles.empty()) {
		handle = s.freeIconHandles.back();
		s.freeIconHandles.pop_back();
		s.iconHandles[handle - 1] = icon.get();
	} else {
		s.iconHandles.push_back(icon.get());
		handle = s.iconHandles.size();
	}
	s.fileIcons.emplace(handle, std::move(icon));
	return reinterpret_cast<HICON>(handle);
}

BOOL DestroyIcon(HICON hIcon)
{
	Store &s = store();
	std::lock_guard lock(s.mutex);
	// Only icons from LoadIconFile are found here; a handle from LoadIconW returns FALSE.
	auto it = s.fileIcons.find(reinterpret_cast<std::uintptr_t>(hIcon));
	if (it == s.fileIcons.end())
		return FALSE;
	// Lookups on the stale handle return an empty icon until the slot is reused.
	s.iconHandles[it->first - 1] = nullptr;
	s.freeIconHandles.push_back(it->first);
	s.fileIcons.erase(it);
	return TRUE;
}

HICON LoadIconW(HINSTANCE, LPCWSTR lpIconName)
{
	const QString name = NameOf(lpIconName);
	Store &s = store();
	std::lock_guard lock(s.mutex);
	// Cached by name alone; every call for the same name returns the same handle.
	auto it = s.icons.find(name);
	if (it == s.icons.end()) {
		QByteArray bytes;
		if (!orvane::win::ReadResource("ICON", name, bytes))
			return nullptr;
		QImage image = QImage::fromData(bytes);
		if (image.isNull())
			return nullptr;
		it = s.icons.emplace(name, QIcon(QPixmap::fromImage(image))).first;
		s.iconHandles.push_back(&it->second);
	}
	for (size_t i = 0; i < s.iconHandles.size(); ++i)
		if (s.iconHandles[i] == &it->second)
			return reinterpret_cast<HICON>(i + 1);
	return nullptr;
}
