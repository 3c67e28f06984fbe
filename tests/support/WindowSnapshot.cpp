/*
 * Renders a window through the Qt bridge once pending Qt events are handled, and can save the
 * result as PNG, creating the folders first.
 */
#include "support/WindowSnapshot.h"

#include "win/layers_only/QtBridge.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

QImage RenderWindowImage(HWND hWnd)
{
	// Handles queued Qt events first, so work already posted is done before the window is
	// rendered.
	QCoreApplication::processEvents();
	return orvane::win::RenderWindow(hWnd);
}

bool SaveWindowPng(HWND hWnd, const std::string &path)
{
	QImage image = RenderWindowImage(hWnd);
	if (image.isNull())
		return false;
	const QString file = QString::fromStdString(path);
	QDir().mkpath(QFileInfo(file).absolutePath());
	return image.save(file, "PNG");
}

std::string SnapshotPath(const std::string &buildFolder, const std::string &name)
{
	return buildFolder + "/snapshots/" + name + ".png";
}
