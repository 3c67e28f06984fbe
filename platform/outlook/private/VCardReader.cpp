#include "outlook/private/VCardReader.h"

#include <QList>
#include <QStringList>
#include <QTextCodec>

#include <utility>

namespace outlook {
namespace {

// One content line: "group.NAME;PARAM=VALUE;FLAG:value", name and parameter names in upper case.
struct ContentLine {
	QByteArray name;
	QList<QByteArray> types; // every TYPE value and 2.1's bare parameters, upper case
	QByteArray encoding;
	QByteArray charset;
	QByteArray value;
};

constexpr int kMaxHeadLength = 1024;

bool IsQuotedPrintable(const QByteArray &head) { return head.toUpper().contains("QUOTED-PRINTABLE"); }

// Splits at separators outside double quotes.
QList<QByteArray> SplitOutsideQuotes(const QByteArray &text, char separator)
{
	QList<QByteArray> parts;
	QByteArray current;
	bool quoted = false;
	for (char c : text) {
		if (c == '"')
			quoted = !quoted;
		else if (c == separator && !quoted) {
			parts.append(current);
			current.clear();
			continue;
		}
		current += c;
	}
	parts.append(current);
	return parts;
}

bool ParseLine(const QByteArray &line, ContentLine &out)
{
	// The value starts at the first colon outside a quoted parameter value.
	int colon = -1;
	bool quoted = false;
	for (int i = 0; i < line.size(); ++i) {
		if (line[i] == '"')
			quoted = !quoted;
		else if (line[i] == ':' && !quoted) {
			colon = i;
			break;
		}
	}
	if (colon <= 0)
		return false;
	out.value = line.mid(colon + 1);
	const QList<QByteArray> head = SplitOutsideQuotes(line.left(colon), ';');
	QByteArray name = head.first().trimmed().toUpper();
	if (const int dot = name.lastIndexOf('.'); dot >= 0)
		name = name.mid(dot + 1);
	out.name = name;
	for (int i = 1; i < head.size(); ++i) {
		const QByteArray param = head[i].trimmed();
		const int equals = param.indexOf('=');
		const QByteArray key = (equals < 0 ? param : param.left(equals)).trimmed().toUpper();
		QByteArray value = equals < 0 ? QByteArray() : param.mid(equals + 1).trimmed();
		value.replace('"', QByteArray());
		if (equals < 0) {
			// 2.1 writes bare parameters: "TEL;CELL", "NOTE;QUOTED-PRINTABLE".
			if (key == "QUOTED-PRINTABLE" || key == "BASE64" || key == "8BIT")
				out.encoding = key;
			else
				out.types.append(key);
		} else if (key == "TYPE") {
			for (const QByteArray &type : value.split(','))
				out.types.append(type.trimmed().toUpper());
		} else if (key == "ENCODING") {
			out.encoding = value.toUpper();
		} else if (key == "CHARSET") {
			out.charset = value;
		}
	}
	return true;
}

int HexDigit(char c)
{
	if (c >= '0' && c <= '9')
		return c - '0';
	if (c >= 'A' && c <= 'F')
		return c - 'A' + 10;
	if (c >= 'a' && c <= 'f')
		return c - 'a' + 10;
	return -1;
}

QByteArray DecodeQuotedPrintable(const QByteArray &value)
{
	QByteArray bytes;
	for (int i = 0; i < value.size(); ++i) {
		const int high = value[i] == '=' && i + 2 < value.size() ? HexDigit(value[i + 1]) : -1;
		const int low = high >= 0 ? HexDigit(value[i + 2]) : -1;
		if (low >= 0) {
			bytes += char(high * 16 + low);
			i += 2;
		} else {
			bytes += value[i];
		}
	}
	return bytes;
}

QString DecodeText(const ContentLine &line)
{
	const QByteArray bytes = line.encoding == "QUOTED-PRINTABLE" ? DecodeQuotedPrintable(line.value) : line.value;
	if (!line.charset.isEmpty() && line.charset.toUpper() != "UTF-8")
		if (QTextCodec *codec = QTextCodec::codecForName(line.charset))
			return codec->toUnicode(bytes);
	return QString::fromUtf8(bytes);
}

// The components of a structured value (N), split at unescaped semicolons, each unescaped.
QStringList Components(const QString &value)
{
	QStringList parts;
	QString current;
	for (int i = 0; i < value.size(); ++i) {
		const QChar c = value[i];
		if (c == '\\' && i + 1 < value.size()) {
			const QChar next = value[++i];
			current += next == 'n' || next == 'N' ? QChar('\n') : next;
		} else if (c == ';') {
			parts.append(current.trimmed());
			current.clear();
		} else {
			current += c;
		}
	}
	parts.append(current.trimmed());
	return parts;
}

QString Unescaped(const QString &value)
{
	const QStringList parts = Components(value);
	return parts.join(';');
}

bool HasType(const ContentLine &line, const char *type) { return line.types.contains(QByteArray(type)); }

void SetOnce(QString &field, const QString &value)
{
	if (field.isEmpty())
		field = value;
}

// A SIP address from IMPP or X-SIP: kept with its "sip:" scheme; IMPP of another scheme is not one.
QString SipAddressOf(const ContentLine &line, const QString &value)
{
	if (value.startsWith(QLatin1String("sip:"), Qt::CaseInsensitive))
		return QStringLiteral("sip:") + value.mid(4);
	return line.name == "IMPP" ? QString() : value;
}

void Apply(const ContentLine &line, VCardContact &card, QString &formattedName)
{
	const QString value = DecodeText(line);
	if (line.name == "N") {
		const QStringList parts = Components(value);
		SetOnce(card.lastName, parts.value(0));
		SetOnce(card.firstName, parts.value(1));
	} else if (line.name == "FN") {
		SetOnce(formattedName, Unescaped(value).trimmed());
	} else if (line.name == "NICKNAME") {
		SetOnce(card.nickname, Unescaped(value).trimmed().section(',', 0, 0));
	} else if (line.name == "EMAIL") {
		SetOnce(card.email, Unescaped(value).trimmed());
	} else if (line.name == "IMPP" || line.name == "X-SIP") {
		SetOnce(card.sipAddress, SipAddressOf(line, Unescaped(value).trimmed()));
	} else if (line.name == "TEL") {
		QString number = Unescaped(value).trimmed();
		if (number.startsWith(QLatin1String("tel:"), Qt::CaseInsensitive))
			number = number.mid(4);
		// A fax line is no telephone: it is never any of the record's phone numbers.
		if (HasType(line, "FAX"))
			return;
		if (HasType(line, "CELL"))
			SetOnce(card.mobilePhone, number);
		else if (HasType(line, "WORK"))
			SetOnce(card.workPhone, number);
		else
			SetOnce(card.homePhone, number);
	} else if (line.name == "KIND") {
		card.organisation = value.trimmed().compare(QLatin1String("org"), Qt::CaseInsensitive) == 0;
	}
}

} // namespace

VCardCursor::VCardCursor(QByteArray text) : m_text(std::move(text)) {}

bool VCardCursor::NextPhysicalLine(QByteArray &line)
{
	// The pieces between line feeds, the one after the last included (as splitting at them gives).
	if (m_position > m_text.size())
		return false;
	qsizetype end = m_text.indexOf('\n', m_position);
	if (end < 0)
		end = m_text.size();
	line = m_text.mid(m_position, end - m_position);
	m_position = end + 1;
	if (line.endsWith('\r'))
		line.chop(1);
	return true;
}

bool VCardCursor::NextLine(QByteArray &logical)
{
	if (!m_aheadRead && !NextPhysicalLine(m_ahead))
		return false;
	logical = std::move(m_ahead);
	m_aheadRead = false;
	bool headKnown = false;
	bool quotedPrintable = false;
	bool softBreak = false;
	// A logical line's encoding is read from its head (before the value's colon) once, not from the whole line
	// again at every continuation: linear in the text.
	const auto readHead = [&] {
		if (headKnown)
			return;
		const int colon = logical.indexOf(':');
		// A head that runs on without a colon is no content line's: it is not searched again and again.
		headKnown = colon >= 0 || logical.size() > kMaxHeadLength;
		quotedPrintable = IsQuotedPrintable(headKnown ? logical.left(colon) : logical);
	};
	readHead();
	softBreak = quotedPrintable && logical.endsWith('=');
	QByteArray line;
	while (NextPhysicalLine(line)) {
		if (softBreak) {
			logical.chop(1); // the "=" of the soft break
			logical += line;
		} else if (line.startsWith(' ') || line.startsWith('\t')) {
			logical += line.mid(1);
		} else {
			m_ahead = std::move(line);
			m_aheadRead = true;
			break;
		}
		readHead();
		softBreak = quotedPrintable && logical.endsWith('=');
	}
	return true;
}

bool VCardCursor::Next(VCardContact &card)
{
	// Between two cards nothing is open: each call starts outside a card.
	bool inCard = false;
	bool broken = false;
	QString formattedName;
	for (QByteArray logical; NextLine(logical);) {
		if (logical.trimmed().isEmpty())
			continue;
		ContentLine line;
		const bool parsed = ParseLine(logical, line);
		if (parsed && line.name == "BEGIN" && line.value.trimmed().toUpper() == "VCARD") {
			// A card still open here never ended: it is dropped.
			inCard = true;
			broken = false;
			card = VCardContact();
			formattedName.clear();
			continue;
		}
		if (!inCard)
			continue;
		if (parsed && line.name == "END" && line.value.trimmed().toUpper() == "VCARD") {
			inCard = false;
			if (broken)
				continue;
			// A card with no structured name still names its person.
			if (card.firstName.isEmpty() && card.lastName.isEmpty())
				card.firstName = formattedName;
			return true;
		}
		if (!parsed) {
			broken = true;
			continue;
		}
		Apply(line, card, formattedName);
	}
	return false;
}

} // namespace outlook
