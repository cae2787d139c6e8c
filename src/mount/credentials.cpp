#include "mount/credentials.hpp"

#include "base/json.hpp"
#include "platform/files.hpp"
#include "platform/random.hpp"
#include "profiles/config_dir.hpp"

#include <array>

namespace velto {

namespace {

Result<std::string> new_password()
{
    std::array<uint8_t, 24> bytes {};
    TRY(platform::fill_with_random(bytes));
    std::string password;
    for (auto const byte : bytes)
        password += fmt::format("{:02x}", byte);
    return password;
}

Result<RcCredentials> parse_credentials(std::string_view text)
{
    auto const json = TRY(parse_json(text));
    auto user = read_text(member(json, "user")).value_or("");
    auto password = read_text(member(json, "password")).value_or("");
    if (user.empty() || password.empty())
        return failure("the user name or the password is missing");
    return RcCredentials { std::move(user), std::move(password) };
}

}

Result<RcCredentials> rclone_rc_credentials(Context const& context)
{
    auto const path = TRY(app_config_file(context, "remote-control.json"));
    if (platform::is_missing(path)) {
        // Two first starts at once must not give their mounts a password each: one of them creates the file, and
        // both use what it holds.
        auto const password = TRY(new_password().or_explain("Failed to write '{}': {}", path));
        TRY(create_config_file(context, path, pretty_json({ { "user", "velto" }, { "password", password } })));
    }
    return parse_credentials(TRY(read_config_file(path))).or_explain("Failed to read '{}': {}", path);
}

}
