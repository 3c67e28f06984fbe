// Run-time class records (RUNTIME_CLASS, DECLARE_DYNAMIC, DECLARE_DYNCREATE): a class's name, its base's record
// and, for dynamically creatable classes, a factory.
#pragma once

class CCmdTarget;

struct CRuntimeClass {
	const char *m_lpszClassName;
	CCmdTarget *(*m_pfnCreateObject)();
	const CRuntimeClass *m_pBaseClass;

	// IMPLEMENT_DYNAMIC stores a null factory, so a class that is not dynamically creatable gives
	// nullptr here rather than an object.
	CCmdTarget *CreateObject() const { return m_pfnCreateObject ? m_pfnCreateObject() : nullptr; }
	bool IsDerivedFrom(const CRuntimeClass *base) const
	{
		// The walk starts at this record itself, so a class counts as derived from itself. It
		// follows m_pBaseClass until a record whose base is null ends the chain.
		for (const CRuntimeClass *c = this; c; c = c->m_pBaseClass)
			if (c == base)
				return true;
		return false;
	}
};

#define RUNTIME_CLASS(className) (&className::class##className)

#define DECLARE_DYNAMIC(className) \
public: \
	static const CRuntimeClass class##className; \
	virtual const CRuntimeClass *GetRuntimeClass() const;

#define DECLARE_DYNCREATE(className) \
	DECLARE_DYNAMIC(className) \
	static CCmdTarget *CreateObject();

// The initializer follows the struct's field order: the class name as a string, then the factory,
// then the base's record.
#define ORVANE_IMPLEMENT_RUNTIMECLASS(className, baseClassRecord, factory) \
	const CRuntimeClass className::class##className = {#className, factory, baseClassRecord}; \
	const CRuntimeClass *className::GetRuntimeClass() const { return &className::class##className; }

#define IMPLEMENT_DYNAMIC(className, baseClassName) \
	ORVANE_IMPLEMENT_RUNTIMECLASS(className, RUNTIME_CLASS(baseClassName), nullptr)

// The factory allocates with new and returns the object as a CCmdTarget pointer, so the class must
// derive from CCmdTarget and have a default constructor.
#define IMPLEMENT_DYNCREATE(className, baseClassName) \
	CCmdTarget *className::CreateObject() { return new className; } \
	ORVANE_IMPLEMENT_RUNTIMECLASS(className, RUNTIME_CLASS(baseClassName), &className::CreateObject)
