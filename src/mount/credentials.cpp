#include "mount/credentials.hpp"

#include "base/json.hpp"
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
    auto text = TRY(read_config_file(path));
    if (text.empty()) {
        auto const password = TRY(new_password().or_explain("Failed to write '{}': {}", path));
        text = pretty_json({ { "user", "velto" }, { "password", password } });
        TRY(write_config_file(path, text));
    }
    return parse_credentials(text).or_explain("Failed to read '{}': {}", path);
}

}
