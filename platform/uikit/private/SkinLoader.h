// Reads "the.xui" and the "Resource.h" beside it into a Skin.
//
// Bad items never stop a load: a control of an unknown type, a window or control whose id "Resource.h" does not
// define, and an image file that does not exist are skipped (images: drawn as nothing) and noted in
// Skin::problems and the log. The load as a whole fails only for a missing file, a version below 7 or a
// document that is not well-formed XML (the log names line and column).
#pragma once

#include "uikit/private/SkinModel.h"

#include <QString>

#include <memory>

namespace uikit {

class SkinLoader {
public:
	// Returns one of the LibUIDK::SKIN_* results; on SKIN_OK skin holds the loaded skin. problems gets what was
	// skipped also when the load fails.
	static int Load(const QString &layoutPath, std::unique_ptr<Skin> &skin, QStringList *problems = nullptr);

	// "Resource.h" text -> names and numbers. Lines that are not "#define NAME number" are left alone; a name
	// defined twice keeps its first number.
	static void ParseResourceHeader(const QByteArray &text, Skin &skin);
};

} // namespace uikit
