// Reads the cards of one vCard file (versions 2.1, 3.0 and 4.0) into the few properties the contacts reader
// hands out. Lines are unfolded first; quoted-printable values (2.1) are decoded and their soft line breaks
// joined; bytes are UTF-8 unless the property names another character set.
#pragma once

#include <QByteArray>
#include <QString>

#include <vector>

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

// The well-formed cards of the text, in order. A card without its END, or a BEGIN before the previous card
// ended, is dropped; lines outside cards are ignored.
std::vector<VCardContact> ReadVCards(const QByteArray &text);

} // namespace outlook
