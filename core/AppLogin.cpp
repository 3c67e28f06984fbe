// The login loop of start-up: three tries to store the account the login window gives.
#include "core/BrindleApp.h"

#include "calls/LoginWnd.h"
#include "core/Crypto.h"
#include "core/ProgramObjects.h"
#include "core/TavSQL.h"
#include "core/TextConversions.h"
#include "localisation/LanguageStrings.h"

#include "win/MessageBox.h"

bool CBrindleApp::RunLogin()
{
	CLoginWnd login;
	constexpr int attempts = 3;
	for (int attempt = 1;; ++attempt) {
		if (login.DoModal(nullptr) != IDOK)
			return false;
		if (SaveAccount())
			return true;
		// A key file that cannot be used is why no password can be stored: the message names it.
		const std::string keyProblem = Crypto::KeyFileProblem();
		AfxMessageBox(keyProblem.empty() ? theStrings().Get(L"DLG_LOGIN", 20021) : CStringFromUtf8(keyProblem),
		              MB_OK | MB_ICONINFORMATION);
		if (attempt == attempts) {
			theDatabase().Close();
			return false;
		}
	}
}
