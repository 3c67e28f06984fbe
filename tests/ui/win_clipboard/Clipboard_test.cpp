// The clipboard: text in both formats, the open/close discipline, global blocks, and the viewer chain.
#include "support/EventWait.h"
#include "win/Clipboard.h"
#include "win/CodePage.h"
#include "win/GlobalMemory.h"
#include "win/Wnd.h"

#include <QClipboard>
#include <QGuiApplication>

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

// Every viewer appends "name:event;" here in the order messages arrive; tests clear it and compare
// whole strings.
std::string g_log;

// A viewer as a program writes one: keeps the next viewer, passes changes on, relinks when the chain changes,
// and leaves the chain when it is destroyed.
class CViewerWnd : public CWnd {
public:
	// With readOnDraw set, each change notice also opens the clipboard and stores the text it
	// finds in m_lastRead.
	explicit CViewerWnd(std::string name, bool readOnDraw = false) : m_name(std::move(name)), m_read(readOnDraw) {}
	// The viewer that was head before this one joined, or nullptr if the chain was empty.
	HWND m_next = nullptr;
	// Lets OnDestroy leave only a chain this window actually joined.
	bool m_joined = false;
	std::wstring m_lastRead;

	void Join()
	{
		// The new head is notified during this call, before m_next is assigned, so that first
		// notice is not forwarded (see the expected "a:draw;b:draw;").
		m_next = SetClipboardViewer(m_hWnd);
		m_joined = true;
	}

protected:
	afx_msg void OnDrawClipboard()
	{
		g_log += m_name + ":draw;";
		// If the clipboard is open elsewhere the read is skipped, but the notice is still
		// forwarded below.
		if (m_read && OpenClipboard(m_hWnd)) {
			HGLOBAL block = GetClipboardData(CF_UNICODETEXT);
			const auto *text = static_cast<const wchar_t *>(GlobalLock(block));
			// A missing format gives a null block, GlobalLock then gives null, and "(none)" is
			// stored.
			m_lastRead = text ? text : L"(none)";
			GlobalUnlock(block);
			CloseClipboard();
		}
		// Without this forward, viewers older than this one would never hear of changes.
		if (m_next)
			::SendMessage(m_next, WM_DRAWCLIPBOARD, 0, 0);
	}
	// When its own successor leaves, this viewer links past it to after; otherwise it passes the
	// notice on so the viewer just before the leaving one can relink.
	afx_msg void OnChangeCbChain(HWND removed, HWND after)
	{
		g_log += m_name + ":chain;";
		if (removed == m_next)
			m_next = after;
		else if (m_next)
			::SendMessage(m_next, WM_CHANGECBCHAIN, WPARAM(removed), LPARAM(after));
	}
	// Leaves while the handle is still valid, handing over m_next so the chain closes around this
	// window; clearing m_joined stops a second leave.
	afx_msg void OnDestroy()
	{
		if (m_joined)
			ChangeClipboardChain(m_hWnd, m_next);
		m_joined = false;
		CWnd::OnDestroy();
	}
	DECLARE_MESSAGE_MAP()

private:
	std::string m_name;
	bool m_read;
};

BEGIN_MESSAGE_MAP(CViewerWnd, CWnd)
	ON_WM_DRAWCLIPBOARD()
	ON_WM_CHANGECBCHAIN()
	ON_WM_DESTROY()
END_MESSAGE_MAP()

bool Create(CWnd &window) { return window.CreateEx(0, L"Viewer", L"", WS_POPUP, CRect(0, 0, 10, 10), nullptr, 0); }

HGLOBAL WideBlock(const std::wstring &text)
{
	HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, (text.size() + 1) * sizeof(wchar_t));
	std::memcpy(GlobalLock(block), text.c_str(), (text.size() + 1) * sizeof(wchar_t));
	GlobalUnlock(block);
	return block;
}

// Same as WideBlock with one byte per character, "987" needing 4 bytes.
HGLOBAL NarrowBlock(const std::string &text)
{
	HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, text.size() + 1);
	std::memcpy(GlobalLock(block), text.c_str(), text.size() + 1);
	GlobalUnlock(block);
	return block;
}

// Needs the clipboard to be open already; an absent format reads as "(none)".
std::wstring ReadWide()
{
	HGLOBAL block = GetClipboardData(CF_UNICODETEXT);
	const auto *text = static_cast<const wchar_t *>(GlobalLock(block));
	std::wstring result = text ? text : L"(none)";
	GlobalUnlock(block);
	return result;
}

std::string ReadNarrow()
{
	HGLOBAL block = GetClipboardData(CF_TEXT);
	const auto *text = static_cast<const char *>(GlobalLock(block));
	std::string result = text ? text : "(none)";
	GlobalUnlock(block);
	return result;
}

// Every test starts with an empty desktop clipboard and no viewer, after handling the messages the
// clearing queued.
class ClipboardTest : public testing::Test {
protected:
	void SetUp() override
	{
		g_log.clear();
		QGuiApplication::clipboard()->clear();
		PumpWaitingMessages();
		ASSERT_EQ(GetClipboardViewer(), nullptr);
	}
	void TearDown() override
	{
		if (GetOpenClipboardWindow() || OpenClipboard(nullptr))
			CloseClipboard();
		// Restores UTF-8 as the ANSI code page, since one text case switches to Windows-1252 and
		// later tests convert with it.
		SetAnsiCodePage(CP_UTF8);
	}
};

TEST_F(ClipboardTest, TextGoesOutAndComesBackInBothFormats)
{
	// codePage is the ANSI code page in force, putWide picks whether wide or narrow is written,
	// and the last two are what each format reads back.
	struct Case {
		UINT codePage;
		bool putWide;
		std::wstring wide;
		std::string narrow;
		std::wstring readWide;
		std::string readNarrow;
	};
	// Narrow text is converted through the current code page: under 1252 the byte 0xE9 reads back
	// as U+00E9, while under UTF-8 the same letter needs the two bytes 0xC3 0xA9.
	const Case cases[] = {
	    {CP_UTF8, true, L"555 0123", "", L"555 0123", "555 0123"},
	    {CP_UTF8, false, L"", "caf\xC3\xA9", L"caf\u00E9", "caf\xC3\xA9"},
	    {CP_WINDOWS_1252, false, L"", "caf\xE9", L"caf\u00E9", "caf\xE9"},
	    // A character the legacy code page has no byte for reads back as '?' in the ANSI form only.
	    {CP_WINDOWS_1252, true, L"\u4E2D 7", "", L"\u4E2D 7", "? 7"},
	};
	for (const Case &c : cases) {
		// Labels a failure with the case's expected narrow text so the failing row can be told
		// apart.
		SCOPED_TRACE(c.readNarrow);
		ASSERT_TRUE(SetAnsiCodePage(c.codePage));
		ASSERT_TRUE(OpenClipboard(nullptr));
		ASSERT_TRUE(EmptyClipboard());
		HGLOBAL block = c.putWide ? WideBlock(c.wide) : NarrowBlock(c.narrow);
		// On success the block is returned and now belongs to the clipboard, so the test does not
		// free it.
		EXPECT_EQ(SetClipboardData(c.putWide ? CF_UNICODETEXT : CF_TEXT, block), HANDLE(block));
		ASSERT_TRUE(CloseClipboard());
		// Once closed, the data is visible to other programs through the desktop clipboard as
		// text.
		EXPECT_EQ(QGuiApplication::clipboard()->text().toStdWString(), c.readWide);
		ASSERT_TRUE(OpenClipboard(nullptr));
		EXPECT_EQ(ReadWide(), c.readWide);
		EXPECT_EQ(ReadNarrow(), c.readNarrow);
		ASSERT_TRUE(CloseClipboard());
	}
}

TEST_F(ClipboardTest, ReadsWhatAnotherProgramCopied)
{
	// Text set through Qt is readable as CF_TEXT with its leading and trailing spaces kept.
	QGuiApplication::clipboard()->setText(QStringLiteral("  0171 2345 "));
	ASSERT_TRUE(OpenClipboard(nullptr));
	EXPECT_EQ(ReadNarrow(), "  0171 2345 ");
	EXPECT_TRUE(IsClipboardFormatAvailable(CF_TEXT));
	ASSERT_TRUE(CloseClipboard());

	QGuiApplication::clipboard()->clear();
	ASSERT_TRUE(OpenClipboard(nullptr));
	EXPECT_EQ(GetClipboardData(CF_TEXT), nullptr);
	EXPECT_FALSE(IsClipboardFormatAvailable(CF_UNICODETEXT));
	ASSERT_TRUE(CloseClipboard());
}

// Emptying shows on the desktop only at close: between the two calls the API reads nothing while
// Qt still sees "old".
TEST_F(ClipboardTest, EmptyingClearsTheDesktopClipboardAtClose)
{
	QGuiApplication::clipboard()->setText(QStringLiteral("old"));
	CWnd owner;
	ASSERT_TRUE(Create(owner));
	ASSERT_TRUE(OpenClipboard(owner.m_hWnd));
	EXPECT_EQ(GetOpenClipboardWindow(), owner.m_hWnd);
	ASSERT_TRUE(EmptyClipboard());
	EXPECT_EQ(GetClipboardData(CF_UNICODETEXT), nullptr);
	EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("old"));
	ASSERT_TRUE(CloseClipboard());
	EXPECT_TRUE(QGuiApplication::clipboard()->text().isEmpty());
	EXPECT_EQ(GetOpenClipboardWindow(), nullptr);
}

// Without an opening, each call fails and a block passed in is not taken over.
TEST_F(ClipboardTest, CallsOutsideAnOpeningFailAndLeaveTheBlockWithTheCaller)
{
	HGLOBAL block = WideBlock(L"123");
	EXPECT_FALSE(EmptyClipboard());
	EXPECT_EQ(SetClipboardData(CF_UNICODETEXT, block), nullptr);
	EXPECT_EQ(GetClipboardData(CF_UNICODETEXT), nullptr);
	EXPECT_FALSE(CloseClipboard());
	EXPECT_EQ(GetLastError(), ERROR_CLIPBOARD_NOT_OPEN);
	// Still the caller's: it can be read and freed.
	EXPECT_EQ(GlobalSize(block), 4 * sizeof(wchar_t));
	// A null result from GlobalFree means the block was freed.
	EXPECT_EQ(GlobalFree(block), nullptr);

	ASSERT_TRUE(OpenClipboard(nullptr));
	// A second opening is refused while the first is still open, even from the same caller.
	EXPECT_FALSE(OpenClipboard(nullptr)) << "one opening at a time";
	CWnd gone;
	ASSERT_TRUE(Create(gone));
	const HWND stale = gone.m_hWnd;
	gone.DestroyWindow();
	ASSERT_TRUE(CloseClipboard());
	// The destroyed window's handle is refused and the error says why.
	EXPECT_FALSE(OpenClipboard(stale));
	EXPECT_EQ(GetLastError(), ERROR_INVALID_WINDOW_HANDLE);
}

// The block holds "987" and no terminator, so reading must stop at the block's third byte.
TEST_F(ClipboardTest, TextIsReadNoFurtherThanItsBlock)
{
	// No terminator inside the block: the text ends with the block.
	HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, 3);
	std::memcpy(GlobalLock(block), "987", 3);
	GlobalUnlock(block);
	ASSERT_TRUE(OpenClipboard(nullptr));
	ASSERT_TRUE(EmptyClipboard());
	ASSERT_NE(SetClipboardData(CF_TEXT, block), nullptr);
	ASSERT_TRUE(CloseClipboard());
	EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("987"));
}

TEST(GlobalMemory, BlocksLockCountAndRefuseFreedHandles)
{
	// GHND asks for a moveable, zero-filled block of 4 bytes.
	HGLOBAL block = GlobalAlloc(GHND, 4);
	ASSERT_NE(block, nullptr);
	auto *bytes = static_cast<unsigned char *>(GlobalLock(block));
	ASSERT_NE(bytes, nullptr);
	EXPECT_EQ(bytes[0] | bytes[1] | bytes[2] | bytes[3], 0) << "zero-filled";
	EXPECT_EQ(GlobalLock(block), bytes) << "a block does not move";
	// Two locks give a lock count of 2: the first unlock returns TRUE with one lock left, the
	// second returns FALSE with ERROR_SUCCESS, and a third returns FALSE with ERROR_NOT_LOCKED.
	EXPECT_TRUE(GlobalUnlock(block)) << "one lock left";
	EXPECT_FALSE(GlobalUnlock(block));
	EXPECT_EQ(GetLastError(), ERROR_SUCCESS);
	EXPECT_FALSE(GlobalUnlock(block));
	EXPECT_EQ(GetLastError(), ERROR_NOT_LOCKED);
	// After the free the handle is dead: locking gives null, the size is 0, and a second free
	// fails by returning the handle.
	EXPECT_EQ(GlobalFree(block), nullptr);
	EXPECT_EQ(GlobalLock(block), nullptr);
	EXPECT_EQ(GlobalSize(block), 0u);
	EXPECT_EQ(GlobalFree(block), block);
	HGLOBAL later = GlobalAlloc(GMEM_FIXED, 4);
	EXPECT_NE(later, block) << "a freed handle never names a later block";
	GlobalFree(later);
}

TEST_F(ClipboardTest, ChangesRunDownTheChainFromTheNewestViewer)
{
	CViewerWnd first("a");
	CViewerWnd second("b");
	ASSERT_TRUE(Create(first));
	ASSERT_TRUE(Create(second));
	first.Join();
	EXPECT_EQ(first.m_next, nullptr);
	second.Join();
	EXPECT_EQ(second.m_next, first.m_hWnd);
	EXPECT_EQ(GetClipboardViewer(), second.m_hWnd);
	// A new viewer hears at once, before it knows its next viewer, so that first message goes no further.
	EXPECT_EQ(g_log, "a:draw;b:draw;");

	g_log.clear();
	QGuiApplication::clipboard()->setText(QStringLiteral("0123456"));
	// The change reaches the head b first, and b forwards it to a.
	EXPECT_TRUE(WaitUntil([] { return g_log == "b:draw;a:draw;"; }, 3000)) << g_log;

	second.DestroyWindow();
	first.DestroyWindow();
	EXPECT_EQ(GetClipboardViewer(), nullptr);
}

TEST_F(ClipboardTest, LeavingInDestroyRelinksTheChain)
{
	CViewerWnd a("a");
	CViewerWnd b("b");
	CViewerWnd c("c");
	ASSERT_TRUE(Create(a));
	ASSERT_TRUE(Create(b));
	ASSERT_TRUE(Create(c));
	a.Join();
	b.Join();
	// Each Join puts the new window at the head, in front of the older ones.
	c.Join(); // chain: c -> b -> a

	// b, in the middle: c hears of it and links to a.
	g_log.clear();
	b.DestroyWindow();
	// Only c is told: its m_next is b, the removed window, so it takes a as its successor and
	// forwards nothing.
	EXPECT_EQ(g_log, "c:chain;");
	EXPECT_EQ(c.m_next, a.m_hWnd);
	g_log.clear();
	QGuiApplication::clipboard()->setText(QStringLiteral("1"));
	EXPECT_TRUE(WaitUntil([] { return g_log == "c:draw;a:draw;"; }, 3000)) << g_log;

	// c, at the head: a becomes the head without any message.
	g_log.clear();
	// The head leaving needs no notice, because no viewer holds it as its next one; a becomes the
	// head.
	c.DestroyWindow();
	EXPECT_EQ(g_log, "");
	EXPECT_EQ(GetClipboardViewer(), a.m_hWnd);
	QGuiApplication::clipboard()->setText(QStringLiteral("2"));
	EXPECT_TRUE(WaitUntil([] { return g_log == "a:draw;"; }, 3000)) << g_log;

	a.DestroyWindow();
	EXPECT_EQ(GetClipboardViewer(), nullptr);
	g_log.clear();
	QGuiApplication::clipboard()->setText(QStringLiteral("3"));
	// With no viewers left, a change given time to arrive logs nothing.
	RunEventsFor(50);
	EXPECT_EQ(g_log, "");
}

// Two writes of the same format in one opening: the second replaces the first, and only one notice
// is sent, at close.
TEST_F(ClipboardTest, OwnReplacementIsOneChangeTheViewerCanRead)
{
	CViewerWnd viewer("v", true);
	ASSERT_TRUE(Create(viewer));
	viewer.Join();
	g_log.clear();
	ASSERT_TRUE(OpenClipboard(viewer.m_hWnd));
	ASSERT_TRUE(EmptyClipboard());
	ASSERT_NE(SetClipboardData(CF_UNICODETEXT, WideBlock(L"first")), nullptr);
	ASSERT_NE(SetClipboardData(CF_UNICODETEXT, WideBlock(L"0123456")), nullptr);
	RunEventsFor(20);
	EXPECT_EQ(g_log, "") << "nothing changes before the clipboard is closed";
	ASSERT_TRUE(CloseClipboard());
	EXPECT_TRUE(WaitUntil([] { return g_log == "v:draw;"; }, 3000)) << g_log;
	// The extra run checks that no second notice follows the first.
	RunEventsFor(20);
	EXPECT_EQ(g_log, "v:draw;");
	EXPECT_EQ(viewer.m_lastRead, L"0123456");
	viewer.DestroyWindow();
}

// This head is destroyed without leaving the chain; after the next change the chain is empty, so a
// new viewer finds no successor.
TEST_F(ClipboardTest, ADestroyedHeadThatNeverLeftIsDropped)
{
	auto *careless = new CWnd;
	ASSERT_TRUE(Create(*careless));
	// nullptr because no viewer was head before it.
	EXPECT_EQ(SetClipboardViewer(careless->m_hWnd), nullptr);
	delete careless;
	QGuiApplication::clipboard()->setText(QStringLiteral("4"));
	RunEventsFor(20);
	EXPECT_EQ(GetClipboardViewer(), nullptr);
	CViewerWnd next("n");
	ASSERT_TRUE(Create(next));
	next.Join();
	EXPECT_EQ(next.m_next, nullptr);
	next.DestroyWindow();
}

} // namespace
