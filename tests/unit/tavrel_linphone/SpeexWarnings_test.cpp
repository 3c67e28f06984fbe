// The echo canceller's warnings, which its library writes to standard error itself, reach the SDK log instead.
#include "support/TempHome.h"
#include "tavrel/private/linphone/SdkLogFile.h"
#include "tavrel/private/linphone/SpeexWarnings.h"

#include <linphone/core.h>
#include <linphone/logging.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>

using ::testing::HasSubstr;
using ::testing::Not;

namespace {

void noConsole(const char *, BctbxLogLevel, const char *, va_list) {}

} // namespace

TEST(SpeexWarnings, TheEchoCancellersWarningsGoToTheSdkLogNotTheTerminal)
{
	TempHome home;
	const std::string folder = home.path("sdk");
	std::filesystem::create_directories(folder);
	// As the back end sets the stack up: its own console output off, warnings kept.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
	linphone_core_set_log_handler(noConsole);
#pragma GCC diagnostic pop
	linphone_logging_service_set_log_level(linphone_logging_service_get(), LinphoneLogLevelWarning);
	ASSERT_TRUE(SdkLogFile::Attach(folder));
	ASSERT_TRUE(SpeexWarnings::Active());

	void *speex = dlopen("libspeexdsp.so.1", RTLD_NOW | RTLD_LOCAL);
	ASSERT_NE(speex, nullptr) << dlerror();
	using Init = void *(*)(int frameSize, int filterLength);
	using Capture = void (*)(void *state, const short *recorded, short *out);
	using Destroy = void (*)(void *state);
	const auto init = reinterpret_cast<Init>(dlsym(speex, "speex_echo_state_init"));
	const auto capture = reinterpret_cast<Capture>(dlsym(speex, "speex_echo_capture"));
	const auto destroy = reinterpret_cast<Destroy>(dlsym(speex, "speex_echo_state_destroy"));
	ASSERT_TRUE(init && capture && destroy);

	const std::string terminal = home.path("stderr");
	std::fflush(stderr);
	const int saved = dup(2);
	const int file = open(terminal.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
	dup2(file, 2);
	close(file);
	void *state = init(160, 1600);
	short recorded[160] = {}, out[160] = {};
	// Recorded frames beyond the few played ahead at the start: the library warns that none was played.
	for (int frame = 0; frame < 4; ++frame)
		capture(state, recorded, out);
	destroy(state);
	std::fflush(stderr);
	dup2(saved, 2);
	close(saved);
	dlclose(speex);
	SdkLogFile::Attach("");

	EXPECT_THAT(ReadTestFile(terminal), Not(HasSubstr("No playback frame")));
	EXPECT_THAT(ReadTestFile(folder + "/" + SdkLogFile::kName), HasSubstr("mediastreamer-warning-No playback frame"));
}
