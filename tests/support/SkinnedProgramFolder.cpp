/*
 * Points the module file name into a test folder so CBrindleApp::ExtractSkinFiles writes the skin
 * there, then loads that skin; LeaveSkinnedProgramFolder releases it and clears the name, so the
 * two calls pair up.
 */
#include "support/SkinnedProgramFolder.h"

#include "core/TextConversions.h"
#include "core/app/BrindleApp.h"
#include "uikit/UIKit.h"
#include "win/Files.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

class FreeingDispatcher : public Tavrel::AbstractCallbackDispatcher {
public:
	void OnEvent(SdkEvent *event) override { Tavrel_delCallbackParameters(event); }
};

} // namespace

void UseSkinnedProgramFolder(const std::string &program)
{
	std::filesystem::create_directories(program);
	// The executable's name sits inside program, so the program's folder becomes program itself.
	SetModuleFileNameForTesting(std::wstring(CStringFromUtf8(program + "/orvane").str()));
	CBrindleApp app;
	app.ExtractSkinFiles();
	ASSERT_EQ(LibUIDK::LoadSkinFile(CStringFromUtf8(program + "/Skins/Orvane/the.xui"), 1), LibUIDK::SKIN_LOADED);
}

void LeaveSkinnedProgramFolder()
{
	LibUIDK::ReleaseSkin();
	SetModuleFileNameForTesting(L"");
}

Tavrel::AbstractCallbackDispatcher &EventFreeingDispatcher()
{
	static FreeingDispatcher dispatcher;
	return dispatcher;
}
