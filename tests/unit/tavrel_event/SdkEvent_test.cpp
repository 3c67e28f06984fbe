/*
 * Checks the contract of SdkEvent objects: text getters copy a field into the caller's buffer
 * without writing past it, always add a terminator and never cut a UTF-8 character in half; scalar
 * getters return the fields they were made from; Tavrel_delCallbackParameters frees each event
 * once, as LiveCount shows; the event name table matches the enum. textCases pairs each text field
 * with its getter, so one loop covers them all. Guarded surrounds each buffer with marker bytes
 * that reveal stray writes. EventGuard frees each event when its scope ends.
 */
#include "support/EventNames.h"
#include "tavrel/Tavrel.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <set>
#include <string>
#include <vector>

namespace {

using TextAccessor = std::function<int(const SdkEvent &, char *, int)>;

// Pairs a pointer to one text field with the getter that reads it, so a test can set that field
// alone and read it back.
struct TextCase {
	const char *name;
	std::string TavrelEventFields::*field;
	TextAccessor read;
};

// Built once, on the first call, and shared by both loops that use it.
const std::vector<TextCase> &textCases()
{
	static const std::vector<TextCase> cases = {
	    {"DisplayName", &TavrelEventFields::displayName,
	     [](const SdkEvent &e, char *b, int n) { return e.GetDisplayName(b, n); }},
	    {"RemoteUri", &TavrelEventFields::remoteUri,
	     [](const SdkEvent &e, char *b, int n) { return e.GetRemoteUri(b, n); }},
	    {"StatusText", &TavrelEventFields::statusText,
	     [](const SdkEvent &e, char *b, int n) { return e.GetStatusText(b, n); }},
	    {"ReferTo", &TavrelEventFields::referTo, [](const SdkEvent &e, char *b, int n) { return e.GetReferTo(b, n); }},
	    {"SignalingMessage", &TavrelEventFields::signalingMessage,
	     [](const SdkEvent &e, char *b, int n) { return e.GetSignalingMessage(b, n); }},
	    {"SubscribeText", &TavrelEventFields::subscribeText,
	     [](const SdkEvent &e, char *b, int n) { return e.GetSubscribeText(b, n); }},
	    {"MessageBody", &TavrelEventFields::messageBody,
	     [](const SdkEvent &e, char *b, int n) {
		     // GetMessageBody takes the size by pointer and writes the copied length back, so this
		     // adapter fits it to the shared signature and checks that the written length matches
		     // the return value.
		     int size = n;
		     const int r = e.GetMessageBody(b, &size);
		     EXPECT_EQ(size, r);
		     return r;
	     }},
	};
	return cases;
}

// A buffer with guard bytes on both sides, filled with a marker so writes beyond size show.
struct Guarded {
	// Adds 16 guard bytes on each side; for size 4 that is 36 bytes, the data at offsets 16–19 and
	// the guards at 0–15 and 20–35.
	explicit Guarded(int size) : bytes(size_t(size) + 32, '#') {}
	char *data() { return bytes.data() + 16; }
	bool guardsIntact(int size) const
	{
		// Checks both guard regions in one pass.
		for (size_t i = 0; i < 16; ++i)
			if (bytes[i] != '#' || bytes[16 + size_t(size) + i] != '#')
				return false;
		return true;
	}
	std::vector<char> bytes;
};

// Frees the event even when an ASSERT leaves the test early.
struct EventGuard {
	explicit EventGuard(SdkEvent *e) : event(e) {}
	~EventGuard() { Tavrel_delCallbackParameters(event); }
	SdkEvent *event;
};

TEST(SdkEvent, TextAccessorsNeverOverrunAndAlwaysTerminate)
{
	// ASCII mixed with two-byte (ü, ß) and three-byte (你, 好) sequences, so small sizes end inside
	// a character; with size 4 at most 3 bytes fit, and "Gr" plus the lead byte of ü must shrink
	// to "Gr" (n = 2).
	const std::string text = "Grüße 你好 sip:bob@127.0.0.1";
	for (const TextCase &c : textCases()) {
		TavrelEventFields fields;
		fields.*c.field = text;
		EventGuard g(SdkEvent::Create(fields));
		// text.size() leaves one byte too few for the terminator; text.size() + 1 is the first
		// size that holds all of it.
		for (int size : {1, 2, 4, 5, 6, 7, 8, 9, 10, 12, int(text.size()), int(text.size()) + 1, 512}) {
			SCOPED_TRACE(std::string(c.name) + " size " + std::to_string(size));
			Guarded buffer(size);
			const int n = c.read(*g.event, buffer.data(), size);
			EXPECT_TRUE(buffer.guardsIntact(size));
			ASSERT_GE(n, 0);
			// n stays below size because one byte is kept for the terminator.
			ASSERT_LT(n, size);
			EXPECT_EQ(buffer.data()[n], '\0');
			const std::string got(buffer.data(), size_t(n));
			EXPECT_EQ(got, text.substr(0, got.size()));
			// The whole text is required only when the buffer has room for it and its terminator.
			if (size > int(text.size())) {
				EXPECT_EQ(got, text);
			}
			// A cut never leaves half a UTF-8 sequence behind.
			if (!got.empty() && got.size() < text.size()) {
				// The byte just past the cut must not be a continuation byte (10xxxxxx), or the
				// copy would end in the middle of a character.
				EXPECT_NE(static_cast<unsigned char>(text[got.size()]) & 0xC0, 0x80);
			}
		}
	}
}

TEST(SdkEvent, TextAccessorsIgnoreNullOrEmptyBuffers)
{
	for (const TextCase &c : textCases()) {
		SCOPED_TRACE(c.name);
		TavrelEventFields fields;
		fields.*c.field = "something";
		EventGuard g(SdkEvent::Create(fields));
		char one = 'x';
		// A null buffer, a size of zero and a negative size each return 0 and leave the byte
		// untouched.
		EXPECT_EQ(c.read(*g.event, nullptr, 512), 0);
		EXPECT_EQ(c.read(*g.event, &one, 0), 0);
		EXPECT_EQ(one, 'x');
		EXPECT_EQ(c.read(*g.event, &one, -5), 0);
		EXPECT_EQ(one, 'x');
	}
}

TEST(SdkEvent, MessageBodyReportsItsLength)
{
	TavrelEventFields fields;
	fields.messageBody = "Grüße 你好";
	EventGuard g(SdkEvent::Create(fields));
	std::vector<char> buffer(TAVREL_LONG_TEXT_SIZE, '\0');
	int size = TAVREL_LONG_TEXT_SIZE;
	g.event->GetMessageBody(buffer.data(), &size);
	// The size counts bytes, not characters: this body is 14 bytes long but only 9 characters.
	EXPECT_EQ(size, int(fields.messageBody.size()));
	EXPECT_STREQ(buffer.data(), "Grüße 你好");
	// A null size pointer yields 0.
	EXPECT_EQ(g.event->GetMessageBody(buffer.data(), nullptr), 0);

	// A body longer than the buffer is cut to fit.
	TavrelEventFields big;
	big.messageBody = std::string(size_t(TAVREL_LONG_TEXT_SIZE) + 100, 'a');
	EventGuard h(SdkEvent::Create(big));
	Guarded guarded(TAVREL_LONG_TEXT_SIZE);
	size = TAVREL_LONG_TEXT_SIZE;
	h.event->GetMessageBody(guarded.data(), &size);
	// The body is all ASCII, so the cut stops at exactly one byte short of the buffer and the last
	// byte holds the terminator.
	EXPECT_EQ(size, TAVREL_LONG_TEXT_SIZE - 1);
	EXPECT_TRUE(guarded.guardsIntact(TAVREL_LONG_TEXT_SIZE));
	EXPECT_EQ(guarded.data()[size], '\0');
}

TEST(SdkEvent, ScalarAccessorsGiveTheFields)
{
	TavrelEventFields f;
	// Every field gets a value that differs from its default, so a getter reading the wrong field
	// or a default would fail.
	f.type = TAVREL_PRESENCE_SUBSCRIBE;
	f.sessionId = 17;
	f.earlyMedia = true;
	f.statusCode = 486;
	f.referId = 5;
	f.video = true;
	f.waitingMessageCount = 3;
	f.subscribeId = 9;
	EventGuard g(SdkEvent::Create(f));
	EXPECT_EQ(TavrelEventType(g.event->GetType()), TAVREL_PRESENCE_SUBSCRIBE);
	EXPECT_EQ(g.event->GetSessionId(), 17);
	EXPECT_TRUE(g.event->IsEarlyMedia());
	EXPECT_EQ(g.event->GetStatusCode(), 486);
	EXPECT_EQ(g.event->GetReferId(), 5);
	EXPECT_TRUE(g.event->HasVideo());
	EXPECT_EQ(g.event->GetWaitingMessageCount(), 3);
	EXPECT_EQ(g.event->GetSubscribeId(), 9);
}

TEST(SdkEvent, FreedExactlyOnce)
{
	// Counts are taken relative to this starting value, since other tests may still hold live
	// events.
	const int before = SdkEvent::LiveCount();
	SdkEvent *a = SdkEvent::Create({});
	SdkEvent *b = SdkEvent::Create({});
	EXPECT_EQ(SdkEvent::LiveCount(), before + 2);
	Tavrel_delCallbackParameters(a);
	EXPECT_EQ(SdkEvent::LiveCount(), before + 1);
	// A second free of the same event and a null event are ignored (ASan would report a double free).
	Tavrel_delCallbackParameters(a);
	Tavrel_delCallbackParameters(nullptr);
	EXPECT_EQ(SdkEvent::LiveCount(), before + 1);
	Tavrel_delCallbackParameters(b);
	EXPECT_EQ(SdkEvent::LiveCount(), before);
}

// The name table comes from the same list as the enum: every type has its own enumerator's name, and a number
// that is no event type has none.
TEST(SdkEventNames, EachTypeByItsEnumeratorName)
{
	struct Case {
		int type;
		const char *name;
	};
	// The X-macro expands the same type list that defines the enum into {value, "NAME"} pairs.
	static constexpr Case cases[] = {
#define NAME_CASE(name, value) {value, #name},
	    TAVREL_EVENT_TYPES(NAME_CASE)
#undef NAME_CASE
	};
	std::set<std::string> names;
	for (const Case &c : cases) {
		ASSERT_NE(TavrelEventName(c.type), nullptr) << c.type;
		EXPECT_STREQ(TavrelEventName(c.type), c.name);
		names.insert(c.name);
	}
	// The set only matches the case count if every name is distinct.
	EXPECT_EQ(names.size(), std::size(cases)) << "no two types share a name";
	EXPECT_STREQ(TavrelEventName(TAVREL_INVITE_TRYING), "TAVREL_INVITE_TRYING");
	EXPECT_STREQ(TavrelEventName(TAVREL_PRESENCE_OFFLINE), "TAVREL_PRESENCE_OFFLINE");
	for (int none : {0, -1, 9, 10, 11, 16, 36, 1000})
		EXPECT_EQ(TavrelEventName(none), nullptr) << none;
	// Compiles only if TavrelEventName can run at compile time.
	static_assert(TavrelEventName(TAVREL_INVITE_CLOSED) != nullptr, "usable in constant expressions");
}

TEST(SdkEventNames, PrintedByNameInTestMessages)
{
	EXPECT_EQ(testing::PrintToString(TAVREL_INVITE_TRYING), "TAVREL_INVITE_TRYING");
	// A value with no enumerator is printed as its number.
	EXPECT_EQ(testing::PrintToString(TavrelEventType(9)), "event type 9");
}

} // namespace
