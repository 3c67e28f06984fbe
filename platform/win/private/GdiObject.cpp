#include "win/GdiObject.h"

#include <memory>
#include <unordered_map>

namespace {

// Wrappers that own their handle, by handle.
std::unordered_map<HGDIOBJ, CGdiObject *> &attached()
{
	static auto *map = new std::unordered_map<HGDIOBJ, CGdiObject *>;
	return *map;
}

// Wrappers made by FromHandle. They own nothing and are kept for the life of the program (handles are never
// reused, so a wrapper never comes to name another object).
std::unordered_map<HGDIOBJ, std::unique_ptr<CGdiObject>> &temporaries()
{
	static auto *map = new std::unordered_map<HGDIOBJ, std::unique_ptr<CGdiObject>>;
	return *map;
}

} // namespace

CGdiObject::~CGdiObject() { DeleteObject(); }

CGdiObject *CGdiObject::TemporaryFor(HGDIOBJ object, CGdiObject *(*make)())
{
	if (!object)
		return nullptr;
	if (auto it = attached().find(object); it != attached().end())
		return it->second;
	auto &slot = temporaries()[object];
	if (!slot) {
		slot.reset(make());
		slot->m_hObject = object;
	}
	return slot.get();
}

CGdiObject *CGdiObject::FromHandle(HGDIOBJ object)
{
	return TemporaryFor(object, [] { return new CGdiObject; });
}

BOOL CGdiObject::Attach(HGDIOBJ object)
{
	if (!object || m_hObject)
		return FALSE;
	m_hObject = object;
	attached()[object] = this;
	return TRUE;
}

HGDIOBJ CGdiObject::Detach()
{
	HGDIOBJ object = m_hObject;
	if (object) {
		if (auto it = attached().find(object); it != attached().end() && it->second == this)
			attached().erase(it);
	}
	m_hObject = nullptr;
	return object;
}

BOOL CGdiObject::DeleteObject()
{
	if (!m_hObject)
		return FALSE;
	// A wrapper that FromHandle made does not own its handle: it only lets go of it.
	if (auto it = temporaries().find(m_hObject); it != temporaries().end() && it->second.get() == this) {
		m_hObject = nullptr;
		return FALSE;
	}
	return ::DeleteObject(Detach());
}

BOOL CGdiObject::CreateStockObject(int index)
{
	HGDIOBJ object = ::GetStockObject(index);
	return object ? Attach(object) : FALSE;
}
