// The tree-view messages, notifications, styles and records that the kit's trees answer and send, with their
// Win32 values.
#pragma once

#include "win/Messages.h"

// Insert positions and the root, as special item handles.
inline const HTREEITEM TVI_ROOT = reinterpret_cast<HTREEITEM>(static_cast<ULONG_PTR>(-0x10000));
// Item handles are small numbers that fit in 32 bits, while these casts of small negative values
// land at the top of the pointer range, so none can equal a real item. TVI_FIRST, TVI_LAST and
// TVI_SORT sit one apart above TVI_ROOT.
inline const HTREEITEM TVI_FIRST = reinterpret_cast<HTREEITEM>(static_cast<ULONG_PTR>(-0x0FFFF));
inline const HTREEITEM TVI_LAST = reinterpret_cast<HTREEITEM>(static_cast<ULONG_PTR>(-0x0FFFE));
inline const HTREEITEM TVI_SORT = reinterpret_cast<HTREEITEM>(static_cast<ULONG_PTR>(-0x0FFFD));

// Styles.
constexpr DWORD TVS_HASBUTTONS = 0x0001;
// Each style is its own bit, so styles are ORed together into dwStyle; CTreeListCtrl::Create
// passes these bits on to its inner tree.
constexpr DWORD TVS_HASLINES = 0x0002;
constexpr DWORD TVS_LINESATROOT = 0x0004;
constexpr DWORD TVS_EDITLABELS = 0x0008;
constexpr DWORD TVS_DISABLEDRAGDROP = 0x0010;
constexpr DWORD TVS_SHOWSELALWAYS = 0x0020;
constexpr DWORD TVS_FULLROWSELECT = 0x1000;

// Messages.
constexpr UINT TV_FIRST = 0x1100;
// Each message is TV_FIRST plus its Win32 offset; TVM_INSERTITEMW, for example, is 0x1100 + 50 =
// 0x1132.
constexpr UINT TVM_DELETEITEM = TV_FIRST + 1;
constexpr UINT TVM_EXPAND = TV_FIRST + 2;
constexpr UINT TVM_GETITEMRECT = TV_FIRST + 4;
constexpr UINT TVM_GETCOUNT = TV_FIRST + 5;
constexpr UINT TVM_GETINDENT = TV_FIRST + 6;
constexpr UINT TVM_SETINDENT = TV_FIRST + 7;
constexpr UINT TVM_GETNEXTITEM = TV_FIRST + 10;
constexpr UINT TVM_SELECTITEM = TV_FIRST + 11;
constexpr UINT TVM_GETVISIBLECOUNT = TV_FIRST + 16;
constexpr UINT TVM_HITTEST = TV_FIRST + 17;
constexpr UINT TVM_ENSUREVISIBLE = TV_FIRST + 20;
constexpr UINT TVM_ENDEDITLABELNOW = TV_FIRST + 22;
constexpr UINT TVM_SETITEMHEIGHT = TV_FIRST + 27;
constexpr UINT TVM_GETITEMHEIGHT = TV_FIRST + 28;
constexpr UINT TVM_SETBKCOLOR = TV_FIRST + 29;
constexpr UINT TVM_SETTEXTCOLOR = TV_FIRST + 30;
constexpr UINT TVM_GETBKCOLOR = TV_FIRST + 31;
constexpr UINT TVM_GETTEXTCOLOR = TV_FIRST + 32;
constexpr UINT TVM_GETITEMSTATE = TV_FIRST + 39;
constexpr UINT TVM_INSERTITEMW = TV_FIRST + 50;
constexpr UINT TVM_GETITEMW = TV_FIRST + 62;
constexpr UINT TVM_SETITEMW = TV_FIRST + 63;
constexpr UINT TVM_EDITLABELW = TV_FIRST + 65;
// The plain names are the wide-character messages, matching TVITEMW, whose pszText is an LPWSTR.
constexpr UINT TVM_INSERTITEM = TVM_INSERTITEMW;
constexpr UINT TVM_GETITEM = TVM_GETITEMW;
constexpr UINT TVM_SETITEM = TVM_SETITEMW;
constexpr UINT TVM_EDITLABEL = TVM_EDITLABELW;

// TVM_GETNEXTITEM / TVM_SELECTITEM codes.
constexpr UINT TVGN_ROOT = 0x0000;
// These codes are whole numbers, not bits, so one is passed at a time. TVGN_ROOT is 0, and
// GetRootItem sends it with a null item.
constexpr UINT TVGN_NEXT = 0x0001;
constexpr UINT TVGN_PREVIOUS = 0x0002;
constexpr UINT TVGN_PARENT = 0x0003;
constexpr UINT TVGN_CHILD = 0x0004;
constexpr UINT TVGN_FIRSTVISIBLE = 0x0005;
constexpr UINT TVGN_NEXTVISIBLE = 0x0006;
constexpr UINT TVGN_PREVIOUSVISIBLE = 0x0007;
constexpr UINT TVGN_DROPHILITE = 0x0008;
constexpr UINT TVGN_CARET = 0x0009;
constexpr UINT TVGN_LASTVISIBLE = 0x000A;

// TVM_EXPAND codes.
constexpr UINT TVE_COLLAPSE = 0x0001;
// TVE_TOGGLE is TVE_COLLAPSE | TVE_EXPAND (1 | 2 = 3).
constexpr UINT TVE_EXPAND = 0x0002;
constexpr UINT TVE_TOGGLE = 0x0003;

// Item fields (TVITEMW::mask) and states.
constexpr UINT TVIF_TEXT = 0x0001;
// Mask bits name the TVITEMW fields a call fills or reads; TVIF_HANDLE says hItem is set.
constexpr UINT TVIF_IMAGE = 0x0002;
constexpr UINT TVIF_PARAM = 0x0004;
constexpr UINT TVIF_STATE = 0x0008;
constexpr UINT TVIF_HANDLE = 0x0010;
constexpr UINT TVIF_SELECTEDIMAGE = 0x0020;
constexpr UINT TVIF_CHILDREN = 0x0040;
constexpr UINT TVIF_INTEGRAL = 0x0080;
// State bits go in TVITEMW::state, and stateMask names which of them count.
constexpr UINT TVIS_SELECTED = 0x0002;
constexpr UINT TVIS_DROPHILITED = 0x0008;
constexpr UINT TVIS_BOLD = 0x0010;
constexpr UINT TVIS_EXPANDED = 0x0020;
constexpr UINT TVIS_EXPANDEDONCE = 0x0040;

// Hit-test results.
constexpr UINT TVHT_NOWHERE = 0x0001;
constexpr UINT TVHT_ONITEMICON = 0x0002;
constexpr UINT TVHT_ONITEMLABEL = 0x0004;
constexpr UINT TVHT_ONITEMINDENT = 0x0008;
constexpr UINT TVHT_ONITEMBUTTON = 0x0010;
constexpr UINT TVHT_ONITEMRIGHT = 0x0020;
constexpr UINT TVHT_ONITEMSTATEICON = 0x0040;
// TVHT_ONITEM is 0x0002 | 0x0004 | 0x0040 = 0x0046. So flags & TVHT_ONITEM is non-zero for a hit
// on the icon, label or state icon, but not on the indent, the button or the space to the right of
// the label.
constexpr UINT TVHT_ONITEM = TVHT_ONITEMICON | TVHT_ONITEMLABEL | TVHT_ONITEMSTATEICON;
constexpr UINT TVHT_ABOVE = 0x0100;
constexpr UINT TVHT_BELOW = 0x0200;
constexpr UINT TVHT_TORIGHT = 0x0400;
constexpr UINT TVHT_TOLEFT = 0x0800;

// Notifications (WM_NOTIFY codes) and their actions.
constexpr int TVN_FIRST = -400;
// Notification codes count down from TVN_FIRST; TVN_SELCHANGINGW, for example, is -400 - 50 =
// -450.
constexpr int TVN_SELCHANGINGW = TVN_FIRST - 50;
constexpr int TVN_SELCHANGEDW = TVN_FIRST - 51;
constexpr int TVN_ITEMEXPANDINGW = TVN_FIRST - 54;
constexpr int TVN_ITEMEXPANDEDW = TVN_FIRST - 55;
constexpr int TVN_BEGINDRAGW = TVN_FIRST - 56;
constexpr int TVN_BEGINRDRAGW = TVN_FIRST - 57;
constexpr int TVN_DELETEITEMW = TVN_FIRST - 58;
constexpr int TVN_BEGINLABELEDITW = TVN_FIRST - 59;
constexpr int TVN_ENDLABELEDITW = TVN_FIRST - 60;
// TVN_KEYDOWN has a single number, -400 - 12 = -412, with no W form, and comes with an
// NMTVKEYDOWN.
constexpr int TVN_KEYDOWN = TVN_FIRST - 12;
constexpr int TVN_SELCHANGING = TVN_SELCHANGINGW;
constexpr int TVN_SELCHANGED = TVN_SELCHANGEDW;
constexpr int TVN_ITEMEXPANDING = TVN_ITEMEXPANDINGW;
constexpr int TVN_ITEMEXPANDED = TVN_ITEMEXPANDEDW;
constexpr int TVN_BEGINDRAG = TVN_BEGINDRAGW;
constexpr int TVN_DELETEITEM = TVN_DELETEITEMW;
constexpr int TVN_BEGINLABELEDIT = TVN_BEGINLABELEDITW;
constexpr int TVN_ENDLABELEDIT = TVN_ENDLABELEDITW;
// Action codes for NMTREEVIEWW::action, saying whether a selection change came by mouse, by
// keyboard or neither.
constexpr UINT TVC_UNKNOWN = 0x0000;
constexpr UINT TVC_BYMOUSE = 0x0001;
constexpr UINT TVC_BYKEYBOARD = 0x0002;

// Column formats of a tree-list.
constexpr int LVCFMT_LEFT = 0x0000;
constexpr int LVCFMT_RIGHT = 0x0001;
constexpr int LVCFMT_CENTER = 0x0002;

// The default initialisers give a fresh item an empty mask, so no field counts until the caller
// sets its bit. To read text, the caller points pszText at a buffer of cchTextMax characters.
struct TVITEMW {
	UINT mask = 0;
	HTREEITEM hItem = nullptr;
	UINT state = 0;
	UINT stateMask = 0;
	LPWSTR pszText = nullptr;
	int cchTextMax = 0;
	int iImage = 0;
	int iSelectedImage = 0;
	int cChildren = 0;
	LPARAM lParam = 0;
};
using TVITEM = TVITEMW;
using LPTVITEMW = TVITEMW *;
using LPTVITEM = TVITEMW *;

// hParent is TVI_ROOT or an item; hInsertAfter is TVI_FIRST, TVI_LAST, TVI_SORT or a sibling's
// handle.
struct TVINSERTSTRUCTW {
	HTREEITEM hParent = nullptr;
	HTREEITEM hInsertAfter = nullptr;
	TVITEMW item;
};
using TVINSERTSTRUCT = TVINSERTSTRUCTW;
using LPTVINSERTSTRUCTW = TVINSERTSTRUCTW *;
using LPTVINSERTSTRUCT = TVINSERTSTRUCTW *;

// hdr comes first, so the NMHDR pointer the parent receives can be cast to this record. itemOld
// and itemNew hold the item before and after a selection change.
struct NMTREEVIEWW {
	NMHDR hdr;
	UINT action = 0;
	TVITEMW itemOld;
	TVITEMW itemNew;
	POINT ptDrag;
};
using NMTREEVIEW = NMTREEVIEWW;
using LPNMTREEVIEWW = NMTREEVIEWW *;
using LPNMTREEVIEW = NMTREEVIEWW *;

// For TVN_ENDLABELEDIT, item.pszText holds the edited text, or null when the edit was cancelled.
struct NMTVDISPINFOW {
	NMHDR hdr;
	TVITEMW item;
};
using NMTVDISPINFO = NMTVDISPINFOW;
using LPNMTVDISPINFOW = NMTVDISPINFOW *;
using LPNMTVDISPINFO = NMTVDISPINFOW *;

struct NMTVKEYDOWN {
	NMHDR hdr;
	WORD wVKey = 0;
	UINT flags = 0;
};

// pt goes in, in client coordinates; the tree fills flags with TVHT_ bits and hItem with the item
// hit.
struct TVHITTESTINFO {
	POINT pt;
	UINT flags = 0;
	HTREEITEM hItem = nullptr;
};
using LPTVHITTESTINFO = TVHITTESTINFO *;
