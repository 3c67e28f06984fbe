// The kit's own access to a CScrollBarEx: its images as Qt images (from the skin or from bitmap handles).
#pragma once

#include "uikit/ScrollBarEx.h"
#include "uikit/private/SkinModel.h"

#include <QImage>

namespace uikit {

struct ScrollBarAccess {
	// Either array may be null (no images: the plain bar).
	static void SetImages(CScrollBarEx &bar, const QImage background[StateCount], const QImage thumb[StateCount]);
	static int TrackLength(const CScrollBarEx &bar, int length);
};

} // namespace uikit
