// The reader's handles over the cards of the folder: the files are listed at initialisation and each card is read
// when it is asked for, so a large address book is not read all in one call.
#include "outlook/Outlook.h"

#include "outlook/private/VCardReader.h"
#include "win/CodePage.h"

#include <QDir>
#include <QFile>
#include <QString>
#include <QStringList>

#include <cstring>
#include <map>
#include <mutex>
#include <optional>

namespace {

struct Reader {
	QStringList files; // the folder's card files, in name order
	qsizetype nextFile = 0;
	std::optional<outlook::VCardCursor> cursor; // over the file being read
};

std::mutex g_lock;
std::map<int, Reader> g_readers;
int g_lastHandle = 0;
QString g_folder;

QString ContactsFolder()
{
	if (!g_folder.isEmpty())
		return g_folder;
	QString data = qEnvironmentVariable("XDG_DATA_HOME");
	if (data.isEmpty())
		data = QDir::homePath() + QStringLiteral("/.local/share");
	return data + QStringLiteral("/Orvane/contacts");
}

// Whether a field that does not fit is cut or left empty: a name cut short still names its person, while an
// address or number cut short is another one.
enum class Fit { Cut, WholeOrNothing };

// The ANSI bytes of the text, cut to fit a field with its terminator and never inside a character.
void PutField(char *field, const QString &text, Fit fit = Fit::Cut)
{
	std::memset(field, 0, OutlookContactRecord::kFieldSize);
	const std::wstring wide = text.toStdWString();
	std::string narrow;
	for (wchar_t c : wide) {
		char bytes[8] = {};
		const int length = WideCharToMultiByte(CP_ACP, 0, &c, 1, bytes, int(sizeof bytes), nullptr, nullptr);
		if (length <= 0)
			continue;
		if (narrow.size() + size_t(length) > size_t(OutlookContactRecord::kFieldSize - 1)) {
			if (fit == Fit::WholeOrNothing)
				narrow.clear();
			break;
		}
		narrow.append(bytes, size_t(length));
	}
	std::memcpy(field, narrow.data(), narrow.size());
}

void Fill(OutlookContactRecord &record, const outlook::VCardContact &card)
{
	std::memset(&record, 0, sizeof record);
	using F = OutlookContactRecord::Field;
	PutField(record.fields[F::FIRST_NAME], card.firstName);
	PutField(record.fields[F::LAST_NAME], card.lastName);
	PutField(record.fields[F::NICKNAME], card.nickname);
	PutField(record.fields[F::EMAIL], card.email, Fit::WholeOrNothing);
	PutField(record.fields[F::SIP_ADDRESS], card.sipAddress, Fit::WholeOrNothing);
	PutField(record.fields[F::MOBILE_PHONE], card.mobilePhone, Fit::WholeOrNothing);
	PutField(record.fields[F::HOME_PHONE], card.homePhone, Fit::WholeOrNothing);
	PutField(record.fields[F::WORK_PHONE], card.workPhone, Fit::WholeOrNothing);
	record.flag = card.organisation ? OutlookContactRecord::kOrganisationFlag : 0;
}

unsigned char Hand(int handle, OutlookContactRecord *record, bool first)
{
	if (!record)
		return 0;
	std::lock_guard lock(g_lock);
	const auto found = g_readers.find(handle);
	if (found == g_readers.end())
		return 0;
	Reader &reader = found->second;
	if (first) {
		reader.nextFile = 0;
		reader.cursor.reset();
	}
	outlook::VCardContact card;
	while (!reader.cursor || !reader.cursor->Next(card)) {
		reader.cursor.reset();
		if (reader.nextFile >= reader.files.size())
			return 0;
		QFile file(reader.files[reader.nextFile++]);
		if (file.open(QIODevice::ReadOnly))
			reader.cursor.emplace(file.readAll());
	}
	Fill(*record, card);
	return 1;
}

} // namespace

void TavOutlook_setContactsFolder(const char *folder)
{
	std::lock_guard lock(g_lock);
	g_folder = folder ? QString::fromUtf8(folder) : QString();
}

int TavOutlook_initialize()
{
	QString folderPath;
	{
		std::lock_guard lock(g_lock);
		folderPath = ContactsFolder();
	}
	const QDir folder(folderPath);
	if (!folder.exists() || !folder.isReadable())
		return 0;
	Reader reader;
	for (const QString &name : folder.entryList({QStringLiteral("*.vcf")}, QDir::Files | QDir::Readable, QDir::Name))
		reader.files.append(folder.filePath(name));
	std::lock_guard lock(g_lock);
	// Handles count up from 1 and are not handed out twice.
	const int handle = ++g_lastHandle;
	g_readers.emplace(handle, std::move(reader));
	return handle;
}

unsigned char TavOutlook_getFirstContact(int handle, OutlookContactRecord *record)
{
	return Hand(handle, record, true);
}

unsigned char TavOutlook_getNextContact(int handle, OutlookContactRecord *record)
{
	return Hand(handle, record, false);
}

void TavOutlook_unInitialize(int handle)
{
	std::lock_guard lock(g_lock);
	g_readers.erase(handle);
}
