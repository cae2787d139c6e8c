#pragma once

#include "base/ini.hpp"
#include "rclone/action_report.hpp"

#include <functional>
#include <set>

namespace velto {

inline constexpr std::string_view redacted = "[redacted]";

/// Whether rclone keeps a secret under this key of a remote.
bool is_secret_key(std::string_view key);

/// The password in an address such as "http://user:password@host/"; empty for any other text.
std::string password_in_url(std::string_view);

/// Keeps secrets out of what rclone prints: it shows a remote whole, and may quote its own arguments.
class Secrets {
public:
    /// For an OAuth token, its parts become secrets of their own.
    void add(std::string const& secret);
    void add_parameter(std::string_view key, std::string const& value);
    void add(std::optional<IniSection> const& remote);

    /// Masks the known secrets, and whatever stands where rclone prints one.
    std::string mask(std::string_view) const;
    /// Masks the known secrets only: for a text that we wrote ourselves, where a value may look like anything.
    std::string mask_known(std::string_view) const;
    CommandOutcome mask(CommandOutcome const&) const;

private:
    // In descending order, so that a secret is masked before another that is only its beginning.
    std::set<std::string, std::greater<>> m_secrets;
};

}
