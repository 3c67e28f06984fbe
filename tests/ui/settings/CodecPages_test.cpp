// The audio and video codec pages: the lists the stored slots give, the information of the name selected,
// moving names both ways, the names an empty list is given (moved, never copied), names stored twice, the slot
// limits, and the columns OK stores.
#include "SettingsFixture.h"

#include "SnapshotInk.h"

#include "core/TextConversions.h"
#include "settings/SettingPage3.h"
#include "settings/SettingPage4.h"
#include "support/WindowSnapshot.h"
#include "uikit/SkinProgressCtrl.h"

#include <algorithm>

using namespace settings_test;

namespace {

using Names = std::vector<CString>;

const Names kAllAudio = {L"G.729",    L"G.711 aLaw", L"G.711 uLaw", L"G.722.1", L"G.722", L"AMR-WB",
                         L"SPEEX-WB", L"SPEEX",      L"GSM",        L"iLBC",    L"AMR"};

void storeSlots(const std::array<std::string OptionsInfo::*, 11> &fields, const std::vector<std::string> &names)
{
	for (size_t k = 0; k < fields.size(); ++k)
		theOptions().*fields[k] = k < names.size() ? names[k] : "";
}
void storeSlots(const std::array<std::string OptionsInfo::*, 3> &fields, const std::vector<std::string> &names)
{
	for (size_t k = 0; k < fields.size(); ++k)
		theOptions().*fields[k] = k < names.size() ? names[k] : "";
}

HTREEITEM itemNamed(CSkinTreeCtrl *list, const CString &name)
{
	for (HTREEITEM item : CodecListItems(list))
		if (list->GetItemText(item) == name)
			return item;
	return nullptr;
}

} // namespace

class CodecPages : public SettingsTest {
protected:
	// Opens the window on a codec page and hands it to act, which ends the run.
	void onPage(int key, std::function<void(CSettingDlg &, CCodecPage &)> act)
	{
		CSettingDlg settings;
		onSettingsRun([&](CSettingDlg &w) {
			ASSERT_NO_FATAL_FAILURE(choosePage(w, key));
			auto *page = dynamic_cast<CCodecPage *>(w.GetPage(key));
			ASSERT_NE(page, nullptr);
			ASSERT_TRUE(page->IsCreated());
			ASSERT_NE(page->EnabledList(), nullptr);
			ASSERT_NE(page->DisabledList(), nullptr);
			act(w, *page);
		});
		EXPECT_EQ(settings.DoModal(), CSettingDlg::ClosedCode);
	}
	static void select(CSkinTreeCtrl *list, const CString &name)
	{
		const HTREEITEM item = itemNamed(list, name);
		ASSERT_NE(item, nullptr) << testing::PrintToString(std::wstring(name.GetString()));
		ASSERT_TRUE(list->SelectItem(item));
	}
	static CString selectedName(CSkinTreeCtrl *list)
	{
		const HTREEITEM item = list->GetSelectedItem();
		return item ? list->GetItemText(item) : CString(L"<none>");
	}
	static int barOf(CWnd &page, UINT id)
	{
		auto *bar = dynamic_cast<CSkinProgressCtrl *>(page.GetDlgItem(int(id)));
		if (!bar)
			return -1;
		int lower = -1, upper = -1;
		bar->GetRange(lower, upper);
		EXPECT_EQ(lower, 0) << id;
		EXPECT_EQ(upper, int(CCodecPage::InfoBarMax)) << id;
		return bar->GetPos();
	}
};

// The default row's lists, the last name loaded selected in each, an empty information area and the captions.
TEST_F(CodecPages, TheDefaultRowOpensBothPagesWithItsLists)
{
	const struct {
		int key;
		Names enabled, disabled;
		std::vector<std::pair<UINT, std::pair<const wchar_t *, int>>> captions;
		std::vector<UINT> infoTexts, bars;
	} pages[] = {
	    {kAudioKey,
	     {L"G.729", L"G.711 aLaw", L"G.711 uLaw"},
	     {L"G.722.1", L"G.722", L"AMR-WB", L"SPEEX-WB", L"SPEEX", L"GSM", L"iLBC", L"AMR"},
	     {{1045, {L"PAGE_WND", 40015}},
	      {1046, {L"PAGE_WND", 40016}},
	      {1047, {L"PAGE_WND", 40017}},
	      {1151, {L"PAGE_WND", 40018}},
	      {1154, {L"PAGE_WND", 40019}},
	      {1161, {L"PAGE_WND", 40020}},
	      {1170, {L"PAGE_WND", 40021}}},
	     {1153, 1156, 1166},
	     {CSettingPage3::IDC_PRG_QUALITY}},
	    {kVideoKey,
	     {L"H.264", L"H.263"},
	     {L"H.263+(1998)"},
	     {{1045, {L"PAGE_WND", 40015}},
	      {1046, {L"PAGE_WND", 40016}},
	      {1047, {L"PAGE_WND", 40017}},
	      {1151, {L"PAGE_WND", 40018}},
	      {1154, {L"DLG_AUDIOCODEC", 22007}},
	      {1161, {L"PAGE_WND", 40021}},
	      {1166, {L"PAGE_WND", 40022}},
	      {1170, {L"PAGE_WND", 40023}}},
	     {1153},
	     {CSettingPage4::IDC_PRG_QUALITY, CSettingPage4::IDC_PRG_CPUUSAGE}},
	};
	for (const auto &p : pages) {
		SCOPED_TRACE(p.key);
		onPage(p.key, [&](CSettingDlg &w, CCodecPage &page) {
			EXPECT_EQ(page.EnabledNames(), p.enabled);
			EXPECT_EQ(page.DisabledNames(), p.disabled);
			EXPECT_EQ(selectedName(page.EnabledList()), p.enabled.back());
			EXPECT_EQ(selectedName(page.DisabledList()), p.disabled.back());
			for (UINT id : p.infoTexts)
				EXPECT_EQ(textOf(page, id), CString()) << id;
			for (UINT id : p.bars)
				EXPECT_EQ(barOf(page, id), 0) << id;
			for (const auto &[control, text] : p.captions) {
				EXPECT_EQ(textOf(page, control), Text(text.first, text.second)) << control;
				EXPECT_FALSE(textOf(page, control).IsEmpty()) << control;
			}
			click(w, CSettingDlg::IDC_BTN_CANCEL);
		});
	}
}

// Selecting a name in either list shows what the page knows of it (names compared without regard to case); a
// name it does not know leaves the area as it was.
TEST_F(CodecPages, TheSelectedNameShowsItsInformation)
{
	storeSlots(OptionsInfo::EnableAudioCodecs, {"g.729", "SPEEX-WB", "OPUS"});
	storeSlots(OptionsInfo::DisableAudioCodecs, {"amr-wb", "G.711 uLaw"});
	storeSlots(OptionsInfo::EnableVideoCodecs, {"h.263+(1998)", "VP8"});
	storeSlots(OptionsInfo::DisableVideoCodecs, {"H.264", "H.263"});
	const struct {
		int key;
		bool enabledList;
		const wchar_t *name;
		const wchar_t *description, *bitrates, *sampleRate; // null: a line the page does not use
		int quality, cpu;
	} cases[] = {
	    {kAudioKey, true, L"g.729", L"G.279 codec", L"24000 - 24000", L"8000", 7, -1},
	    {kAudioKey, true, L"SPEEX-WB", L"SPEEX Wideband codec", L"20800 - 58400", L"16000", 9, -1},
	    {kAudioKey, false, L"amr-wb", L"AMR Wideband codec", L"66000 - 238500", L"16000", 10, -1},
	    // Unknown: what the name before it showed.
	    {kAudioKey, true, L"OPUS", L"AMR Wideband codec", L"66000 - 238500", L"16000", 10, -1},
	    {kAudioKey, false, L"G.711 uLaw", L"G.711 uLaw codec", L"80000 - 80000", L"8000", 8, -1},
	    {kVideoKey, true, L"h.263+(1998)", L"H.263+(1998) codec", nullptr, nullptr, 7, 5},
	    {kVideoKey, false, L"H.264", L"H.264 codec", nullptr, nullptr, 10, 7},
	    {kVideoKey, true, L"VP8", L"H.264 codec", nullptr, nullptr, 10, 7},
	};
	for (const int key : {kAudioKey, kVideoKey}) {
		onPage(key, [&](CSettingDlg &w, CCodecPage &page) {
			for (const auto &c : cases) {
				if (c.key != key)
					continue;
				SCOPED_TRACE(testing::PrintToString(std::wstring(c.name)));
				select(c.enabledList ? page.EnabledList() : page.DisabledList(), c.name);
				EXPECT_EQ(textOf(page, 1153), CString(c.description));
				if (c.bitrates) {
					EXPECT_EQ(textOf(page, 1156), CString(c.bitrates));
					EXPECT_EQ(textOf(page, 1166), CString(c.sampleRate));
				} else {
					// The video page's low-end label stays its caption.
					EXPECT_EQ(textOf(page, 1166), Text(L"PAGE_WND", 40022));
				}
				EXPECT_EQ(barOf(page, CSettingPage3::IDC_PRG_QUALITY), c.quality);
				if (c.cpu >= 0) {
					EXPECT_EQ(barOf(page, CSettingPage4::IDC_PRG_CPUUSAGE), c.cpu);
				}
			}
			click(w, CSettingDlg::IDC_BTN_CANCEL);
		});
	}
}

// ">>" and "<<" move the selected name to the end of the other list, unselected; with nothing selected they do
// nothing. OK stores both lists in their order, and that order is what the next opening shows.
TEST_F(CodecPages, MovingNamesBothWaysAndOkStoresTheListsInOrder)
{
	const Row before = OptionsRow();
	onPage(kAudioKey, [&](CSettingDlg &w, CCodecPage &page) {
		select(page.DisabledList(), L"GSM");
		click(page, CSettingPage3::IDC_BTN_RIGHT);
		select(page.EnabledList(), L"G.711 aLaw");
		click(page, CSettingPage3::IDC_BTN_LEFT);
		EXPECT_EQ(page.EnabledNames(), (Names{L"G.729", L"G.711 uLaw", L"GSM"}));
		EXPECT_EQ(page.DisabledNames(),
		          (Names{L"G.722.1", L"G.722", L"AMR-WB", L"SPEEX-WB", L"SPEEX", L"iLBC", L"AMR", L"G.711 aLaw"}));
		EXPECT_NE(selectedName(page.EnabledList()), L"GSM");
		EXPECT_NE(selectedName(page.DisabledList()), L"G.711 aLaw");
		EXPECT_EQ(OptionsRow(), before);
		click(w, CSettingDlg::IDC_BTN_OK);
	});
	EXPECT_EQ(ChangedColumns(before, OptionsRow()), ReadGolden("ok_audio_codecs_moved.txt"));
	EXPECT_EQ(theOptions().EnableAudioCodec3, "GSM");
	EXPECT_EQ(theOptions().DisableAudioCodec8, "G.711 aLaw");
	EXPECT_EQ(theOptions().EnableAudioCodec4, "");

	// Nothing selected: both buttons leave the lists alone.
	onPage(kVideoKey, [&](CSettingDlg &w, CCodecPage &page) {
		select(page.DisabledList(), L"H.263+(1998)");
		click(page, CSettingPage4::IDC_BTN_RIGHT);
		ASSERT_EQ(page.DisabledList()->GetSelectedItem(), nullptr);
		click(page, CSettingPage4::IDC_BTN_RIGHT);
		EXPECT_EQ(page.EnabledNames(), (Names{L"H.264", L"H.263", L"H.263+(1998)"}));
		EXPECT_TRUE(page.DisabledNames().empty());
		select(page.EnabledList(), L"H.264");
		click(page, CSettingPage4::IDC_BTN_LEFT);
		ASSERT_TRUE(page.EnabledList()->SelectItem(nullptr));
		ASSERT_EQ(page.EnabledList()->GetSelectedItem(), nullptr);
		click(page, CSettingPage4::IDC_BTN_LEFT);
		EXPECT_EQ(page.EnabledNames(), (Names{L"H.263", L"H.263+(1998)"}));
		EXPECT_EQ(page.DisabledNames(), (Names{L"H.264"}));
		click(w, CSettingDlg::IDC_BTN_OK);
	});
	const Row row = OptionsRow();
	EXPECT_EQ(row.at("EnableVideoCodec1"), "H.263");
	EXPECT_EQ(row.at("EnableVideoCodec2"), "H.263+(1998)");
	EXPECT_EQ(row.at("EnableVideoCodec3"), "");
	EXPECT_EQ(row.at("DisableVideoCodec1"), "H.264");
	EXPECT_EQ(row.at("DisableVideoCodec2"), "");
	theApp().LoadOptions();
	onPage(kAudioKey, [&](CSettingDlg &w, CCodecPage &page) {
		EXPECT_EQ(page.EnabledNames(), (Names{L"G.729", L"G.711 uLaw", L"GSM"}));
		click(w, CSettingDlg::IDC_BTN_CANCEL);
	});
}

// Every audio name disabled stores eleven empty enabled slots; the next opening gives the enabled list G.729,
// AMR-WB and AMR, taken out of the disabled list, so OK then stores each name once.
TEST_F(CodecPages, AnEmptyAudioListIsRefilledByMovingNotCopying)
{
	onPage(kAudioKey, [&](CSettingDlg &w, CCodecPage &page) {
		while (page.EnabledList()->GetRootItem()) {
			ASSERT_TRUE(page.EnabledList()->SelectItem(page.EnabledList()->GetRootItem()));
			click(page, CSettingPage3::IDC_BTN_LEFT);
		}
		EXPECT_EQ(page.DisabledNames().size(), kAllAudio.size());
		click(w, CSettingDlg::IDC_BTN_OK);
	});
	Row row = OptionsRow();
	for (int k = 1; k <= 11; ++k)
		EXPECT_EQ(row.at("EnableAudioCodec" + std::to_string(k)), "") << k;
	EXPECT_EQ(row.at("DisableAudioCodec9"), "G.729");
	EXPECT_EQ(row.at("DisableAudioCodec11"), "G.711 uLaw");

	theApp().LoadOptions();
	onPage(kAudioKey, [&](CSettingDlg &w, CCodecPage &page) {
		EXPECT_EQ(page.EnabledNames(), (Names{L"G.729", L"AMR-WB", L"AMR"}));
		EXPECT_EQ(selectedName(page.EnabledList()), L"AMR");
		EXPECT_EQ(page.DisabledNames(),
		          (Names{L"G.722.1", L"G.722", L"SPEEX-WB", L"SPEEX", L"GSM", L"iLBC", L"G.711 aLaw", L"G.711 uLaw"}));
		EXPECT_EQ(textOf(page, 1153), CString());
		click(w, CSettingDlg::IDC_BTN_OK);
	});
	row = OptionsRow();
	std::vector<std::string> stored;
	for (const char *side : {"EnableAudioCodec", "DisableAudioCodec"})
		for (int k = 1; k <= 11; ++k)
			if (const std::string name = row.at(side + std::to_string(k)); !name.empty())
				stored.push_back(name);
	std::sort(stored.begin(), stored.end());
	std::vector<std::string> all;
	for (const CString &name : kAllAudio)
		all.push_back(WideToAnsi(name));
	std::sort(all.begin(), all.end());
	EXPECT_EQ(stored, all);
}

// The video page fills its disabled list only when both lists are empty; an empty enabled list alone is kept.
TEST_F(CodecPages, TheVideoListsAreFilledOnlyWhenBothAreEmpty)
{
	const struct {
		std::vector<std::string> enabled, disabled;
		Names shownEnabled, shownDisabled;
	} cases[] = {
	    {{}, {}, {}, {L"H.263", L"H.263+(1998)", L"H.264"}},
	    {{}, {"H.264"}, {}, {L"H.264"}},
	    {{"H.263"}, {}, {L"H.263"}, {}},
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(testing::PrintToString(c.enabled) + " / " + testing::PrintToString(c.disabled));
		storeSlots(OptionsInfo::EnableVideoCodecs, c.enabled);
		storeSlots(OptionsInfo::DisableVideoCodecs, c.disabled);
		onPage(kVideoKey, [&](CSettingDlg &w, CCodecPage &page) {
			EXPECT_EQ(page.EnabledNames(), c.shownEnabled);
			EXPECT_EQ(page.DisabledNames(), c.shownDisabled);
			if (!c.shownDisabled.empty()) {
				EXPECT_EQ(selectedName(page.DisabledList()), c.shownDisabled.back());
			}
			click(w, CSettingDlg::IDC_BTN_CANCEL);
		});
	}
}

// A name stored twice, in one list or in both (in any case), is listed once, where it was first found; empty
// slots leave no gap.
TEST_F(CodecPages, ANameStoredTwiceIsListedOnce)
{
	storeSlots(OptionsInfo::EnableAudioCodecs, {"", "G.729", "g.729", "", "GSM", "AMR"});
	storeSlots(OptionsInfo::DisableAudioCodecs, {"gsm", "iLBC", "ILBC", "AMR", "", "SPEEX"});
	onPage(kAudioKey, [&](CSettingDlg &w, CCodecPage &page) {
		EXPECT_EQ(page.EnabledNames(), (Names{L"G.729", L"GSM", L"AMR"}));
		EXPECT_EQ(page.DisabledNames(), (Names{L"iLBC", L"SPEEX"}));
		click(w, CSettingDlg::IDC_BTN_OK);
	});
	const Row row = OptionsRow();
	EXPECT_EQ(row.at("EnableAudioCodec3"), "AMR");
	EXPECT_EQ(row.at("EnableAudioCodec4"), "");
	EXPECT_EQ(row.at("DisableAudioCodec2"), "SPEEX");
	EXPECT_EQ(row.at("DisableAudioCodec3"), "");
}

// A list stores at most its slots (11 audio, 3 video). A move into a list whose slots are all taken is refused,
// so no name is left out of both; a list that holds more anyway stores its first names.
TEST_F(CodecPages, AListStoresAtMostItsSlots)
{
	const struct {
		int key;
		std::vector<std::string> enabled, disabled;
		const wchar_t *refused;
		size_t slotCount;
		const char *column, *disabledColumn;
	} cases[] = {
	    {kAudioKey,
	     {"G.729", "G.711 aLaw", "G.711 uLaw", "G.722.1", "G.722", "AMR-WB", "SPEEX-WB", "SPEEX", "GSM", "iLBC", "AMR"},
	     {"OPUS", "EVS"},
	     L"OPUS",
	     11,
	     "EnableAudioCodec",
	     "DisableAudioCodec"},
	    {kVideoKey, {"H.264", "H.263", "H.263+(1998)"}, {"VP8"}, L"VP8", 3, "EnableVideoCodec", "DisableVideoCodec"},
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.column);
		if (c.key == kAudioKey) {
			storeSlots(OptionsInfo::EnableAudioCodecs, c.enabled);
			storeSlots(OptionsInfo::DisableAudioCodecs, c.disabled);
		} else {
			storeSlots(OptionsInfo::EnableVideoCodecs, c.enabled);
			storeSlots(OptionsInfo::DisableVideoCodecs, c.disabled);
		}
		onPage(c.key, [&](CSettingDlg &w, CCodecPage &page) {
			select(page.DisabledList(), c.refused);
			click(page, CSettingPage3::IDC_BTN_RIGHT);
			EXPECT_EQ(page.EnabledNames().size(), c.slotCount);
			EXPECT_NE(itemNamed(page.DisabledList(), c.refused), nullptr);
			// Past the guard (as a list could be filled before it existed): the first names are stored.
			page.EnabledList()->InsertItem(L"Extra", TVI_ROOT, TVI_LAST);
			EXPECT_EQ(page.EnabledNames().size(), c.slotCount + 1);
			click(w, CSettingDlg::IDC_BTN_OK);
		});
		const Row row = OptionsRow();
		for (size_t k = 0; k < c.slotCount; ++k)
			EXPECT_EQ(row.at(c.column + std::to_string(k + 1)), c.enabled[k]) << k;
		EXPECT_FALSE(row.count(c.column + std::to_string(c.slotCount + 1)));
		EXPECT_EQ(row.at(std::string(c.disabledColumn) + "1"), WideToAnsi(c.refused));
	}
}

// Both codec pages with a name chosen (one not selected at opening, so its information shows), in English and
// Simplified Chinese, saved to the build folder's snapshots/ for review: the lists, the buttons and the information
// area are drawn.
TEST_F(CodecPages, Snapshots)
{
	const struct {
		int key;
		const char *name;
		const wchar_t *selected;
		std::vector<UINT> drawn;
	} pages[] = {
	    {kAudioKey,
	     "settings_audio_codecs",
	     L"G.729",
	     {1045, 1046, 1047, 1151, 1153, 1154, 1156, 1161, 1166, 1170, CSettingPage3::IDC_BTN_RIGHT,
	      CSettingPage3::IDC_BTN_LEFT, CSettingPage3::IDC_PRG_QUALITY, CSettingPage3::IDC_TREECTRL_ENABLEAUDIOCODECS,
	      CSettingPage3::IDC_TREECTRL_DISABLEAUDIOCODECS}},
	    {kVideoKey,
	     "settings_video_codecs",
	     L"H.264",
	     {1045, 1046, 1047, 1151, 1153, 1154, 1161, 1166, 1170, CSettingPage4::IDC_BTN_RIGHT,
	      CSettingPage4::IDC_BTN_LEFT, CSettingPage4::IDC_PRG_QUALITY, CSettingPage4::IDC_PRG_CPUUSAGE,
	      CSettingPage4::IDC_TREECTRL_ENABLEVIDEOCODECS, CSettingPage4::IDC_TREECTRL_DISABLEVIDEOCODECS}},
	};
	for (const auto &[language, suffix] : {std::pair{L"SP_ENG", "_en"}, std::pair{L"SP_CHS", "_zh"}}) {
		ASSERT_NO_FATAL_FAILURE(m_program.LoadLanguageFile(language));
		for (const auto &p : pages) {
			SCOPED_TRACE(std::string(p.name) + suffix);
			onPage(p.key, [&](CSettingDlg &w, CCodecPage &page) {
				select(page.EnabledList(), p.selected);
				const std::string path = SnapshotPath(ORVANE_BINARY_DIR, std::string(p.name) + suffix);
				ASSERT_TRUE(SaveWindowPng(w.m_hWnd, path)) << path;
				const QImage image = RenderWindowImage(w.m_hWnd);
				for (UINT id : p.drawn)
					EXPECT_GT(inkIn(image, rectIn(w, page.GetDlgItem(int(id)))), 10) << "page control " << id;
				click(w, CSettingDlg::IDC_BTN_CANCEL);
			});
		}
	}
}
