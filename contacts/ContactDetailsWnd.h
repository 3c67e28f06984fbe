// CContactDetailsWnd: the modal contact editor, in three modes: add (empty, or with a number to add), edit (the
// stored contact, its SIP number fixed) and view (everything read-only; Save only closes). It reads the contact
// and the groups from the database and saves through the tree's store operations.
#pragma once

#include "orvane/SkinIds.h"
#include "uikit/UIWnd.h"

#include <string>

class CContactsTree;
class CSkinButton;
class CSkinComboBox;

class CContactDetailsWnd : public CUIWnd {
public:
	using enum SkinIds::Id;
	enum Mode : int { MODE_VIEW = 0, MODE_EDIT = 1, MODE_ADD = 2 };

	CContactDetailsWnd();
	~CContactDetailsWnd() override;

	void InitWindowID() override { m_nID = IDW_CONTACTDETAILS; }
	BOOL PreTranslateMessage(MSG *pMsg) override;

	void SetContactsTree(CContactsTree *tree) { m_pTree = tree; }
	void SetMode(int mode) { m_nMode = mode; }
	// The contact's URI (edit, view) or the number to put in the SIP number box (add); ANSI.
	void SetSipUri(const std::string &uri) { m_strSipUri = uri; }
	int GetMode() const { return m_nMode; }
	const std::string &GetAvatarPath() const { return m_strAvatarPath; }

	void LoadGroups();
	void LoadContact();
	void ApplyLanguageTexts();

protected:
	afx_msg int OnCreate(LPCREATESTRUCT lpCreateStruct);
	afx_msg void OnShowWindow(BOOL bShow, UINT nStatus);
	afx_msg void OnSelectPicture();
	afx_msg void OnSaveContact();
	DECLARE_MESSAGE_MAP()

private:
	static int OnGroupRow(void *self, int columns, char **values, char **names);
	void SelectGroup(const CString &group);
	// Shows the bitmap file on the picture button and keeps its path; a missing file leaves no image.
	void ShowAvatar(const std::string &bitmapPath);
	// The skinned box with the editor's text of that key; the editor stays open.
	void ShowRefusal(int textKey);
	bool SignedIn() const;

	CContactsTree *m_pTree = nullptr;
	std::string m_strAvatarPath;
	std::string m_strSipUri;
	int m_nMode = MODE_ADD;
	CSkinComboBox *m_pGroup = nullptr;
	CSkinButton *m_pPicture = nullptr;
};
