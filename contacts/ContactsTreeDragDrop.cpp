// Moving a contact to another group: the dragged item's handle travels in a 4-byte block under the private
// format 513; the drop re-inserts the contact under the target group and stores the move.
#include "contacts/ContactsTree.h"

#include "calls/MainFrame.h"
#include "contacts/ContactItemData.h"
#include "core/ProgramObjects.h"
#include "core/TavSQL.h"
#include "core/TavUtility.h"
#include "core/TextConversions.h"

#include <cstdint>
#include <cstring>

namespace {

constexpr SIZE_T kHandleBytes = sizeof(std::uint32_t);

} // namespace

void CContactsTree::OnBeginDrag(NMHDR *header, LRESULT *result)
{
	*result = 0;
	HTREEITEM item = reinterpret_cast<const NMTREEVIEWW *>(header)->itemNew.hItem;
	if (!IsContactItem(item))
		return;
	HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, kHandleBytes);
	if (!block)
		return;
	if (void *bytes = GlobalLock(block)) {
		const auto handle = std::uint32_t(reinterpret_cast<std::uintptr_t>(item));
		std::memcpy(bytes, &handle, kHandleBytes);
		GlobalUnlock(block);
	}
	COleDataSource source;
	source.CacheGlobalData(kDragFormat, block);
	source.DoDragDrop(DROPEFFECT_COPY);
}

LRESULT CContactsTree::OnDragOverMsg(WPARAM wParam, LPARAM)
{
	const auto *info = reinterpret_cast<const COleDropInfo *>(wParam);
	const bool ours = info && info->m_pDataObject && info->m_pDataObject->IsDataAvailable(kDragFormat);
	return ours ? DROPEFFECT_MOVE : DROPEFFECT_NONE;
}

LRESULT CContactsTree::OnDropExMsg(WPARAM, LPARAM) { return LRESULT(DROPEFFECT(-1)); }

LRESULT CContactsTree::OnDragScrollMsg(WPARAM, LPARAM) { return 0; }

LRESULT CContactsTree::OnDropMsg(WPARAM wParam, LPARAM)
{
	const auto *info = reinterpret_cast<const COleDropInfo *>(wParam);
	if (!info || !info->m_pDataObject || !info->m_pDataObject->IsDataAvailable(kDragFormat))
		return 0;
	HGLOBAL block = info->m_pDataObject->GetGlobalData(kDragFormat);
	if (!block)
		return 1;
	std::uint32_t handle = 0;
	if (GlobalSize(block) >= kHandleBytes) {
		if (const void *bytes = GlobalLock(block)) {
			std::memcpy(&handle, bytes, kHandleBytes);
			GlobalUnlock(block);
		}
	}
	GlobalFree(block);
	HTREEITEM dragged = reinterpret_cast<HTREEITEM>(std::uintptr_t(handle));
	HTREEITEM hit = HitTest(info->m_point);
	HTREEITEM target = IsGroupItem(hit) ? hit : GetParentItem(hit);
	// The block may come from anywhere: only a contact item of this tree moves.
	if (!target || !IsContactItem(dragged))
		return 1;
	const ContactItemData *data = GetContactData(dragged);
	const std::string uri = WideToAnsi(data->strSipUri);
	const std::string name = WideToAnsi(data->strDisplayName);
	const std::string status = WideToAnsi(data->strStatus);
	const std::string iconPath = GetContactIcon(uri);
	const std::string groupLabel = WideToAnsi(GetItemText(target));
	DeleteContactItem(dragged, true);
	InsertContactItem(name, uri, groupLabel, iconPath, status);
	// The default group is stored under its fixed name, not under the label of the language in use.
	const std::string stored = TavUtility().Base64Encode(CMainFrame::CanonicalGroupName(groupLabel), true);
	theDatabase().Exec(SqlFormat("update Contacts set GroupName=%Q where SIPUri=%Q", stored.c_str(), uri.c_str()));
	return 1;
}
