/*
 * Keeps a registry of live events so that Tavrel_delCallbackParameters deletes only a pointer that
 * Create made and that is not yet freed; a null, unknown or already freed pointer returns without
 * a delete. Every text getter copies through TavrelText::Copy, so each copy is cut at a UTF-8
 * boundary and terminated.
 */
#include "tavrel/Tavrel.h"
#include "tavrel/private/TextCopy.h"

#include <algorithm>
#include <cstring>
#include <mutex>
#include <unordered_set>

namespace {

// Every event not yet freed: a second free of the same pointer is then harmless.
std::mutex &liveMutex()
{
	static std::mutex m;
	return m;
}

std::unordered_set<const SdkEvent *> &liveEvents()
{
	// Allocated and never destroyed, so a free during static destruction still finds the set.
	static auto *set = new std::unordered_set<const SdkEvent *>;
	return *set;
}

} // namespace

int TavrelText::Copy(const std::string &text, char *buffer, int size)
{
	if (!buffer || size <= 0)
		return 0;
	// Bytes past size - 1 are dropped, then n backs off UTF-8 continuation bytes. For "aé" (a,
	// 0xC3, 0xA9) and size 3: n = 2, text[2] is a continuation, so n = 1 and only "a" is copied.
	size_t n = std::min(text.size(), size_t(size) - 1);
	if (n < text.size())
		while (n > 0 && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80)
			--n;
	std::memcpy(buffer, text.data(), n);
	buffer[n] = '\0';
	return int(n);
}

int TavrelText::CopyName(const std::string &name, char *buffer, int size)
{
	if (!buffer || size <= 0)
		return -1;
	// The copied length is dropped; success is 0 whenever a buffer exists.
	Copy(name, buffer, size);
	return 0;
}

SdkEvent *SdkEvent::Create(const TavrelEventFields &fields)
{
	auto *event = new SdkEvent(fields);
	std::lock_guard lock(liveMutex());
	liveEvents().insert(event);
	return event;
}

int SdkEvent::LiveCount()
{
	std::lock_guard lock(liveMutex());
	return int(liveEvents().size());
}

void Tavrel_delCallbackParameters(SdkEvent *event)
{
	if (!event)
		return;
	{
		std::lock_guard lock(liveMutex());
		// Erasing under the lock decides the one free that deletes; the delete runs after the lock
		// is released.
		if (liveEvents().erase(event) == 0)
			return;
	}
	delete event;
}

int SdkEvent::GetType() const { return m_fields.type; }
int SdkEvent::GetSessionId() const { return m_fields.sessionId; }
int SdkEvent::GetDisplayName(char *buffer, int size) const
{
	return TavrelText::Copy(m_fields.displayName, buffer, size);
}
int SdkEvent::GetRemoteUri(char *buffer, int size) const { return TavrelText::Copy(m_fields.remoteUri, buffer, size); }
bool SdkEvent::IsEarlyMedia() const { return m_fields.earlyMedia; }
int SdkEvent::GetStatusCode() const { return m_fields.statusCode; }
int SdkEvent::GetStatusText(char *buffer, int size) const
{
	return TavrelText::Copy(m_fields.statusText, buffer, size);
}
int SdkEvent::GetReferId() const { return m_fields.referId; }
int SdkEvent::GetReferTo(char *buffer, int size) const { return TavrelText::Copy(m_fields.referTo, buffer, size); }

// *size is the buffer's size on entry and the bytes copied on return; a null size copies nothing
// and gives 0.
int SdkEvent::GetMessageBody(char *buffer, int *size) const
{
	if (!size)
		return 0;
	const int n = TavrelText::Copy(m_fields.messageBody, buffer, *size);
	*size = n;
	return n;
}

int SdkEvent::GetSignalingMessage(char *buffer, int size) const
{
	return TavrelText::Copy(m_fields.signalingMessage, buffer, size);
}

bool SdkEvent::HasVideo() const { return m_fields.video; }
int SdkEvent::GetSubscribeText(char *buffer, int size) const
{
	return TavrelText::Copy(m_fields.subscribeText, buffer, size);
}
int SdkEvent::GetWaitingMessageCount() const { return m_fields.waitingMessageCount; }
int SdkEvent::GetSubscribeId() const { return m_fields.subscribeId; }
