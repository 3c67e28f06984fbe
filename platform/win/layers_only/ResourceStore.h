// Resources for the platform layers: raw bytes of ":/<TYPE>/<name>" and the Qt icon behind an HICON.
#pragma once

#include "win/WinTypes.h"

#include <QByteArray>
#include <QIcon>
#include <QString>

namespace orvane::win {

bool ReadResource(const QString &type, const QString &name, QByteArray &bytes);
QIcon IconOf(HICON hIcon);

} // namespace orvane::win
