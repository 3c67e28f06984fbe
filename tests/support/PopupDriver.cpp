#include "support/PopupDriver.h"

#include "support/ScreenShares.h"

#include "win/layers_only/PopupLook.h"
#include "win/layers_only/QtBridge.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QDir>
#include <QMenu>
#include <QPointer>
#include <QTimer>
#include <QWindow>

#include <algorithm>
#include <optional>

namespace {

// The property of a kit menu's item that holds its command.
constexpr const char *kMenuCommandProperty = "orvaneCommand";

// The colour a pop-up of the look must show in good part: the skin's menu background, or the list background of
// the skin's pop-up look (none for other windows).
std::optional<QRgb> SkinColourOf(PopupLook look)
{
	switch (look) {
	case PopupLook::Menu:
		return kSkinMenuBackground;
	case PopupLook::List:
		if (const auto &popup = orvane::win::CurrentPopupLook())
			return popup->palette.color(QPalette::Active, QPalette::Base).rgb() & 0xFFFFFF;
		return qRgb(0, 0, 0); // no skin look: nothing is in the skin's colours
	case PopupLook::Window:
		break;
	}
	return std::nullopt;
}

// The top-level widget whose window the server knows by the id. Not QWidget::find: a widget keeps the id of its
// first native window when Qt makes that anew (a tool tip moved to its screen), the window holds the real one.
QWidget *ShownWidget(WId id)
{
	for (QWidget *widget : QApplication::topLevelWidgets())
		if (widget->windowHandle() && widget->windowHandle()->handle() && widget->windowHandle()->winId() == id)
			return widget;
	return nullptr;
}

// What the server shows against what the pop-up draws and what lay under it.
struct Verdict {
	double black = 1, under = 1, own = 0, skinColour = 0;
	bool Good(PopupLook look) const
	{
		return black < 0.1 && under < 0.5 && own > 0.8 && (!SkinColourOf(look) || skinColour > 0.3);
	}
};

Verdict Judge(const QImage &shot, const QImage &under, const QImage &own, std::optional<QRgb> skinColour)
{
	Verdict v;
	v.black = ShareOf(shot, [&](int x, int y) { return ColourAt(shot, x, y) == 0; });
	// Of the pixels where the pop-up differs from what lies under it, those that still show what lies under it.
	if (under.size() == shot.size() && own.size() == shot.size()) {
		long differing = 0, stale = 0;
		for (int y = 0; y < shot.height(); ++y)
			for (int x = 0; x < shot.width(); ++x)
				if (ColourAt(own, x, y) != ColourAt(under, x, y)) {
					++differing;
					stale += ColourAt(shot, x, y) == ColourAt(under, x, y);
				}
		v.under = differing ? double(stale) / double(differing) : 0.0;
	}
	v.own = own.size() == shot.size()
	            ? ShareOf(shot, [&](int x, int y) { return ColourAt(shot, x, y) == ColourAt(own, x, y); })
	            : 0.0;
	if (skinColour)
		v.skinColour = ShareOf(shot, [&](int x, int y) { return ColourAt(shot, x, y) == (*skinColour & 0xFFFFFF); });
	return v;
}

} // namespace

PopupDriver::PopupDriver(std::string setUp, std::string snapshotFolder)
    : m_setUp(std::move(setUp)), m_folder(std::move(snapshotFolder))
{
	m_ready = m_x.open();
	QDir().mkpath(QString::fromStdString(m_folder));
}

void PopupDriver::PostToUi(std::function<void()> f)
{
	QMetaObject::invokeMethod(qApp, std::move(f), Qt::QueuedConnection);
}

QPoint PopupDriver::OnScreen(HWND window, QPoint at)
{
	return OnUi([window, at] {
		QWidget *widget = orvane::win::WidgetOf(window);
		if (!widget)
			return QPoint(-1, -1);
		return widget->mapToGlobal(at.x() < 0 ? widget->rect().center() : at);
	});
}

void PopupDriver::ClickWindow(HWND window, QPoint at, int button)
{
	const QPoint onScreen = OnScreen(window, at);
	ASSERT_GE(onScreen.x(), 0) << "no window to click";
	m_x.click(onScreen, button);
}

void PopupDriver::HoverWindow(HWND window, QPoint at)
{
	const QPoint onScreen = OnScreen(window, at);
	ASSERT_GE(onScreen.x(), 0) << "no window to point at";
	// From beside it, so that the window sees the pointer come in.
	m_x.moveTo(onScreen + QPoint(0, -40));
	m_x.moveTo(onScreen);
}

void PopupDriver::ClickMenuCommand(UINT command)
{
	QPoint at(-1, -1);
	m_x.waitFor(
	    [&] {
		    at = OnUi([command] {
			    auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
			    if (menu && menu->isVisible())
				    for (QAction *action : menu->actions())
					    if (action->property(kMenuCommandProperty).toUInt() == command)
						    return menu->mapToGlobal(menu->actionGeometry(action).center());
			    return QPoint(-1, -1);
		    });
		    return at.x() >= 0;
	    },
	    4000);
	ASSERT_GE(at.x(), 0) << "no menu item of command " << command;
	m_x.click(at);
}

bool PopupDriver::WaitUntilPlaced(HWND window, int timeoutMs)
{
	return m_x.waitFor(
	    [&] {
		    const auto [id, place] = OnUi([window] {
			    QWidget *widget = orvane::win::WidgetOf(window);
			    widget = widget ? widget->window() : nullptr;
			    return widget && widget->windowHandle() && widget->windowHandle()->handle()
			               ? std::pair(widget->windowHandle()->winId(), widget->mapToGlobal(QPoint(0, 0)))
			               : std::pair(WId(0), QPoint());
		    });
		    return id && m_x.isViewable(id) && m_x.rectOf(id).topLeft() == place;
	    },
	    timeoutMs);
}

std::vector<WId> PopupDriver::ShownWindows()
{
	return OnUi([] {
		std::vector<WId> shown;
		for (QWidget *widget : QApplication::topLevelWidgets())
			if (widget->isVisible() && widget->windowHandle() && widget->windowHandle()->handle())
				shown.push_back(widget->windowHandle()->winId());
		return shown;
	});
}

WId PopupDriver::WaitForNewWindow(int timeoutMs)
{
	WId found = 0;
	m_x.waitFor(
	    [&] {
		    for (WId id : ShownWindows())
			    if (std::find(m_known.begin(), m_known.end(), id) == m_known.end() && m_x.isViewable(id)) {
				    found = id;
				    return true;
			    }
		    return false;
	    },
	    timeoutMs);
	if (found)
		m_known.push_back(found);
	return found;
}

void PopupDriver::CheckPicture(const std::string &name, PopupLook look, WId id, const QImage &under)
{
	SCOPED_TRACE(name);
	ASSERT_FALSE(m_x.rectOf(id).isEmpty());
	const std::optional<QRgb> skinColour = OnUi([look] { return SkinColourOf(look); });
	QImage shot;
	Verdict verdict;
	// The server shows the pop-up once the program has painted it: waits for that picture (or the time to run out).
	// The place is asked each time: a pop-up may slide into view.
	m_x.waitFor(
	    [&] {
		    const QImage own = OnUi([id] {
			    QWidget *popup = ShownWidget(id);
			    return popup ? popup->grab().toImage() : QImage();
		    });
		    const QRect rect = m_x.rectOf(id);
		    shot = m_x.screen(rect);
		    verdict = Judge(shot, under.copy(rect), own.convertToFormat(QImage::Format_RGB32), skinColour);
		    return verdict.Good(look);
	    },
	    2000);
	const std::string file = m_folder + "/" + m_setUp + "_" + name + ".png";
	EXPECT_TRUE(shot.save(QString::fromStdString(file))) << file;
	EXPECT_LT(verdict.black, 0.1) << "drawn black: " << file;
	EXPECT_LT(verdict.under, 0.5) << "shows what lies under it: " << file;
	EXPECT_GT(verdict.own, 0.8) << "not the picture the pop-up draws: " << file;
	if (skinColour) {
		EXPECT_GT(verdict.skinColour, 0.3) << "not in the skin's colours: " << file;
	}
}

void PopupDriver::OpenSubMenus(const std::string &name, WId menu)
{
	const std::vector<std::pair<QString, QPoint>> items = OnUi([menu] {
		std::vector<std::pair<QString, QPoint>> found;
		if (auto *qmenu = qobject_cast<QMenu *>(ShownWidget(menu)))
			for (QAction *action : qmenu->actions())
				if (action->menu() && action->isEnabled())
					found.emplace_back(action->text(), qmenu->mapToGlobal(qmenu->actionGeometry(action).center()));
		return found;
	});
	for (const auto &[text, at] : items) {
		const std::string subName =
		    name + "_" +
		    text.toLower().remove(QLatin1Char('&')).replace(QLatin1Char(' '), QLatin1Char('_')).toStdString();
		const QImage under = m_x.screen(m_x.screenRect());
		m_x.click(at);
		const WId sub = WaitForNewWindow();
		EXPECT_NE(sub, 0u) << subName << ": no sub-menu came up";
		if (!sub)
			continue;
		CheckPicture(subName, PopupLook::Menu, sub, under);
		CloseWithEscape(sub);
	}
}

bool PopupDriver::CloseWithEscape(WId id)
{
	m_x.pressKey("Escape");
	return m_x.waitFor([&] { return !m_x.isViewable(id); }, 2000);
}

void PopupDriver::Run(const PopupCase &c)
{
	SCOPED_TRACE(std::string(c.name) + " on " + m_setUp);
	m_known = ShownWindows();
	RetakeUnder();
	c.open(*this);
	const WId popup = WaitForNewWindow();
	EXPECT_NE(popup, 0u) << c.name << ": nothing came up";
	if (!popup)
		return;
	CheckPicture(c.name, c.look, popup, m_under);
	if (c.look == PopupLook::Menu)
		OpenSubMenus(c.name, popup);
	if (c.close) {
		OnUi([&] {
			if (QWidget *widget = ShownWidget(popup))
				c.close(widget);
		});
	} else if (!CloseWithEscape(popup)) {
		ADD_FAILURE() << c.name << ": Escape did not close it";
		OnUi([popup] {
			if (QWidget *widget = ShownWidget(popup))
				widget->close();
		});
	}
	EXPECT_TRUE(m_x.waitFor([&] { return !m_x.isViewable(popup); }, 2000)) << c.name << ": still up";
}
