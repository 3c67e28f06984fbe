// Floods sent straight to the SIP port of the program signed in at the rig (one program for every flood, each
// leaving it as it found it): MESSAGEs from many senders open a few chat windows at a time, the rest wait or are
// dropped, and closed windows give their memory back; SUBSCRIBEs from many strangers open one request window at a
// time, a few wait, the rest are refused and a repeat is dropped. Each ends with the program answering at once,
// registered, its contacts as before and its memory back near where the flood began.
#include "HostileProgram.h"

#include "contacts/ChatWnd.h"
#include "contacts/ContactItemData.h"
#include "contacts/ContactsTree.h"
#include "contacts/OnlineRequestWnd.h"
#include "core/TextConversions.h"
#include "support/EventWait.h"
#include "tavrel/Tavrel.h"
#include "win/TestSeams.h"

#include <gtest/gtest.h>

#include <QTimer>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>
#include <set>
#include <string>

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

class HostileFloods : public ::testing::Test {
protected:
	void SetUp() override { ASSERT_NO_FATAL_FAILURE(p.Start()); }
	void TearDown() override { p.Stop(); }

	CMainFrame &Frame() { return p.Frame(); }
	CContactsTree &Tree() { return p.Tree(); }
	std::string From(const std::string &sender) const
	{
		return "<sip:" + sender + "@127.0.0.1:" + std::to_string(p.socket.localPort()) + ">";
	}

	// The requests, as fast as the program answers them (a few under way at a time, so the socket's buffer drops
	// none). The work is done by turns of the window thread (a modal window a request opens runs its own loop),
	// each turn handed to turn, told whether every request has been answered; the flood is over when turn says
	// so then. Requests the program sends meanwhile (the NOTIFYs of subscriptions) are
	// answered, and those whose subscription ended are counted (ended).
	void Flood(const std::vector<std::string> &requests, const std::function<bool(bool answered)> &turn,
	           int *ended = nullptr)
	{
		constexpr size_t kUnderWay = 16;
		size_t sent = 0, answered = 0;
		bool over = false;
		QTimer pump;
		QObject::connect(&pump, &QTimer::timeout, [&] {
			while (sent < requests.size() && sent - answered < kUnderWay)
				EXPECT_TRUE(p.socket.send(p.port, requests[sent++]));
			while (const auto got = p.socket.receive(sent > answered ? 5ms : 0ms))
				answered += Take(*got, ended) ? 1 : 0;
			over = turn(answered == requests.size()) && answered == requests.size();
			if (over)
				pump.stop();
		});
		pump.start(0);
		EXPECT_TRUE(WaitUntil([&] { return over; }, 30000)) << answered << " of " << requests.size() << " answered";
		pump.stop();
	}

	// Every request the stack took reached the windows (or waits, or was dropped).
	static bool Settled(bool answered) { return answered && SdkEvent::LiveCount() == 0; }

	// A final answer to one of ours: true. A request of the program's: answered.
	bool Take(const std::string &datagram, int *ended)
	{
		if (datagram.rfind("SIP/2.0 ", 0) == 0)
			return SipUdpSocket::statusCode(datagram) >= 200;
		if (datagram.rfind("NOTIFY ", 0) == 0) {
			if (ended && SipUdpSocket::header(datagram, "Subscription-State").rfind("terminated", 0) == 0)
				++*ended;
			std::string answer = "SIP/2.0 200 OK\r\n";
			for (const char *name : {"Via", "From", "To", "Call-ID", "CSeq"})
				answer += std::string(name) + ": " + SipUdpSocket::header(datagram, name) + "\r\n";
			p.socket.send(p.port, answer + "Content-Length: 0\r\n\r\n");
		}
		return false;
	}

	std::string Message(const std::string &sender)
	{
		return p.Request("MESSAGE", From(sender), "flood" + std::to_string(++m_sequence),
		                 "Content-Type: text/plain\r\n", "hello from " + sender);
	}
	std::string Subscribe(const std::string &sender)
	{
		return p.Request("SUBSCRIBE", From(sender), "watch" + std::to_string(++m_sequence),
		                 "Contact: " + From(sender) +
		                     "\r\nEvent: presence\r\nAccept: application/pidf+xml\r\nExpires: 600\r\n");
	}

	// An open chat window of one of the senders; null when none is open.
	CChatWnd *AnyChatWindow()
	{
		const std::string port = ":" + std::to_string(p.socket.localPort());
		for (const std::string &sender : m_chatSenders)
			for (const std::string &address : {"sip:" + sender + "@127.0.0.1", "sip:" + sender + "@127.0.0.1" + port})
				if (CChatWnd *wnd = Frame().FindChatWnd(address))
					return wnd;
		return nullptr;
	}

	// Closes every chat window for good, as the user closes it, and those of the waiting senders in turn; then
	// the closed windows' memory is handed back (deferred deletes) before anything is measured.
	void CloseEveryChatWindow()
	{
		ASSERT_TRUE(WaitUntil(
		    [&] {
			    // Posted, as the window system closes a window.
			    if (CChatWnd *wnd = AnyChatWindow(); wnd && !m_closing.count(wnd->GetSafeHwnd())) {
				    m_closing.insert(wnd->GetSafeHwnd());
				    wnd->PostMessage(WM_CLOSE);
			    }
			    return Frame().GetChatWndCount() == 0 && Tree().WaitingMessageCount() == 0;
		    },
		    10000))
		    << Frame().GetChatWndCount() << " chat windows left";
		RunEventsFor(0);
	}

	static std::string Sender(const char *kind, int i) { return kind + std::to_string(i); }

	HostileProgram p;
	int m_sequence = 0;
	std::vector<std::string> m_chatSenders;
	std::set<HWND> m_closing;
};

TEST_F(HostileFloods, AMessageFloodOpensAFewChatWindowsAndTheirMemoryComesBack)
{
	// Twice the windows and the waiting messages together: the rest are dropped.
	constexpr int kSenders = 2 * int(CContactsTree::kIncomingChatsMax + CContactsTree::kWaitingMessagesMax);
	// One window opened and closed first: what the first one loads for good (fonts, the skin's images) is not
	// the flood's.
	m_chatSenders = {Sender("first", 0)};
	Flood({Message(m_chatSenders[0])}, Settled);
	ASSERT_NO_FATAL_FAILURE(CloseEveryChatWindow());
	p.MarkStart();
	const long before = HostileProgram::ResidentMb();

	std::vector<std::string> flood;
	for (int i = 0; i < kSenders; ++i) {
		m_chatSenders.push_back(Sender("flooder", i));
		flood.push_back(Message(m_chatSenders.back()));
	}
	size_t most = 0;
	Flood(flood, [&](bool answered) {
		most = std::max(most, Frame().GetChatWndCount());
		return Settled(answered);
	});
	EXPECT_LE(most, CContactsTree::kIncomingChatsMax);
	EXPECT_EQ(Frame().GetChatWndCount(), CContactsTree::kIncomingChatsMax);
	EXPECT_EQ(Tree().WaitingMessageCount(), CContactsTree::kWaitingMessagesMax);
	const long flooded = HostileProgram::ResidentMb();

	ASSERT_NO_FATAL_FAILURE(CloseEveryChatWindow());
	std::printf("MESSAGE flood of %d senders: at most %zu chat windows; resident %ld MB before, %ld flooded, %ld "
	            "after closing\n",
	            kSenders, most, before, flooded, HostileProgram::ResidentMb());
	p.ExpectStillWell();
}

// Chat windows the user opens and closes again leave the memory as it was: each window's memory goes back to the
// system once it is closed, not only to the allocator.
TEST_F(HostileFloods, ClosedChatWindowsGiveTheirMemoryBack)
{
	constexpr int kWindows = 150;
	std::vector<std::unique_ptr<ContactItemData>> records;
	for (int i = 0; i < kWindows; ++i) {
		m_chatSenders.push_back(Sender("chatter", i));
		records.push_back(std::make_unique<ContactItemData>());
		records.back()->strDisplayName = L"Someone";
		records.back()->strSipUri = CStringFromUtf8("sip:" + m_chatSenders.back() + "@127.0.0.1");
	}
	// One first: what the first window loads for good is not counted.
	Frame().OpenChatWnd(records[0].get());
	ASSERT_NO_FATAL_FAILURE(CloseEveryChatWindow());
	p.MarkStart();
	const long before = HostileProgram::ResidentMb();
	for (auto &record : records)
		Frame().OpenChatWnd(record.get());
	RunEventsFor(0);
	const long open = HostileProgram::ResidentMb();
	ASSERT_NO_FATAL_FAILURE(CloseEveryChatWindow());
	std::printf("%d chat windows: resident %ld MB before, %ld open, %ld after closing\n", kWindows, before, open,
	            HostileProgram::ResidentMb());
	p.ExpectStillWell();
}

TEST_F(HostileFloods, ASubscribeFloodOpensOneRequestWindowAtATimeAndRefusesTheRest)
{
	// Twice the window and the waiting requests together; a few of them ask twice.
	constexpr int kSenders = 2 * int(1 + CContactsTree::kWaitingRequestsMax);
	constexpr int kRepeats = 3;
	// The request windows the user has not answered yet; the most open at once, and how many ever opened.
	std::vector<HWND> open;
	size_t most = 0;
	int opened = 0;
	const ModalRunHook previous = SetModalRunHook([&](CWnd &window) {
		if (!dynamic_cast<COnlineRequestWnd *>(&window)) {
			window.EndDialog(IDCLOSE);
			return;
		}
		++opened;
		open.push_back(window.GetSafeHwnd());
	});
	const auto stillOpen = [&] {
		open.erase(std::remove_if(open.begin(), open.end(), [](HWND w) { return !IsWindow(w) || !IsWindowVisible(w); }),
		           open.end());
		most = std::max(most, open.size());
	};
	const long before = HostileProgram::ResidentMb();
	long peak = before;
	std::vector<std::string> flood;
	for (int i = 0; i < kSenders; ++i)
		flood.push_back(Subscribe(Sender("watcher", i)));
	// A repeat of the one the window shows and of two that wait.
	for (int i = 0; i < kRepeats; ++i)
		flood.push_back(Subscribe(Sender("watcher", i)));
	// While the first window waits for its user: one window, the queue full, the rest refused on the wire. Then
	// the user refuses each in turn, as the close box does; the waiting ones come one at a time, repeats never.
	const int beyond = kSenders - 1 - int(CContactsTree::kWaitingRequestsMax);
	int refused = 0;
	size_t waiting = 0, mostWhileFlooded = 0;
	bool closing = false;
	std::set<HWND> asked;
	Flood(
	    flood,
	    [&](bool answered) {
		    stillOpen();
		    // The request the open window asks about is still in the hands of its handler.
		    const bool settled = answered && SdkEvent::LiveCount() == (open.empty() ? 0 : 1);
		    peak = std::max(peak, HostileProgram::ResidentMb());
		    if (!closing) {
			    // Two windows at once fail the case: the user closes them at once.
			    if (most <= 1 && (!settled || refused < beyond))
				    return false;
			    closing = true;
			    waiting = Tree().WaitingRequestCount();
			    mostWhileFlooded = most;
		    }
		    if (!open.empty() && asked.insert(open.back()).second)
			    PostMessage(open.back(), WM_CLOSE, 0, 0);
		    return settled && open.empty() && Tree().WaitingRequestCount() == 0;
	    },
	    &refused);
	EXPECT_TRUE(closing) << refused << " refused of the " << beyond << " beyond the queue";
	EXPECT_EQ(mostWhileFlooded, 1u);
	EXPECT_EQ(waiting, CContactsTree::kWaitingRequestsMax);
	EXPECT_GE(refused, beyond);
	SetModalRunHook(previous);
	EXPECT_EQ(most, 1u);
	EXPECT_EQ(opened, 1 + int(CContactsTree::kWaitingRequestsMax));
	std::printf("SUBSCRIBE flood of %d senders (%d repeats): %d request windows, at most %zu at once, %d refused "
	            "on the wire; resident %ld MB before, %ld at the peak, %ld after\n",
	            kSenders, kRepeats, opened, most, refused, before, peak, HostileProgram::ResidentMb());
	p.ExpectStillWell();
}

} // namespace
