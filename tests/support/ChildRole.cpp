/*
 * A function-local static map lets namespace-scope initialisers in any file register, whatever
 * order they run in.
 */
#include "support/ChildRole.h"

#include <map>

namespace {

std::map<std::string, ChildRole> &roles()
{
	static std::map<std::string, ChildRole> registered;
	return registered;
}

} // namespace

bool RegisterChildRole(const std::string &name, ChildRole role)
{
	// Registering a name again replaces the earlier role.
	roles()[name] = std::move(role);
	return true;
}

int RunChildRole(const std::string &name)
{
	const auto found = roles().find(name);
	return found == roles().end() ? 127 : found->second();
}
