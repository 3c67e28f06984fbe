// Modal runs a test expects. While the object lives, the window of each modal run that starts goes to the next
// step; when it goes, the hook before it is back, and the test fails for every step whose window never opened and
// for every run beyond the last step (that window is ended with IDCANCEL, so nothing waits for a user).
#pragma once

#include <functional>
#include <string>
#include <vector>

class CWnd;

struct ModalStep {
	std::string window;                    // what a failure calls the window the step waits for
	std::function<void(CWnd &window)> act; // looks at the window and ends its run
};

class ExpectModalRun {
public:
	// Given each window first; true takes it aside, out of the steps (a message box answered on the side).
	using Aside = std::function<bool(CWnd &window)>;

	explicit ExpectModalRun(std::vector<ModalStep> steps, Aside aside = {});
	// One window, opened times times, each run handed to act.
	ExpectModalRun(std::string window, std::function<void(CWnd &window)> act, int times = 1);
	~ExpectModalRun();
	ExpectModalRun(const ExpectModalRun &) = delete;
	ExpectModalRun &operator=(const ExpectModalRun &) = delete;

	// Runs handed to the steps so far (runs taken aside do not count).
	int runs() const { return m_runs; }

private:
	void Run(CWnd &window);

	std::vector<ModalStep> m_steps;
	Aside m_aside;
	int m_runs = 0;
	std::function<void(CWnd &)> m_previous;
};
