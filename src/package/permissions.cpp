/*
 * Turns command names into pairs of permissions, then resolves the identifiers that a capability
 * lists to two sets of commands. Identifiers matter only while the table is built; a check goes by
 * the command's own name.
 */
#include "package/permissions.hpp"

#include <algorithm>

namespace velto {

using enum Permission::Effect;

PermissionSet make_permission_set(std::span<std::string_view const> commands)
{
    PermissionSet set;
    for (auto const command : commands) {
        // The command "read_file" gets "allow-read-file" and "deny-read-file", but the permission
        // keeps the underscore, because that is the name a check looks up.
        auto const name = replace_all(command, "_", "-");
        set.permissions.push_back({ "allow-" + name, Allow, std::string(command) });
        set.permissions.push_back({ "deny-" + name, Deny, std::string(command) });
        set.default_set.push_back("allow-" + name);
    }
    return set;
}

PermissionTable::PermissionTable(PermissionSet const& set, Capability const& capability)
    : m_window(capability.window)
{
    for (auto const& [identifier, effect, command] : set.permissions) {
        // An identifier in the capability that matches no permission grants nothing and raises no
        // error.
        if (std::ranges::find(capability.permissions, identifier) != capability.permissions.end())
            (effect == Allow ? m_allowed : m_denied).insert(command);
    }
}

Result<> PermissionTable::check(std::string_view command, Caller caller) const
{
    bool const is_granted = m_allowed.contains(command) && caller.is_local && caller.window == m_window;
    if (!is_granted || m_denied.contains(command))
        return failure("Command {} not allowed by ACL", command);
    return {};
}

}
