// CSettingPage: what every page of the settings window shares.
//
// The settings window creates a page the first time it is shown (its WM_CREATE runs then) and asks every page,
// shown or not, to save at OK. A derived page sets its captions and loads its values in its own OnCreate and
// only then calls SetCreated; SaveOptions of a page that never got that far has nothing to store.
#pragma once

#include "uikit/UIWnd.h"

#include <string>

class CSettingPage : public CUIWnd {
public:
	CSettingPage();
	~CSettingPage() override;

	bool IsCreated() const { return m_created; }

	// Reads the page's controls into theOptions() and writes the page's columns of the Options row with one
	// statement. True at once for a page that was never created; false when the row did not take the values
	// (theOptions() keeps them all the same). Nothing is shown to the user either way.
	virtual bool SaveOptions() = 0;
	// The settings window is closing, whichever way it closes; a page stops what it runs live (the devices page's
	// loopback test). Called on created and uncreated pages alike.
	virtual void OnSettingsClosing() {}

protected:
	void SetCreated() { m_created = true; }
	// Runs one UPDATE of the single Options row (no condition: the table holds one row); true only when the
	// statement ran and changed the row.
	static bool UpdateOptionsRow(const std::string &statement);

private:
	bool m_created = false;
};
