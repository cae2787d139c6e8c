#include "rclone/secrets.hpp"

#include "base/json.hpp"
#include "base/text.hpp"

#include <algorithm>
#include <array>

namespace velto {

namespace {

// The last ones are never set by us, but a remote taken over from an earlier version or edited by hand may have them.
constexpr auto secret_keys = std::to_array<std::string_view>({ "client_secret", "token", "secret_access_key",
    "session_token", "pass", "key_file_pass", "key_pem", "bearer_token", "service_account_credentials" });

constexpr auto token_members = std::to_array<std::string_view>({ "access_token", "refresh_token" });

/// Where a secret that we may not know begins in a line: after "key = ", or at a token's JSON.
size_t start_of_secret(std::string_view line)
{
    if (auto const entry = split_once(line, '=');
        entry && is_secret_key(trim(entry->first)) && !is_blank(entry->second))
        return static_cast<size_t>(trim(entry->second).data() - line.data());

    auto start = std::string_view::npos;
    for (auto const name : token_members)
        start = std::min(start, line.find(fmt::format("\"{}\"", name)));
    return start == std::string_view::npos ? start : std::min(start, line.find('{'));
}

}

bool is_secret_key(std::string_view key)
{
    return std::ranges::count(secret_keys, key) != 0;
}

std::string password_in_url(std::string_view url)
{
    auto const scheme_end = url.find("://");
    if (scheme_end == std::string_view::npos)
        return {};
    auto const authority = split(url.substr(scheme_end + 3), '/').front();
    auto const login = split_once(authority.substr(0, authority.rfind('@')), ':');
    return login && authority.contains('@') ? std::string(login->second) : "";
}

void Secrets::add(std::string const& secret)
{
    if (is_blank(secret))
        return;
    m_secrets.insert(secret);

    auto const token = parse_json(secret).value_or(Json());
    for (auto const name : token_members)
        add(read_text(member(token, name)).value_or(""));
}

void Secrets::add_parameter(std::string_view key, std::string const& value)
{
    add(is_secret_key(key) ? value : password_in_url(value));
}

void Secrets::add(std::optional<IniSection> const& remote)
{
    if (!remote)
        return;
    for (auto const& [key, value] : remote->values)
        add_parameter(key, value);
}

std::string Secrets::mask(std::string_view text) const
{
    Strings lines;
    for (auto const line : split(text, '\n')) {
        auto const secret_start = start_of_secret(line);
        auto& masked = lines.emplace_back(mask_known(line.substr(0, secret_start)));
        if (secret_start != std::string_view::npos)
            masked += redacted;
    }
    return join(lines, "\n");
}

std::string Secrets::mask_known(std::string_view text) const
{
    std::string masked;
    for (auto rest = text; !rest.empty();) {
        auto const secret = std::ranges::find_if(m_secrets, [&](auto& known) { return rest.starts_with(known); });
        masked += secret == m_secrets.end() ? rest.substr(0, 1) : redacted;
        rest.remove_prefix(secret == m_secrets.end() ? 1 : secret->size());
    }
    return masked;
}

CommandOutcome Secrets::mask(CommandOutcome const& outcome) const
{
    return { mask(outcome.standard_output), mask(outcome.standard_error), outcome.code };
}

}
