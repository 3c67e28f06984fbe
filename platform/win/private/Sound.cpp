#include "win/Sound.h"

#include "win/Files.h"

#include <QAudioDeviceInfo>
#include <QCoreApplication>
#include <QFileInfo>
#include <QMetaObject>
#include <QPointer>
#include <QSoundEffect>
#include <QString>
#include <QThread>
#include <QUrl>

#include <cstdlib>
#include <mutex>

namespace {

std::mutex &recorderMutex()
{
	static std::mutex lock;
	return lock;
}

std::function<void(const SoundRequest &)> &recorder()
{
	static std::function<void(const SoundRequest &)> record;
	return record;
}

// The one effect playing, owned by the application object so it goes with it. Touched only on its thread.
QPointer<QSoundEffect> &effect()
{
	static QPointer<QSoundEffect> current;
	return current;
}

// Qt Multimedia reaches the sound server through PulseAudio (PipeWire offers the same socket) and complains
// aloud when there is none, so the socket is looked for first; without one the program stays silent.
bool hasOutput()
{
	const char *server = std::getenv("PULSE_SERVER");
	if (!(server && *server) && !QFileInfo::exists(QString::fromStdString(UserRuntimeFolder() + "/pulse/native")))
		return false;
	static const bool output = !QAudioDeviceInfo::availableDevices(QAudio::AudioOutput).isEmpty();
	return output;
}

void onUiThread(std::function<void()> work)
{
	QCoreApplication *app = QCoreApplication::instance();
	if (QThread::currentThread() == app->thread())
		work();
	else
		QMetaObject::invokeMethod(app, std::move(work), Qt::QueuedConnection);
}

} // namespace

BOOL PlaySoundW(const wchar_t *name, HMODULE, DWORD flags)
{
	if ((flags & SND_MEMORY) || (flags & SND_RESOURCE) == SND_RESOURCE || (flags & SND_ALIAS))
		return FALSE;
	const bool stop = !name || (flags & SND_PURGE);
	SoundRequest request;
	if (!stop) {
		request.name = name;
		request.path = ResolvePathIgnoringCase(NativePath(name));
		if (request.path.empty() || !QFileInfo(QString::fromStdString(request.path)).isFile())
			return FALSE;
	}
	request.flags = flags;
	{
		std::lock_guard lock(recorderMutex());
		if (recorder()) {
			recorder()(request);
			return TRUE;
		}
	}
	if (!QCoreApplication::instance())
		return FALSE;
	if (stop) {
		onUiThread([] {
			if (effect())
				effect()->stop();
		});
		return TRUE;
	}
	if (!hasOutput())
		return FALSE;
	const QUrl source = QUrl::fromLocalFile(QString::fromStdString(request.path));
	const bool loop = flags & SND_LOOP, noStop = flags & SND_NOSTOP;
	if (noStop && QThread::currentThread() == QCoreApplication::instance()->thread() && effect() &&
	    effect()->isPlaying())
		return FALSE;
	onUiThread([source, loop] {
		if (!effect())
			effect() = new QSoundEffect(QCoreApplication::instance());
		effect()->stop();
		effect()->setSource(source);
		effect()->setLoopCount(loop ? QSoundEffect::Infinite : 1);
		effect()->play();
	});
	return TRUE;
}

void SetSoundRecorderForTesting(std::function<void(const SoundRequest &)> record)
{
	std::lock_guard lock(recorderMutex());
	recorder() = std::move(record);
}
