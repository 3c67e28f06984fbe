// A device context over a QPainter that a platform layer is already painting with (a kit control drawing its
// rows, say), for code written against CDC. Drawing goes through the painter, within its clip; the painter's own
// state is left as it was after every call. The painter must outlive the object.
#pragma once

#include "win/DC.h"

class QPainter;

namespace orvane::win {

class PainterDC : public CDC {
public:
	explicit PainterDC(QPainter &painter, HWND window = nullptr);
	~PainterDC() override;
};

} // namespace orvane::win
