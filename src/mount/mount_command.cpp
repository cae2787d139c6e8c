/*
 * Turns a profile into the words of an `rclone mount` call and the environment that goes with
 * them. mount_command_of checks the profile, then lays down the remote, the target, the
 * configuration file and the options from rclone_mount_options_with_rc; build_mount_command and
 * mount_command_for_app wrap it and differ in how they report a failure. Each word pairs the real
 * argument with the text shown for it, so the call and its preview come from one list. The remote
 * control's port is computed from the profile rather than stored, so a later call finds the same
 * one again.
 */
#include "mount/mount_command.hpp"

#include "base/shell_quote.hpp"
#include "mount/adaptive_control.hpp"
#include "platform/mounts.hpp"
#include "profiles/config_dir.hpp"
#include "profiles/kinds.hpp"
#include "profiles/normalize.hpp"
#include "profiles/remote_names.hpp"
#include "rclone/secrets.hpp"

#include <algorithm>

namespace velto {

namespace {

// Compares the whole name before any "=", so `--rc-addr=x` sets `--rc-addr` but not `--rc`.
// Without "=", find gives npos and substr takes the entire token.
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
        // A value flag standing bare takes the next token with it, and one that comes last simply
        // ends the loop. The switch, and a value flag written with "=", lose only their own token.
        if (std::ranges::count(value_flags, token) != 0)
            ++index;
        else if (!is_set(switch_flag) && std::ranges::none_of(value_flags, is_set))
            kept.push_back(token);
    }
    return kept;
}

void add_unless_given(Strings& tokens, PresetOption option)
{
    // Whatever is in the list first wins, so the user's tokens must be there before any default is
    // offered.
    if (has_rclone_option(tokens, option.flag))
        return;
    tokens.emplace_back(option.flag);
    tokens.emplace_back(option.value);
}

Result<SupportedKind> check_mountable(MountProfile const& profile)
{
    if (is_blank(profile.target))
        return failure("Target path is required.");
    // A profile stored before the limit was checked.
    TRY(check_target_length(profile.target));
    auto const kind = TRY(supported_kind(profile.kind));
    // The kind names its indispensable field through a pointer to member, so kinds with different
    // fields share this one test.
    if (kind.required && is_blank(profile.*kind.required->member))
        return Failure(kind.required->missing_when_mounted);
    return kind;
}

/// The options of the user's that stay: those that would take the remote control or the process out of our hands go.
/// A certificate would make the remote control speak TLS, which nothing that calls it could check on loopback.
Strings users_options(std::string_view options)
{
    auto const words = split_words(options);
    Strings tokens(words.begin(), words.end());
    // From `--rc --rc-addr :5572 --transfers 8` only `--transfers 8` is left. `--rc-baseurl` is
    // not listed and stays, which is why rclone_rc_url has to look for it.
    tokens = without_flags(tokens, "--rc",
        { "--rc-addr", "--rc-user", "--rc-pass", "--rc-htpasswd", "--rc-realm", "--rc-cert", "--rc-key",
            "--rc-client-ca" });
    std::erase(tokens, "--rc-no-auth");
    return without_flags(tokens, "--daemon", { "--daemon-wait", "--daemon-timeout" });
}

/// What rclone's server takes a prefix to be: the text between the slashes at its ends, which a path must spell with
/// its other characters escaped.
std::string url_path_of_prefix(std::string_view prefix)
{
    // A prefix of slashes alone is used up here and gives an empty path.
    while (prefix.starts_with('/'))
        prefix.remove_prefix(1);
    while (prefix.ends_with('/'))
        prefix.remove_suffix(1);

    std::string path;
    for (unsigned char const character : prefix) {
        // Taken as unsigned, a byte above 127 formats as two hex digits: "é" in UTF-8 becomes
        // `%C3%A9`. The slash counts as plain, so inner slashes still separate path segments.
        bool const is_plain = (character >= 'a' && character <= 'z') || (character >= 'A' && character <= 'Z')
            || (character >= '0' && character <= '9') || std::string_view("-._~/").contains(character);
        path += is_plain ? std::string(1, static_cast<char>(character)) : fmt::format("%{:02X}", character);
    }
    return path;
}

// 32-bit FNV-1a, which relies on unsigned multiplication wrapping around. Mounts outlast the
// application, so a different hash would make a later run look for a running mount on another
// port.
uint32_t fnv1a(std::string_view bytes)
{
    uint32_t hash = 0x811C9DC5;
    for (unsigned char const byte : bytes)
        hash = (hash ^ byte) * 0x01000193;
    return hash;
}

}

Result<MountCommand> mount_command_of(
    MountProfile const& profile, std::string const& rclone_config, RcCredentials const& credentials)
{
    auto const kind = TRY(check_mountable(profile));
    // Trimming comes first, so that a slash behind leading blanks is found too: " /Photos" becomes
    // "Photos".
    auto const path = strip_leading(trim(profile.*kind.remote_path), '/');
    auto const remote = fmt::format("{}:{}", remote_name(profile.kind, profile.id), path);

    MountCommand command { .environment = credentials.environment() };
    auto const add = [&](std::string const& argument, std::string shown) {
        command.words.push_back({ argument, std::move(shown) });
    };
    add("mount", "mount");
    // Quoting goes into the shown text only; the argument keeps the plain path.
    for (auto const& quoted : { remote, platform::mount_argument(profile.target) })
        add(quoted, shell_quote(quoted));
    add("--config", "--config");
    add(rclone_config, shell_quote(rclone_config));
    for (auto const& option : rclone_mount_options_with_rc(profile.options, profile, credentials))
        add(option, option);
    // These two words have no argument, so arguments() passes over them and only the displayed
    // line mentions a password, in its redacted form.
    for (std::string_view const shown : { std::string_view("--rc-pass"), redacted })
        command.words.push_back({ std::nullopt, std::string(shown) });
    return command;
}

Result<MountCommand> mount_command_for_app(Context const& context, MountProfile const& profile)
{
    auto const rclone_config = TRY(rclone_config_path(context));
    // The login is made when the mount starts, and the line shows none.
    auto const credentials = shown_rc_credentials();
    // What stands in the way is the preview's to say, among its warnings.
    auto command = mount_command_of(profile, rclone_config, credentials);
    if (!command)
        return failure("Mount command could not be built for this profile.");
    return command;
}

MountCommand build_mount_command(
    MountProfile const& profile, std::string const& rclone_config, RcCredentials const& credentials, Strings& warnings)
{
    auto command = mount_command_of(profile, rclone_config, credentials);
    if (!command) {
        warnings.push_back(command.error());
        return {};
    }
    // The kind can be dereferenced here because mount_command_of has already failed for an
    // unsupported one. A profile that is not connected gets a warning and its command as well.
    if (!is_connected(profile))
        warnings.emplace_back(supported_kind(profile.kind)->not_connected_warning);
    return *command;
}

Strings MountCommand::arguments() const
{
    Strings arguments;
    for (auto const& word : words) {
        if (word.argument)
            arguments.push_back(*word.argument);
    }
    return arguments;
}

std::string MountCommand::display_line() const
{
    // An empty command shows nothing at all, rather than a bare "rclone".
    if (words.empty())
        return {};
    std::string line = "rclone";
    for (auto const& word : words)
        line.append(" ").append(word.shown);
    return line;
}

std::optional<std::string> MountCommand::value_of(std::string_view flag) const
{
    // Kept in a local because the iterator found below points into it. Words without an argument
    // are not in this copy, so asking for `--rc-pass` finds nothing although the displayed line
    // has it.
    auto const arguments = this->arguments();
    auto const option
        = std::ranges::find_if(arguments, [&](std::string const& token) { return sets_flag(token, flag); });
    // A bare flag at the very end has no value and counts as absent, whereas `--flag=` gives an
    // empty string.
    if (option == arguments.end() || (*option == flag && option + 1 == arguments.end()))
        return std::nullopt;
    return *option == flag ? option[1] : option->substr(flag.size() + 1);
}

void MountCommand::drop_option(std::string_view flag)
{
    // Matches a word that is exactly the flag; one written as `--flag=value` is not found and
    // stays.
    auto const option = std::ranges::find(words, std::optional<std::string>(flag), &Word::argument);
    // The distance is 0 when the flag was not found and 1 when it is the last word; in both cases
    // there is no pair to erase.
    if (words.end() - option < 2)
        return;
    words.erase(option, option + 2);
}

Strings rclone_mount_options_with_rc(
    std::string_view options, MountProfile const& profile, RcCredentials const& credentials)
{
    auto tokens = users_options(options);
    // Comes before the adaptive preset, so the cache mode is the user's or "full", and the preset
    // cannot change it.
    add_unless_given(tokens, { "--vfs-cache-mode", "full" });
    if (profile.adaptive_control_enabled) {
        for (auto const option : adaptive_preset(profile, local_machine_situation(profile.target)))
            add_unless_given(tokens, option);
    }

    // Needs no check for duplicates, since users_options has taken out the user's own settings of
    // these flags.
    tokens.insert(tokens.end(), { "--rc", "--rc-addr", rclone_rc_addr(profile), "--rc-user", credentials.user });
    return tokens;
}

bool has_rclone_option(std::span<std::string const> tokens, std::string_view flag)
{
    return std::ranges::any_of(tokens, [&](std::string const& token) { return sets_flag(token, flag); });
}

uint16_t rclone_rc_port(MountProfile const& profile)
{
    // Ports run from 55720 to 60719, so the sum fits 16 bits.
    constexpr uint32_t first_port = 55720;
    constexpr uint32_t port_count = 5000;

    // Target and name count only where the id is blank; with an id, editing them leaves the port
    // as it is.
    auto key = trim(profile.id);
    if (key.empty())
        key = trim(profile.target);
    if (key.empty())
        key = trim(profile.name);
    return static_cast<uint16_t>(first_port + (fnv1a(key) % port_count));
}

std::string rclone_rc_addr(MountProfile const& profile)
{
    return fmt::format("127.0.0.1:{}", rclone_rc_port(profile));
}

std::string rclone_rc_url(MountProfile const& profile)
{
    // rclone takes the last of a flag that is given twice.
    auto const tokens = users_options(profile.options);
    // A view into `tokens`, which must therefore live until the path is built. Each later match
    // replaces the earlier one, and a bare flag without a value after it is ignored.
    std::optional<std::string_view> prefix;
    for (size_t index = 0; index < tokens.size(); ++index) {
        std::string_view const token = tokens[index];
        if (token == "--rc-baseurl" && index + 1 < tokens.size())
            prefix = tokens[++index];
        else if (token.starts_with("--rc-baseurl="))
            prefix = token.substr(token.find('=') + 1);
    }
    auto const path = url_path_of_prefix(prefix.value_or(""));
    // The result ends in exactly one slash, ready for a method name: a prefix of `/drive/` gives
    // `/drive/` after the port, and no prefix gives `/`.
    return fmt::format("http://{}/{}", rclone_rc_addr(profile), path.empty() ? "" : path + "/");
}

}
