// orvane_langpack KEY INPUT OUTPUT: enciphers the INI text INPUT in whole 8-byte blocks of triple DES under
// KEY (48 hex digits) into OUTPUT. The last block is filled with line feeds, which an INI reader skips.
#include "core/Des.h"

#include <QByteArray>
#include <QFile>
#include <QSaveFile>
#include <QString>

#include <cstdio>
#include <vector>

int main(int argc, char **argv)
{
	if (argc != 4) {
		std::fputs("usage: orvane_langpack KEY INPUT OUTPUT\n", stderr);
		return 2;
	}
	DesKey key{};
	if (!ParseDesKey(argv[1], key)) {
		std::fputs("orvane_langpack: the key must be 48 hex digits\n", stderr);
		return 2;
	}
	QFile input(QString::fromLocal8Bit(argv[2]));
	if (!input.open(QIODevice::ReadOnly)) {
		std::fprintf(stderr, "orvane_langpack: cannot read %s\n", argv[2]);
		return 1;
	}
	QByteArray text = input.readAll();
	if (text.isEmpty() || text.contains('\0')) {
		std::fprintf(stderr, "orvane_langpack: %s is empty or not text\n", argv[2]);
		return 1;
	}
	while (text.size() % 8 != 0)
		text.append('\n');
	std::vector<std::uint8_t> cipher(size_t(text.size()));
	long produced = 0;
	Des3EncryptBuffer(key, reinterpret_cast<const std::uint8_t *>(text.constData()), long(text.size()), cipher.data(),
	                  produced);
	if (produced != long(text.size())) {
		std::fputs("orvane_langpack: encipherment failed\n", stderr);
		return 1;
	}
	QSaveFile output(QString::fromLocal8Bit(argv[3]));
	if (!output.open(QIODevice::WriteOnly) ||
	    output.write(reinterpret_cast<const char *>(cipher.data()), produced) != produced || !output.commit()) {
		std::fprintf(stderr, "orvane_langpack: cannot write %s\n", argv[3]);
		return 1;
	}
	return 0;
}
