#include "rig/PulseRig.h"

#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <thread>
#include <vector>

namespace {

std::string programPath(const char *name)
{
	for (const char *dir : {"/usr/bin", "/usr/local/bin"}) {
		const std::string path = std::string(dir) + "/" + name;
		if (access(path.c_str(), X_OK) == 0)
			return path;
	}
	return std::string("/usr/bin/") + name;
}

bool accepts(const std::string &socketPath)
{
	const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
	if (fd < 0)
		return false;
	sockaddr_un address{};
	address.sun_family = AF_UNIX;
	std::strncpy(address.sun_path, socketPath.c_str(), sizeof address.sun_path - 1);
	const bool ok = connect(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0;
	close(fd);
	return ok;
}

std::string readFile(const std::string &path)
{
	std::ifstream in(path);
	std::ostringstream s;
	s << in.rdbuf();
	return s.str();
}

// A microphone that plays a steady tone: a sine played into a null sink, recorded through a source remapped from
// its monitor. A monitor follows the latency its recorders ask for, as a real microphone does; the sound server's
// own sine source has a fixed latency of two seconds, and hands out its tone in two-second lumps whatever a
// recorder asks.
std::string ToneMicrophone(const std::string &name, double hz, const char *description)
{
	std::ostringstream out;
	out << "load-module module-null-sink sink_name=" << name
	    << "-feed rate=48000 sink_properties=device.description=" << description << "-Feed\n"
	    << "load-module module-sine sink=" << name << "-feed frequency=" << int(hz) << "\n"
	    << "load-module module-remap-source source_name=" << name << " master=" << name
	    << "-feed.monitor source_properties=device.description=" << description << "\n";
	return out.str();
}

} // namespace

PulseRig::PulseRig(double microphoneHz)
    : m_folder(std::make_unique<RunFolder>("orvane-pulse")), m_microphoneHz(microphoneHz)
{
}

PulseRig::~PulseRig() { stop(); }

std::string PulseRig::server() const { return "unix:" + m_folder->file("pulse/native"); }

bool PulseRig::start(std::chrono::milliseconds timeout)
{
	m_error.clear();
	if (m_daemon.running())
		return true;
	mkdir(m_folder->file("pulse").c_str(), 0700);
	std::ostringstream script;
	script << "load-module module-native-protocol-unix auth-anonymous=1 socket=" << m_folder->file("pulse/native")
	       << "\n"
	       << "load-module module-null-sink sink_name=speaker sink_properties=device.description=" << kSpeaker << "\n"
	       << ToneMicrophone("mic", m_microphoneHz, kMicrophone)
	       << "set-default-sink speaker\nset-default-source mic\n";
	if (m_secondMicrophoneHz > 0)
		script << "load-module module-null-sink sink_name=speaker2 sink_properties=device.description="
		       << kSecondSpeaker << "\n"
		       << ToneMicrophone("mic2", m_secondMicrophoneHz, kSecondMicrophone);
	std::ofstream(m_folder->file("pa.pa"), std::ios::trunc) << script.str();
	const std::string &home = m_folder->path();
	// Its own home and runtime folders: it runs as root here and must not meet a session's server or D-Bus.
	if (!m_daemon.start({programPath("pulseaudio"), "-n", "-F", m_folder->file("pa.pa"), "--daemonize=no",
	                     "--exit-idle-time=-1", "--disallow-exit", "--use-pid-file=no", "--log-target=stderr"},
	                    {"HOME=" + home, "XDG_RUNTIME_DIR=" + home, "XDG_CONFIG_HOME=" + home + "/config"}, "",
	                    m_folder->file("pulseaudio.log"))) {
		m_error = "cannot start pulseaudio";
		return false;
	}
	const auto deadline = std::chrono::steady_clock::now() + timeout;
	while (std::chrono::steady_clock::now() < deadline) {
		if (!m_daemon.running()) {
			m_error = "pulseaudio exited at start:\n" + readFile(m_folder->file("pulseaudio.log"));
			return false;
		}
		if (accepts(m_folder->file("pulse/native")))
			return keepDevicesClocked();
		std::this_thread::sleep_for(std::chrono::milliseconds(20)); // the socket appears once the modules loaded
	}
	m_error = "pulseaudio did not accept clients in time:\n" + readFile(m_folder->file("pulseaudio.log"));
	stop();
	return false;
}

bool PulseRig::keepDevicesClocked()
{
	std::vector<std::string> sources = {"mic", "speaker.monitor"};
	if (m_secondMicrophoneHz > 0)
		sources.insert(sources.end(), {"mic2", "speaker2.monitor"});
	for (const std::string &source : sources) {
		auto clock = std::make_unique<ChildProcess>();
		if (!clock->start({programPath("parec"), "-s", server(), "-d", source, "--raw", "--latency-msec=10"},
		                  {"HOME=" + m_folder->path()}, "", m_folder->file("clock.log"))) {
			m_error = "cannot record from " + source;
			stop();
			return false;
		}
		m_deviceClocks.push_back(std::move(clock));
	}
	return true;
}

void PulseRig::runLate(std::chrono::milliseconds stall, std::chrono::milliseconds period)
{
	runOnTime();
	const pid_t server = m_daemon.pid();
	if (server <= 0)
		return;
	m_onTime = false;
	m_holder = std::thread([this, server, stall, period] {
		while (!m_onTime) {
			kill(server, SIGSTOP);
			std::this_thread::sleep_for(stall);
			kill(server, SIGCONT);
			std::this_thread::sleep_for(period - stall);
		}
	});
}

void PulseRig::runOnTime()
{
	m_onTime = true;
	if (m_holder.joinable())
		m_holder.join();
}

void PulseRig::stop()
{
	runOnTime();
	m_deviceClocks.clear(); // each stops its recorder
	m_recorder.stop();
	m_daemon.stop();
}

void PulseRig::useInThisProcess() const { setenv("PULSE_SERVER", server().c_str(), 1); }

void PulseRig::addSecondDevices(double secondMicrophoneHz) { m_secondMicrophoneHz = secondMicrophoneHz; }

bool PulseRig::startHearing(Speaker speaker)
{
	m_recorder.stop();
	const char *monitor = speaker == Speaker::Second ? "speaker2.monitor" : "speaker.monitor";
	const std::string file = m_folder->file("heard.raw");
	unlink(file.c_str()); // an earlier recording's size must not pass for this one's start
	if (!m_recorder.start({programPath("parec"), "-s", server(), "-d", monitor, "--raw", "--format=s16le",
	                       "--rate=" + std::to_string(kHearingRate), "--channels=1", "--latency-msec=20"},
	                      {"HOME=" + m_folder->path()}, file, m_folder->file("parec.log")))
		return false;
	// Returns once the recorder is recording, so what it holds starts now (it may take seconds to start on a
	// loaded machine).
	const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
	while (std::chrono::steady_clock::now() < deadline && m_recorder.running()) {
		struct stat info {};
		if (stat(file.c_str(), &info) == 0 && info.st_size > 0)
			return true;
		std::this_thread::sleep_for(std::chrono::milliseconds(5));
	}
	return false;
}

bool PulseRig::heard(WavFile &out) const { return out.loadRaw(m_folder->file("heard.raw"), kHearingRate); }

void PulseRig::stopHearing() { m_recorder.stop(); }
