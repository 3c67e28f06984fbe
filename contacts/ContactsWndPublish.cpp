// Publishing the user's own status to the watchers stored in the Contacts table.
#include "contacts/ContactsWnd.h"

#include "contacts/ContactsHost.h"
#include "core/DecimalText.h"
#include "core/ProgramObjects.h"
#include "core/TavSQL.h"

#include "tavrel/Tavrel.h"

#include <strings.h>

namespace {

constexpr const char *kWatchersQuery = "select SipUri, acceptedsubscribed, subscribeid from Contacts";
// A row callback's answer that ends the query: the one status the stack keeps reaches every watcher at once.
constexpr int kStopRows = 1;

struct PublishTarget {
	TAVREL_HANDLE sdk;
	const std::string *status; // null: offline
};

// The subscribe id of a watcher row; 0 for a row that is none (not accepted, or no subscription known).
int WatcherSubscribeId(int columns, char **values, char **names)
{
	int accepted = 0, subscribeId = 0;
	for (int i = 0; i < columns; ++i) {
		if (!names[i])
			continue;
		if (strcasecmp(names[i], "acceptedsubscribed") == 0)
			accepted = DecimalValue(values[i]);
		else if (strcasecmp(names[i], "subscribeid") == 0)
			subscribeId = DecimalValue(values[i]);
	}
	return accepted != 0 ? subscribeId : 0;
}

void Publish(TAVREL_HANDLE sdk, const std::string *status, TavSQL::RowCallback callback)
{
	if (!sdk)
		return;
	PublishTarget target{sdk, status};
	std::string error;
	theDatabase().Exec(kWatchersQuery, callback, &target, error);
}

} // namespace

void CContactsWnd::PublishStatus(const std::string &status)
{
	m_tree.SetOwnStatus(status);
	ContactsHost *host = m_tree.GetHost();
	Publish(host ? host->GetSdkHandle() : nullptr, &status, &CContactsWnd::OnStatusRow);
}

void CContactsWnd::PublishOffline()
{
	ContactsHost *host = m_tree.GetHost();
	Publish(host ? host->GetSdkHandle() : nullptr, nullptr, &CContactsWnd::OnOfflineRow);
}

int CContactsWnd::OnStatusRow(void *argument, int columns, char **values, char **names)
{
	const auto *target = static_cast<const PublishTarget *>(argument);
	const int subscribeId = WatcherSubscribeId(columns, values, names);
	if (!subscribeId)
		return 0;
	Tavrel_presenceOnline(target->sdk, subscribeId, target->status->c_str());
	return kStopRows;
}

int CContactsWnd::OnOfflineRow(void *argument, int columns, char **values, char **names)
{
	const auto *target = static_cast<const PublishTarget *>(argument);
	const int subscribeId = WatcherSubscribeId(columns, values, names);
	if (!subscribeId)
		return 0;
	Tavrel_presenceOffline(target->sdk, subscribeId);
	return kStopRows;
}
