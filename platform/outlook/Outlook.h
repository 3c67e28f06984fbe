// The contacts reader: hands out the contacts of the user's address book one at a time in a fixed record. The
// address book is the vCard files (.vcf, versions 2.1, 3.0 and 4.0) of one folder, read in file-name order, the
// cards of a file in file order.
//
// Conventions every function keeps:
// - The handle comes from TavOutlook_initialize; 0 means no reader (the folder cannot be read). Every function
//   accepts 0 or a released handle: it does nothing and answers 0.
// - The record is filled whole for every contact: a field the card does not give is empty, so nothing of the
//   previous contact stays in it.
// - A card that is not well formed (no END, an unreadable line structure) is skipped; reading goes on with the
//   next card.
// - Texts are NUL-terminated in the ANSI code page, cut at 511 bytes on a character boundary.
#pragma once

#include <cstdint>

// The record the reader fills: fifteen text fields of 512 bytes and a flag.
struct OutlookContactRecord {
	static constexpr int kFieldCount = 15;
	static constexpr int kFieldSize = 512;
	// Field numbers (from 0) of what the reader puts there; the others stay empty.
	enum Field : int {
		FIRST_NAME = 0,
		LAST_NAME = 1,
		NICKNAME = 3,
		EMAIL = 4,
		SIP_ADDRESS = 6,
		MOBILE_PHONE = 10,
		HOME_PHONE = 11,
		WORK_PHONE = 14,
	};
	// The flag: 1 for a card that describes an organisation rather than a person, else 0.
	static constexpr std::int32_t kOrganisationFlag = 1;

	char fields[kFieldCount][kFieldSize];
	std::int32_t flag; // little-endian on every platform this runs on
};
static_assert(sizeof(OutlookContactRecord) == 7684, "the record's layout is fixed");

// The folder read by the next TavOutlook_initialize (UTF-8); empty or null restores the default,
// $XDG_DATA_HOME/Orvane/contacts (~/.local/share/Orvane/contacts).
void TavOutlook_setContactsFolder(const char *folder);

// Reads every card of the folder; 0 when the folder does not exist or cannot be listed.
int TavOutlook_initialize();
// 1 when the record now holds the first contact; 0 when there is none.
unsigned char TavOutlook_getFirstContact(int handle, OutlookContactRecord *record);
// 1 when the record now holds the next contact; 0 at the end.
unsigned char TavOutlook_getNextContact(int handle, OutlookContactRecord *record);
// Releases the handle and what it read.
void TavOutlook_unInitialize(int handle);
