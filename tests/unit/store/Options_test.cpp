/*
 * Checks how LoadOptions fills the shared OptionsInfo record from the single Options row. Each
 * column is read through OptionsInfo::LoadColumn, which accepts every schema column except ID and
 * rejects unknown names and NULL values, so a NULL keeps the field's current value. Flags,
 * numbers, plain text and base64 path columns each have their own reading rules, which
 * LoadRulesPerColumn sets out one stored value at a time. LoadOptions sets the loaded flag even
 * when there is no row, no table or no database.
 */
#include "StoreFixture.h"

#include "core/DatabaseSchema.h"
#include "core/TavUtility.h"

#include <functional>

TEST_F(StoreTest, DefaultRowLoadsIntoOptionsInfo)
{
	ASSERT_TRUE(theApp().OpenDatabase());
	theApp().LoadOptions();
	EXPECT_TRUE(theApp().OptionsLoaded());
	const OptionsInfo &o = theOptions();

	// Starts from the construction values and changes only what the default row sets, so the
	// comparison below also catches a column that is loaded into the wrong field.
	OptionsInfo expected;
	// Where the default row differs from the construction values, the row wins.
	expected.VideoImageQualityLevel = 2;
	expected.ANS = false;
	expected.callImmediately = false;
	expected.displayIdle = false;
	expected.DeltaTransmitTimeMS = 40;
	expected.Language = "SP_CHS";
	// These path columns are stored base64-encoded in the row and come back decoded.
	expected.ARPath = expected.VRPath = programFolder();
	expected.ARName = expected.VRName = "RecordFiles";
	expected.logPath = expected.recordFolder = recordingsFolder();
	expected.EnableAudioCodec1 = "G.729";
	expected.EnableAudioCodec2 = "G.711 aLaw";
	expected.EnableAudioCodec3 = "G.711 uLaw";
	expected.DisableAudioCodec1 = "G.722.1";
	expected.DisableAudioCodec2 = "G.722";
	expected.DisableAudioCodec3 = "AMR-WB";
	expected.DisableAudioCodec4 = "SPEEX-WB";
	expected.DisableAudioCodec5 = "SPEEX";
	expected.DisableAudioCodec6 = "GSM";
	expected.DisableAudioCodec7 = "iLBC";
	expected.DisableAudioCodec8 = "AMR";
	expected.EnableVideoCodec1 = "H.264";
	expected.EnableVideoCodec2 = "H.263";
	expected.DisableVideoCodec1 = "H.263+(1998)";
	EXPECT_TRUE(o == expected);
	// The fields the comparison above would hide if the defaults were wrong in the same way.
	EXPECT_EQ(o.ClipMin, 6);
	EXPECT_EQ(o.ClipMax, 16);
	EXPECT_FALSE(o.MonitorClip);
	EXPECT_TRUE(o.resolutionChanged);
	EXPECT_EQ(o.logLevel, -1);
	EXPECT_EQ(o.RtpKeepAlivePayload, 126);
	EXPECT_EQ(o.DTMFPayload, 101);
	EXPECT_EQ(o.DTMFDuration, 160);
	EXPECT_EQ(o.JitBuffer, 4);
	EXPECT_TRUE(o.AutoUpgrade && o.AutoSendVideo && o.RtpKeepLive && o.KeepLive && o.defaultSoftphone);
	EXPECT_FALSE(o.EnableMwi);
}

TEST_F(StoreTest, ConstructionDefaults)
{
	const OptionsInfo o;
	EXPECT_EQ(o.VideoImageQualityLevel, 200);
	EXPECT_TRUE(o.ANS && o.callImmediately && o.displayIdle && o.showTimeStamp && o.defaultSoftphone);
	EXPECT_TRUE(o.AGC && o.AEC && o.KeepLive && o.RtpKeepLive && o.AutoUpgrade && o.AutoSendVideo);
	EXPECT_FALSE(o.VAD || o.CNG || o.MonitorClip || o.EnableMwi || o.DisableCABAC);
	EXPECT_TRUE(o.resolutionChanged);
	EXPECT_EQ(o.DeltaTransmitTimeMS, 0);
	EXPECT_EQ(o.ClipMin, 6);
	EXPECT_EQ(o.ClipMax, 16);
	EXPECT_EQ(o.logLevel, -1);
	EXPECT_EQ(o.VideoResolution, 1);
	EXPECT_TRUE(o.Language.empty() && o.recordFolder.empty() && o.AutoLoginSIPUri.empty());
}

TEST_F(StoreTest, NoRowOrNoTableKeepsConstructionDefaultsAndStillSetsTheFlag)
{
	// Both setups leave LoadOptions nothing to read; the file is removed after each one so the
	// next pass starts from a fresh open.
	for (const char *setup : {"delete from Options", "drop table Options"}) {
		resetRecords();
		ASSERT_TRUE(theApp().OpenDatabase());
		ASSERT_TRUE(theDatabase().Exec(setup));
		theApp().LoadOptions();
		EXPECT_TRUE(theApp().OptionsLoaded()) << setup;
		EXPECT_TRUE(theOptions() == OptionsInfo()) << setup;
		theDatabase().Close();
		QFile::remove(QString::fromStdString(databasePath()));
	}
	// And with no database at all.
	resetRecords();
	theApp().LoadOptions();
	EXPECT_TRUE(theApp().OptionsLoaded());
}

TEST_F(StoreTest, EveryOptionsColumnHasItsField)
{
	OptionsInfo o;
	for (const auto &column : DatabaseSchema::Options.columns)
		EXPECT_EQ(o.LoadColumn(column.name, "1"), std::string(column.name) != "ID") << column.name;
	EXPECT_FALSE(o.LoadColumn("NoSuchColumn", "1"));
	// A NULL value is rejected, which is how a stored NULL leaves the field unchanged.
	EXPECT_FALSE(o.LoadColumn("AGC", nullptr));
}

struct OptionsCase {
	const char *column;
	std::string stored; // SQL literal
	std::function<bool(const OptionsInfo &)> check;
	const char *what;
};

TEST_F(StoreTest, LoadRulesPerColumn)
{
	TavUtility utility;
	const std::string otherLog = utility.Base64Encode("/var/log/orvane", true);
	// Two flag rules appear here. EnableMwi, AutoUpgrade and RtpKeepLive are true only for exactly
	// 1. AGC, AEC, ANS and KeepLive are true for any value other than 0. Numbers are read like
	// atoi with saturation: leading blanks and a sign are accepted, and digits are read up to the
	// first other character. For example, '  -12x' gives -12 and '99999999999' gives 2147483647.
	const std::vector<OptionsCase> cases = {
	    {"EnableMwi", "2", [](const OptionsInfo &o) { return !o.EnableMwi; }, "exactly-1 flag: 2 is false"},
	    {"EnableMwi", "1", [](const OptionsInfo &o) { return o.EnableMwi; }, "exactly-1 flag: 1 is true"},
	    {"AutoUpgrade", "-1", [](const OptionsInfo &o) { return !o.AutoUpgrade; }, "exactly-1 flag: -1 is false"},
	    {"RtpKeepLive", "'1abc'", [](const OptionsInfo &o) { return o.RtpKeepLive; }, "digits then text read as 1"},
	    {"AGC", "2", [](const OptionsInfo &o) { return o.AGC; }, "not-0 flag: 2 is true"},
	    {"Language", "'SP_ENG'", [](const OptionsInfo &o) { return o.Language == "SP_ENG"; }, "a text replaces"},
	    {"AEC", "0", [](const OptionsInfo &o) { return !o.AEC; }, "not-0 flag: 0 is false"},
	    {"ANS", "-3", [](const OptionsInfo &o) { return o.ANS; }, "not-0 flag: -3 is true"},
	    {"KeepLive", "'yes'", [](const OptionsInfo &o) { return !o.KeepLive; }, "a flag without digits is 0"},
	    {"ClipMin", "NULL", [](const OptionsInfo &o) { return o.ClipMin == 6; }, "NULL keeps 6"},
	    {"ClipMax", "NULL", [](const OptionsInfo &o) { return o.ClipMax == 16; }, "NULL keeps 16"},
	    {"Language", "NULL", [](const OptionsInfo &o) { return o.Language == "kept"; }, "NULL keeps the field"},
	    {"AGC", "NULL", [](const OptionsInfo &o) { return !o.AGC; }, "NULL keeps a flag"},
	    {"ClipMin", "9", [](const OptionsInfo &o) { return o.ClipMin == 9; }, "a stored ClipMin"},
	    {"VideoImageQualityLevel", "'abc'", [](const OptionsInfo &o) { return o.VideoImageQualityLevel == 0; },
	     "not a number is 0"},
	    {"VideoImageQualityLevel", "'  -12x'", [](const OptionsInfo &o) { return o.VideoImageQualityLevel == -12; },
	     "white space, sign, then digits up to the first other character"},
	    {"VideoImageQualityLevel", "'+7'", [](const OptionsInfo &o) { return o.VideoImageQualityLevel == 7; },
	     "a plus sign"},
	    {"VideoImageQualityLevel", "'99999999999'",
	     [](const OptionsInfo &o) { return o.VideoImageQualityLevel == 2147483647; },
	     "an out-of-range number saturates"},
	    {"VideoImageQualityLevel", "3.9", [](const OptionsInfo &o) { return o.VideoImageQualityLevel == 3; },
	     "a real reads up to the point"},
	    {"Jitbuffer", "17", [](const OptionsInfo &o) { return o.JitBuffer == 17; }, "JitBuffer matches Jitbuffer"},
	    {"logPath", "'" + otherLog + "'",
	     [&](const OptionsInfo &o) { return o.logPath == "/var/log/orvane" && o.recordFolder == recordingsFolder(); },
	     "logPath and recordFolder are separate fields"},
	    {"recordFolder", "'L2hvbWUvcmVj+/8='",
	     [](const OptionsInfo &o) { return o.recordFolder == "/home/rec\xfb\xff"; },
	     "the standard alphabet decodes too"},
	    {"ARName", "'not*base64'",
	     [](const OptionsInfo &o) { return o.ARName == std::string("\x9e\x8b[j\xc7\xba", 6); },
	     "undecodable characters are skipped"},
	    {"ForwardTo", "'sip:o''brien@host'", [](const OptionsInfo &o) { return o.ForwardTo == "sip:o'brien@host"; },
	     "text copied unchanged"},
	};
	// Each case starts from a copy of a freshly made file (cheaper than making it again).
	ASSERT_TRUE(theApp().OpenDatabase());
	theDatabase().Close();
	// One closed, freshly made file is copied back before each case, so an update in one case
	// never leaks into the next.
	const std::string fresh = fileBytes();
	for (const OptionsCase &c : cases) {
		resetRecords();
		WriteTestFile(databasePath(), fresh);
		ASSERT_TRUE(theApp().OpenDatabase());
		ASSERT_TRUE(theDatabase().Exec(std::string("update Options set ") + c.column + " = " + c.stored));
		// Values a NULL must not overwrite.
		theOptions().Language = "kept";
		theOptions().AGC = false;
		theApp().LoadOptions();
		EXPECT_TRUE(theApp().OptionsLoaded());
		EXPECT_TRUE(c.check(theOptions())) << c.column << " = " << c.stored << ": " << c.what;
		theDatabase().Close();
	}
}
