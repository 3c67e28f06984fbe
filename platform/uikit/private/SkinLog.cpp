/*
 * Defines the kit's log category that SkinLog.h declares, for the other kit files.
 */
#include "uikit/private/SkinLog.h"

Q_LOGGING_CATEGORY(uikitLog, "orvane.uikit")
