// What both imports share: their rows in one transaction and the tree filled once; a long import runs in slices
// under a progress box, so the window thread stays free between them and the user or the session end can cancel
// it. Cancelled or refused, an import leaves the list as it was.
#include "contacts/ContactsTree.h"

#include "contacts/ContactsHost.h"
#include "contacts/ImportProgressBox.h"
#include "core/ProgramObjects.h"
#include "core/TavSQL.h"

#include <chrono>
#include <iterator>

void CContactsTree::BeginImport()
{
	m_import = ImportRun{};
	m_import.inTransaction = theDatabase().Exec("begin");
	m_import.groupsBefore = GroupItems();
	m_bImporting = true;
	BeginFill();
}

bool CContactsTree::RunImportSteps(const std::function<bool()> &step)
{
	// A short import is done before anyone could notice: no box.
	bool more = true;
	for (int done = 0; more && done < kImportStepsWithoutBox; ++done)
		more = step();
	if (!more)
		return true;
	CImportProgressBox box(step, [this] { return m_import.imported; });
	m_pImportBox = &box;
	const bool whole = box.Run(GetTopLevelParent());
	m_pImportBox = nullptr;
	return whole;
}

void CContactsTree::ImportShown(HTREEITEM item)
{
	if (!item)
		return;
	m_import.shown.push_back(item);
	++m_import.imported;
}

bool CContactsTree::ImportUndoneByTheStore()
{
	if (!m_import.inTransaction || theDatabase().InTransaction())
		return false;
	ForgetUndoneImport(m_import.shown, m_import.groupsBefore);
	m_import.imported = 0;
	m_import.inTransaction = theDatabase().Exec("begin");
	return true;
}

void CContactsTree::EndImport(bool keep)
{
	TavSQL &db = theDatabase();
	if (m_import.inTransaction) {
		if (keep) {
			db.Exec("commit");
		} else {
			db.Exec("rollback");
			ForgetUndoneImport(m_import.shown, m_import.groupsBefore);
		}
	}
	EndFill();
	m_import = ImportRun{};
}

void CContactsTree::SubscribeImported(std::vector<std::string> uris)
{
	if (uris.size() <= size_t(kImportStepsWithoutBox) && m_importedToSubscribe.empty()) {
		for (const std::string &uri : uris)
			SubscribePresence(uri);
		return;
	}
	const bool posted = !m_importedToSubscribe.empty();
	m_importedToSubscribe.insert(m_importedToSubscribe.end(), std::make_move_iterator(uris.begin()),
	                             std::make_move_iterator(uris.end()));
	if (!posted)
		PostMessage(WM_SUBSCRIBE_IMPORTED);
}

LRESULT CContactsTree::OnSubscribeImported(WPARAM, LPARAM)
{
	const auto end = std::chrono::steady_clock::now() + CImportProgressBox::kSlice;
	while (!m_importedToSubscribe.empty() && std::chrono::steady_clock::now() < end) {
		SubscribePresence(m_importedToSubscribe.front());
		m_importedToSubscribe.pop_front();
	}
	if (!m_importedToSubscribe.empty())
		PostMessage(WM_SUBSCRIBE_IMPORTED);
	return 0;
}

void CContactsTree::CancelImport()
{
	if (m_pImportBox)
		m_pImportBox->OnOK();
}

void CContactsTree::TellImportEnded()
{
	m_bImporting = false;
	// Last: what the host does now (the exit the session end asked for) may destroy this window.
	if (m_pHost)
		m_pHost->ImportEnded();
}
