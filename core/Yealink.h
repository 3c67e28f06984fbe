// The handset device of the main window. No handset is ever reported, so callers keep their own paths.
#pragma once

#include "core/ThreadMutex.h"

#include "win/CString.h"

#include <cstdint>

class Yealink {
public:
	Yealink() = default;
	virtual ~Yealink() = default;

	bool IsPresent() const;
	void SetDialText(const CString &text);

private:
	ThreadMutex m_lock; // never taken: nothing here does work
	std::int32_t m_device = 0;
	std::int32_t m_state = 0;
	CString m_dialText;
	CString m_deviceName;
};
