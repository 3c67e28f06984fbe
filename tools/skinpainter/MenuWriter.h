// The menus as the program embeds them: resources/menus names each command and each menu (<name>.menu) and
// ids.txt there gives every name its number; the writer puts the numbers in, so each is written once.
#pragma once

#include <QString>

// Writes <out>/<number>.menu for every menu of folder, <out>/menus.qrc and the C++ header of ids.txt
// (namespace MenuIds) at header. False with a message on error (an unknown name, a number where a name goes).
bool WriteMenus(const QString &folder, const QString &out, const QString &header, QString &error);
