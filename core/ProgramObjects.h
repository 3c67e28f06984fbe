// The program-wide objects every subsystem reaches. Start-up constructs them in this order (each accessor
// constructs its object on first use), so they are destroyed in the reverse order at exit:
// the application (theApp, declared beside the application object), the database, UserInfo, OptionsInfo,
// LanguageStrings.
#pragma once

class TavSQL;
struct UserInfo;
struct OptionsInfo;
class LanguageStrings;

TavSQL &theDatabase();
UserInfo &theUser();
OptionsInfo &theOptions();
LanguageStrings &theStrings();
