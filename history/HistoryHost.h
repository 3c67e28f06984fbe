// What the history list asks of the main window: calling a number back and adding it as a contact. The main
// window implements it and hands itself to the history window it creates; tests hand in a stand-in.
#pragma once

#include "win/CString.h"

class HistoryHost {
public:
	// Hands a non-empty number to the call-lines window; false when no call was placed.
	virtual bool DialNumber(const CString &number) = 0;
	// The contact editor in add mode with the number filled in.
	virtual void AddContactWithNumber(const CString &number) = 0;

protected:
	~HistoryHost() = default;
};
