// Reads the cards of one vCard file (versions 2.1, 3.0 and 4.0) into the few properties the contacts reader
// hands out. Lines are unfolded as they are read; quoted-printable values (2.1) are decoded and their soft line breaks
// joined; bytes are UTF-8 unless the property names another character set.
#pragma once

#include <QByteArray>
#include <QString>

namespace outlook {

struct VCardContact {
	QString firstName;
	QString lastName;
	QString nickname;
	QString email;
	QString sipAddress;
	QString mobilePhone;
	QString homePhone;
	QString workPhone;
	bool organisation = false;
};

// The well-formed cards of a text, one at a time and in order: each card is read from the text when it is asked
// for, so a large file is not read all in one call. A card without its END, or a BEGIN before the previous card
// ended, is dropped; lines outside cards are ignored.
class VCardCursor {
public:
	explicit VCardCursor(QByteArray text);
	// The next card; false at the end of the text.
	bool Next(VCardContact &card);

private:
	// The next physical line (its line end taken off), and the next logical one: a line starting with a blank or
	// a tab continues the previous one (the blank dropped), and a quoted-printable line ending with "=" continues
	// on the next. False at the end of the text.
	bool NextPhysicalLine(QByteArray &line);
	bool NextLine(QByteArray &logical);

	QByteArray m_text;
	qsizetype m_position = 0;
	QByteArray m_ahead; // the physical line read past the last logical one
	bool m_aheadRead = false;
};

} // namespace outlook
