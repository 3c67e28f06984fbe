/*
 * Installs a modal-run hook that hands each window to the next expected step, unless the aside
 * check takes it first, and counts the runs handed on. The destructor puts the earlier hook back
 * and reports every step that was never reached.
 */
#include "support/ModalRun.h"

#include "win/TestSeams.h"
#include "win/Wnd.h"

#include <gtest/gtest.h>

#include <QString>

namespace {

// With times 3 the steps are named "X (run 1 of 3)" through "X (run 3 of 3)"; a single run keeps
// the bare name.
std::vector<ModalStep> Repeated(const std::string &window, const std::function<void(CWnd &)> &act, int times)
{
	std::vector<ModalStep> steps;
	for (int run = 1; run <= times; ++run)
		steps.push_back(
		    {times == 1 ? window : window + " (run " + std::to_string(run) + " of " + std::to_string(times) + ")",
		     act});
	return steps;
}

} // namespace

ExpectModalRun::ExpectModalRun(std::vector<ModalStep> steps, Aside aside)
    : m_steps(std::move(steps)), m_aside(std::move(aside))
{
	// The hook captures this, which is why copying is deleted.
	m_previous = SetModalRunHook([this](CWnd &window) { Run(window); });
}

ExpectModalRun::ExpectModalRun(std::string window, std::function<void(CWnd &)> act, int times)
    : ExpectModalRun(Repeated(window, act, times))
{
}

ExpectModalRun::~ExpectModalRun()
{
	SetModalRunHook(std::move(m_previous));
	for (size_t step = size_t(m_runs); step < m_steps.size(); ++step)
		ADD_FAILURE() << "the " << m_steps[step].window << " never opened (modal run " << step + 1 << " of "
		              << m_steps.size() << ")";
}

void ExpectModalRun::Run(CWnd &window)
{
	if (m_aside && m_aside(window))
		return;
	// The count rises even past the last step, so each extra run gets its own number in the
	// failure. The destructor's loop then starts beyond the end and reports nothing.
	const size_t step = size_t(m_runs++);
	if (step < m_steps.size()) {
		m_steps[step].act(window);
		return;
	}
	ADD_FAILURE() << "modal run " << step + 1 << " opened (window \""
	              << QString::fromStdWString(window.GetWindowTextString().str()).toStdString() << "\"), after the "
	              << m_steps.size() << " expected";
	window.EndDialog(IDCANCEL);
}
