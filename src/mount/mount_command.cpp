#include "mount/mount_command.hpp"

#include "base/shell_quote.hpp"
#include "mount/adaptive_control.hpp"
#include "platform/mounts.hpp"
#include "profiles/kinds.hpp"
#include "profiles/remote_names.hpp"
#include "rclone/secrets.hpp"

#include <algorithm>

namespace velto {

namespace {

bool sets_flag(std::string_view token, std::string_view flag)
{
    return token.substr(0, token.find('=')) == flag;
}

/// Drops a switch, and flags that take a value, whether that follows "=" or is the next token.
Strings without_flags(
    Strings const& tokens, std::string_view switch_flag, std::initializer_list<std::string_view> value_flags)
{
    Strings kept;
    for (size_t index = 0; index < tokens.size(); ++index) {
        auto const& token = tokens[index];
        auto const is_set = [&](std::string_view flag) { return sets_flag(token, flag); };
        if (std::ranges::count(value_flags, token) != 0)
            ++index;
        else if (!is_set(switch_flag) && std::ranges::none_of(value_flags, is_set))
            kept.push_back(token);
    }
    return kept;
}

void add_unless_given(Strings& tokens, PresetOption option)
{
    if (has_rclone_option(tokens, option.flag))
        return;
    tokens.emplace_back(option.flag);
    tokens.emplace_back(option.value);
}

Result<SupportedKind> check_mountable(MountProfile const& profile)
{
    if (is_blank(profile.target))
        return failure("Target path is required.");
    auto const kind = TRY(supported_kind(profile.kind));
    if (kind.required && is_blank(profile.*kind.required->member))
        return Failure(kind.required->missing_when_mounted);
    return kind;
}

uint32_t fnv1a(std::string_view bytes)
{
    uint32_t hash = 0x811C9DC5;
    for (unsigned char const byte : bytes)
        hash = (hash ^ byte) * 0x01000193;
    return hash;
}

}

MountCommand build_mount_command(
    MountProfile const& profile, std::string const& rclone_config, RcCredentials const& credentials, Strings& warnings)
{
    auto const kind = check_mountable(profile);
    if (!kind) {
        warnings.push_back(kind.error());
        return {};
    }
    if (!is_connected(profile))
        warnings.emplace_back(kind->not_connected_warning);

    auto const path = strip_leading(trim(profile.*kind->remote_path), '/');
    auto const remote = fmt::format("{}:{}", remote_name(profile.kind, profile.id), path);
    auto const target = platform::mount_argument(profile.target);
    auto const options = rclone_mount_options_with_rc(profile.options, profile, credentials);

    MountCommand command {
        .display_line = fmt::format("rclone mount {} {} --config {} {} --rc-pass {}", shell_quote(remote),
            shell_quote(target), shell_quote(rclone_config), join(options, " "), redacted),
        .arguments = { "mount", remote, target, "--config", rclone_config },
        .environment = credentials.environment(),
    };
    command.arguments.insert(command.arguments.end(), options.begin(), options.end());
    return command;
}

std::optional<std::string> MountCommand::value_of(std::string_view flag) const
{
    auto const option
        = std::ranges::find_if(arguments, [&](std::string const& token) { return sets_flag(token, flag); });
    if (arguments.end() - option < 2)
        return std::nullopt;
    return *option == flag ? option[1] : option->substr(flag.size() + 1);
}

void MountCommand::drop_option(std::string_view flag)
{
    auto const option = std::ranges::find(arguments, flag);
    if (arguments.end() - option < 2)
        return;
    display_line = replace_all(display_line, fmt::format(" {} {}", flag, option[1]), "");
    arguments.erase(option, option + 2);
}

Strings rclone_mount_options_with_rc(
    std::string_view options, MountProfile const& profile, RcCredentials const& credentials)
{
    auto const words = split_words(options);
    Strings tokens(words.begin(), words.end());
    tokens = without_flags(tokens, "--rc", { "--rc-addr", "--rc-user", "--rc-pass", "--rc-htpasswd", "--rc-realm" });
    std::erase(tokens, "--rc-no-auth");
    tokens = without_flags(tokens, "--daemon", { "--daemon-wait", "--daemon-timeout" });

    add_unless_given(tokens, { "--vfs-cache-mode", "full" });
    if (profile.adaptive_control_enabled) {
        for (auto const option : adaptive_preset(profile, local_machine_situation(profile.target)))
            add_unless_given(tokens, option);
    }

    tokens.insert(tokens.end(), { "--rc", "--rc-addr", rclone_rc_addr(profile), "--rc-user", credentials.user });
    return tokens;
}

bool has_rclone_option(std::span<std::string const> tokens, std::string_view flag)
{
    return std::ranges::any_of(tokens, [&](std::string const& token) { return sets_flag(token, flag); });
}

std::string rclone_rc_addr(MountProfile const& profile)
{
    constexpr uint32_t first_port = 55720;
    constexpr uint32_t port_count = 5000;

    auto key = trim(profile.id);
    if (key.empty())
        key = trim(profile.target);
    if (key.empty())
        key = trim(profile.name);
    return fmt::format("127.0.0.1:{}", first_port + (fnv1a(key) % port_count));
}

}
