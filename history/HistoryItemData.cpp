/*
 * Deletes a call type's bitmap once its shared picture object is destroyed.
 */
#include "history/HistoryItemData.h"

#include "win/Gdi.h"

HistoryPicture::~HistoryPicture()
{
	if (hBitmap)
		DeleteObject(hBitmap);
}
