#include "win/EmbeddedResource.h"

#include <QResource>
#include <QString>

// Resources live in the Qt resource tree as ":/<type>/<number>"; the build embeds them there. They are copied
// once, straight from the executable's data or from their unpacked form, without a file object in between.
bool LoadEmbeddedResource(const char *type, int number, std::string &bytes)
{
	if (!type || !*type)
		return false;
	const QResource resource(QStringLiteral(":/%1/%2").arg(QString::fromUtf8(type)).arg(number));
	if (!resource.isValid() || !resource.data()) // a folder has no data
		return false;
	if (resource.compressionAlgorithm() == QResource::NoCompression) {
		bytes.assign(reinterpret_cast<const char *>(resource.data()), size_t(resource.size()));
		return true;
	}
	const QByteArray data = resource.uncompressedData();
	if (data.isEmpty() && resource.uncompressedSize() > 0)
		return false; // damaged
	bytes.assign(data.constData(), size_t(data.size()));
	return true;
}
