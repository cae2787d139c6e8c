/*
 * Makes, writes and reads the login of an rclone remote control. The user name is fixed, so the
 * random password alone sets one login apart from another.
 */
#include "mount/credentials.hpp"

#include "base/json.hpp"
#include "platform/files.hpp"
#include "platform/random.hpp"
#include "profiles/config_dir.hpp"

#include <array>

namespace velto {

namespace {

constexpr std::string_view rc_user = "velto";

}

Result<RcCredentials> new_rc_credentials()
{
    // 24 bytes become 48 hex digits, since {:02x} keeps leading zeros: 10 gives 0a.
    std::array<uint8_t, 24> bytes {};
    TRY(platform::fill_with_random(bytes));
    std::string password;
    for (auto const byte : bytes)
        password += fmt::format("{:02x}", byte);
    return RcCredentials { std::string(rc_user), std::move(password) };
}

RcCredentials shown_rc_credentials()
{
    return { std::string(rc_user), "" };
}

std::string credentials_text(RcCredentials const& credentials)
{
    return pretty_json({ { "user", credentials.user }, { "password", credentials.password } });
}

Result<RcCredentials> parse_credentials(std::string_view text)
{
    auto const json = TRY(parse_json(text));
    auto user = read_text(member(json, "user")).value_or("");
    auto password = read_text(member(json, "password")).value_or("");
    // A field that is absent or not text has become empty above, so one check covers these cases
    // too. The login for display, with its empty password, would be refused here.
    if (user.empty() || password.empty())
        return failure("the user name or the password is missing");
    return RcCredentials { std::move(user), std::move(password) };
}

Result<std::optional<RcCredentials>> shared_rc_credentials(Context const& context)
{
    auto const path = TRY(app_config_file(context, "remote-control.json"));
    // A missing file is an ordinary nothing, but one that cannot be parsed is a failure.
    if (platform::is_missing(path))
        return std::nullopt;
    return parse_credentials(TRY(read_config_file(path))).or_explain("Failed to read '{}': {}", path);
}

}
