// The kit's log category ("orvane.uikit"): what a skin load skipped, images that do not exist.
#pragma once

#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(uikitLog)
