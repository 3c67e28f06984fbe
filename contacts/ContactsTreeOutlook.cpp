// The import from the user's address book: every contact the reader hands out, with a SIP address chosen from
// its fields and completed against the signed-in account, goes into the default group.
#include "contacts/ContactsTree.h"

#include "contacts/ContactsHost.h"
#include "contacts/SipUriCompletion.h"
#include "core/ProgramObjects.h"
#include "core/TextConversions.h"

#include "outlook/Outlook.h"
#include "uikit/UIKit.h"

#include <cstring>

namespace {

using Field = OutlookContactRecord::Field;
// Where the SIP address comes from, best first.
constexpr Field kSipAddressChoices[] = {Field::SIP_ADDRESS, Field::EMAIL, Field::WORK_PHONE, Field::MOBILE_PHONE,
                                        Field::HOME_PHONE};
// The avatar pictures of a person and of an organisation; the store keeps the icon beside each.
constexpr const char *kPersonAvatar = "avatars/face01.bmp";
constexpr const char *kOrganisationAvatar = "avatars/face012.bmp";

std::string FieldText(const OutlookContactRecord &record, Field field)
{
	const char *text = record.fields[field];
	return std::string(text, strnlen(text, OutlookContactRecord::kFieldSize));
}

} // namespace

void CContactsTree::OnImportFromOutlook() { ImportFromAddressBook(); }

void CContactsTree::ImportFromAddressBook()
{
	const int reader = TavOutlook_initialize();
	if (!reader)
		return;
	const std::string skin = WideToAnsi(LibUIDK::GetSkinFolder());
	const std::string defaultGroup = WideToAnsi(DefaultGroupLabel());
	const bool signedIn = m_pHost && m_pHost->GetSdkHandle();
	const SipAccountAddress account = CurrentSipAccount(signedIn);

	BeginImport();
	OutlookContactRecord record;
	bool first = true;
	const bool ran = RunImportSteps([&] {
		// Cleared before every contact, so nothing of one contact can pass to the next.
		std::memset(&record, 0, sizeof record);
		const bool got =
		    (first ? TavOutlook_getFirstContact(reader, &record) : TavOutlook_getNextContact(reader, &record)) == 1;
		first = false;
		if (!got)
			return false;
		std::string sipText;
		for (Field field : kSipAddressChoices)
			if (sipText = FieldText(record, field); !sipText.empty())
				break;
		CString uri;
		if (sipText.empty() || !CompleteSipUri(AnsiToWide(sipText), account, uri))
			return true;
		const char *avatar =
		    record.flag == OutlookContactRecord::kOrganisationFlag ? kOrganisationAvatar : kPersonAvatar;
		const HTREEITEM item =
		    AddNewContact(FieldText(record, Field::FIRST_NAME), FieldText(record, Field::LAST_NAME),
		                  FieldText(record, Field::NICKNAME), "", WideToAnsi(uri), FieldText(record, Field::EMAIL),
		                  FieldText(record, Field::HOME_PHONE), FieldText(record, Field::WORK_PHONE),
		                  FieldText(record, Field::MOBILE_PHONE), defaultGroup, skin + avatar, false, false, 0, false);
		if (item)
			ImportShown(item);
		else
			ImportUndoneByTheStore();
		return true;
	});
	EndImport(ran);
	TavOutlook_unInitialize(reader);
	TellImportEnded();
}
