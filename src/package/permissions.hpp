#pragma once

#include "base/result.hpp"
#include "base/text.hpp"

#include <set>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace velto {

/// The one command that the shell itself offers the page: subscribing to an event.
inline constexpr std::string_view listen_command = "event.listen";

struct Permission {
    enum class Effect { Allow, Deny };

    std::string identifier;
    Effect effect;
    std::string command;
};

struct PermissionSet {
    std::vector<Permission> permissions;
    Strings default_set; ///< The identifiers that "default" stands for.
};

/// An "allow-" and a "deny-" permission for each command. The default set allows them all.
PermissionSet make_permission_set(std::span<std::string_view const> commands);

/// What the application's own page may do in one window.
struct Capability {
    std::string window;
    Strings permissions; ///< Identifiers.
};

struct Caller {
    std::string_view window;
    bool is_local; ///< Whether the calling page was served from the application's own origin.
};

/// A capability resolved to commands. What it does not allow is refused, and a denial outweighs an allowance.
class PermissionTable {
public:
    PermissionTable(PermissionSet const&, Capability const&);

    Result<> check(std::string_view command, Caller) const;

private:
    std::string m_window;
    std::set<std::string, std::less<>> m_allowed;
    std::set<std::string, std::less<>> m_denied;
};

}
