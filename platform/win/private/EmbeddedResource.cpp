#include "win/EmbeddedResource.h"

#include <QFile>
#include <QString>

// Resources live in the Qt resource tree as ":/<type>/<number>"; the build embeds them there.
bool LoadEmbeddedResource(const char *type, int number, std::string &bytes)
{
	if (!type || !*type)
		return false;
	QFile file(QStringLiteral(":/%1/%2").arg(QString::fromUtf8(type)).arg(number));
	if (!file.open(QIODevice::ReadOnly))
		return false;
	const QByteArray data = file.readAll();
	bytes.assign(data.constData(), size_t(data.size()));
	return true;
}
