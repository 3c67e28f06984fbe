// Window timers: one Qt timer per (window, id), owned by one long-lived object on the user-interface thread,
// so a handler may kill its own timer or destroy its window while the timer event is being delivered.
#pragma once

#include "win/Wnd.h"

#include <QObject>

#include <map>
#include <utility>

namespace orvane::win {

class TimerHub : public QObject {
public:
	static TimerHub *Instance();

	UINT_PTR Set(HWND hWnd, UINT_PTR id, UINT elapse, TIMERPROC proc);
	bool Kill(HWND hWnd, UINT_PTR id);
	void KillAll(HWND hWnd);
	bool Has(HWND hWnd, UINT_PTR id) const { return m_byWindow.count({hWnd, id}) != 0; }

protected:
	void timerEvent(QTimerEvent *event) override;

private:
	struct Timer {
		HWND hWnd;
		UINT_PTR id;
		TIMERPROC proc;
	};
	std::map<int, Timer> m_byQtId;
	std::map<std::pair<HWND, UINT_PTR>, int> m_byWindow;
};

} // namespace orvane::win
