// CSkinStatic: a text (and optional image) of a skin window, drawn with the layout's font, colour and placement.
#pragma once

#include "win/Static.h"

#include <memory>

namespace uikit {
struct ControlLook;
struct SkinControl;
} // namespace uikit

class CSkinStatic : public CStatic {
public:
	CSkinStatic();
	~CSkinStatic() override;
	BOOL CreateFromSkin(const uikit::SkinControl &control, CWnd *pParentWnd);
	// Text colours of the normal and disabled states.
	void SetTextColor(COLORREF normal, COLORREF disabled, BOOL bRedraw = TRUE);
	const uikit::ControlLook &Look() const { return *m_look; }

protected:
	QWidget *CreateBackingWidget(QWidget *parent, const CREATESTRUCT &cs) override;

private:
	std::unique_ptr<uikit::ControlLook> m_look;
};
