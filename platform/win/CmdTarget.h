// CCmdTarget: the root of everything that has a message map (windows, threads, the application).
#pragma once

#include "win/MessageMap.h"

class CCmdTarget {
public:
	CCmdTarget() = default;
	virtual ~CCmdTarget() = default;
	CCmdTarget(const CCmdTarget &) = delete;
	CCmdTarget &operator=(const CCmdTarget &) = delete;

	virtual const AFX_MSGMAP *GetMessageMap() const;

protected:
	// The root of every chain: an empty table with no base.
	static const AFX_MSGMAP *GetThisMessageMap();
};
