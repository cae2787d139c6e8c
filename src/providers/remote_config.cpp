#include "providers/remote_config.hpp"

#include "base/ini.hpp"
#include "base/scope_exit.hpp"
#include "base/shell_quote.hpp"
#include "base/text.hpp"
#include "platform/environment.hpp"
#include "platform/files.hpp"
#include "platform/read_file.hpp"
#include "profiles/config_dir.hpp"
#include "profiles/rclone_config.hpp"
#include "profiles/remote_names.hpp"

#include <algorithm>
#include <chrono>
#include <thread>

namespace velto {

namespace {

/// The pairs of an `rclone config` run: those that rclone is given, and those that we write into the file beforehand,
/// since any local user can read a command line while rclone runs. Beside them, the line that the user is shown, which
/// holds every pair, in its order.
struct ConfigPairs {
    Strings arguments;
    IniValues written;
    Strings displayed;
};

/// A secret, or an address with a password in it.
bool is_kept_off_the_line(RemoteParameter const& parameter)
{
    return !parameter.value.empty() && (is_secret_key(parameter.key) || !password_in_url(parameter.value).empty());
}

void push_config_pair(ConfigPairs& pairs, RemoteParameter const& parameter)
{
    auto const& [key, value, field] = parameter;
    // A secret key hides the whole value, and an address its password; what else a value looks like does not count.
    Secrets secrets;
    secrets.add(password_in_url(value));
    auto const shown = is_secret_key(key) && !value.empty() ? std::string(redacted) : secrets.mask_known(value);

    Strings given;
    if (value.starts_with('-')) {
        // By itself, rclone would read the value as an option.
        given = { fmt::format("{}={}", key, value) };
        pairs.displayed.push_back(fmt::format("{}={}", key, shown));
    } else {
        given = { std::string(key), value };
        pairs.displayed.insert(pairs.displayed.end(), { std::string(key), shown });
    }
    if (is_kept_off_the_line(parameter))
        pairs.written.emplace_back(key, value);
    else
        pairs.arguments.insert(pairs.arguments.end(), given.begin(), given.end());
}

ConfigPairs config_pairs(RemoteParameters const& parameters, std::optional<IniSection> const& stored)
{
    ConfigPairs pairs;
    for (auto const& parameter : parameters) {
        // An empty value clears what the user has taken out of the profile.
        if (!parameter.value.empty() || (stored && !stored->value(parameter.key).empty()))
            push_config_pair(pairs, parameter);
    }
    return pairs;
}

/// "config", "create" or "update", the remote, its type when it is created, the pairs, and the file.
Strings config_line(std::string_view verb, std::string const& remote, std::string_view remote_type,
    Strings const& pairs, std::string const& config_path)
{
    Strings line { "config", std::string(verb), remote };
    if (verb == "create")
        line.emplace_back(remote_type);
    line.insert(line.end(), pairs.begin(), pairs.end());
    line.insert(line.end(), { "--config", config_path });
    return line;
}

/// rclone encrypts all of the file that follows its first comments, and reads none of it without the password.
bool is_encrypted(std::string_view config)
{
    for (auto const line : split_lines(config)) {
        auto const text = trim(line);
        if (!text.empty() && !text.starts_with('#') && !text.starts_with(';'))
            return text.starts_with("RCLONE_ENCRYPT_V");
    }
    return false;
}

/// rclone's words name the copy that it changed, which the user knows as the file itself.
CommandOutcome naming_the_file(CommandOutcome outcome, std::string const& copy_path, std::string const& config_path)
{
    outcome.standard_output = replace_all(outcome.standard_output, copy_path, config_path);
    outcome.standard_error = replace_all(outcome.standard_error, copy_path, config_path);
    return outcome;
}

Failure encrypted(std::string const& config_path)
{
    return failure(
        "Failed to write '{}': {}", config_path, "it is encrypted, and Velto can only add to an unencrypted one");
}

/// What a connect that was killed may have left beside its copy: rclone's own temporary copy, whose name ends in
/// digits, or its old one, or ours. The lock of the profiles keeps any other connect from using them meanwhile, and
/// each holds every secret of the file.
void remove_leftovers(std::string const& copy_path)
{
    auto const folder = platform::paths.parent(copy_path).value_or(".");
    auto const names = platform::paths.parse(copy_path).names;
    std::string_view const prefix = names.empty() ? copy_path : names.back();
    auto const is_digit = [](char letter) { return letter >= '0' && letter <= '9'; };
    auto const is_copy = [&](std::string_view name) {
        if (!name.starts_with(prefix))
            return false;
        name.remove_prefix(prefix.size());
        if (name == ".old" || name == ".tmp")
            return true;
        // On Windows, ours is named for the process that wrote it.
        if (name.starts_with('.') && name.ends_with(".tmp"))
            name = name.substr(1, name.size() - 5);
        return !name.empty() && std::ranges::all_of(name, is_digit);
    };
    for (auto const& entry :
        platform::list_directory_entries(folder).value_or(std::vector<platform::DirectoryEntry> {})) {
        if (entry.kind != platform::FileKind::Directory && is_copy(entry.name))
            std::ignore = platform::remove_file(platform::paths.join(folder, entry.name));
    }
}

/// Puts the remote, as rclone left it in the copy, into rclone.conf as the file is now, and keeps every other line as
/// it is: a running mount's rclone saves its renewed tokens there without our lock. The file is replaced only while it
/// still holds what the remote was put into, so a save of rclone's meanwhile is lost in the last moment before the
/// rename at most, as between two saves of rclone's own.
Result<> put_remote_in_place(
    Context const& context, std::string const& config_path, std::string const& remote, std::string_view changed)
{
    auto const deadline = std::chrono::steady_clock::now() + context.limits.lock;
    for (;;) {
        auto const current = TRY(read_rclone_config(context, config_path));
        if (is_encrypted(current))
            return encrypted(config_path);
        auto const spliced = with_ini_section_from(current, remote, changed);
        if (TRY(write_config_file_if(context, config_path, spliced,
                [&] { return rclone_config_still_holds(context, config_path, current); })))
            return {};
        if (std::chrono::steady_clock::now() >= deadline)
            return failure("Failed to write '{}': {}", config_path, "another program kept changing it");
        std::this_thread::sleep_for(platform::lock_retry_interval);
    }
}

Result<> run_delete(Context const& context, MountKind kind, std::string_view id)
{
    if (!TRY(remote_exists(context, kind, id)))
        return {};

    auto const config_path = TRY(rclone_config_path(context));
    Strings const arguments { "config", "delete", remote_name(kind, id), "--config", config_path };
    auto const outcome = TRY(run_command(context, arguments, context.limits.rclone_call));
    if (!outcome.success())
        return Failure(outcome.standard_error);
    return {};
}

}

Result<> check_remote_parameters(RemoteParameters const& parameters)
{
    auto const is_control = [](unsigned char byte) { return byte < 0x20 || byte == 0x7F; };
    for (auto const& [key, value, field] : parameters) {
        if (std::ranges::any_of(value, is_control))
            return failure("The field '{}' must not contain line breaks or other control characters.",
                field.empty() ? key : field);
        if (!survives_rclone_save(value))
            return failure("The field '{}' holds quotes or backticks that rclone reads, but cannot keep as they are "
                           "when it next saves the file.",
                field.empty() ? key : field);
    }
    return {};
}

Secrets secrets_of(Context const& context, MountProfile const& profile)
{
    Secrets secrets;
    secrets.add(read_remote(context, profile.kind, profile.id).value_or(std::nullopt));
    if (auto const kind = supported_kind(profile.kind)) {
        for (auto const& parameter : kind->remote_parameters(profile))
            secrets.add_parameter(parameter.key, parameter.value);
    }
    return secrets;
}

Result<DisplayedRun> save_remote(
    Context const& context, MountProfile const& profile, RemoteParameters const& parameters)
{
    auto const kind = TRY(supported_kind(profile.kind));
    auto const config_path = TRY(rclone_config_path(context));
    TRY(check_remote_parameters(parameters));
    auto secrets = secrets_of(context, profile);
    for (auto const& parameter : parameters)
        secrets.add_parameter(parameter.key, parameter.value);

    auto const lock = TRY(lock_profiles(context));
    auto const config = TRY(read_rclone_config(context, config_path));
    if (is_encrypted(config))
        return encrypted(config_path);

    // rclone changes a copy of the file, and the remote goes from the copy into the file only once rclone has finished
    // it and can read the copy back. So a failure, or a connect that is killed, leaves the file as it was, and no
    // half-made remote is ever in it.
    auto const remote = remote_name(profile.kind, profile.id);
    auto draft = config;
    auto stored = find_ini_section(config, remote);
    // Five kinds share one remote name, and an update cannot change a remote's type.
    if (stored && stored->value("type") != kind.remote_type) {
        draft = without_ini_section(draft, remote);
        stored.reset();
    }

    auto pairs = config_pairs(parameters, stored);
    std::string_view const verb = stored ? "update" : "create";
    auto const displayed = config_line(verb, remote, kind.remote_type, pairs.displayed, config_path);

    // rclone then reads the secrets from the file, also where it needs them to finish the remote, and so updates the
    // section that we have begun.
    bool const writes_first = !pairs.written.empty();
    if (writes_first) {
        if (!stored)
            pairs.written.insert(pairs.written.begin(), { "type", std::string(kind.remote_type) });
        draft = with_ini_values(draft, remote, pairs.written);
    }
    auto const copy_path = config_path + ".change";
    remove_leftovers(copy_path);
    ScopeExit const remove_copy([&] {
        std::ignore = platform::remove_file(copy_path);
        remove_leftovers(copy_path);
    });
    // The copy is ours alone: whatever is at its name is replaced, and nothing written where a link there leads.
    TRY(write_config_file(context, copy_path, draft, platform::Links::Replace));

    auto const arguments
        = config_line(writes_first ? "update" : verb, remote, kind.remote_type, pairs.arguments, copy_path);
    auto outcome = TRY(run_command(context, arguments, context.limits.rclone_call));
    if (outcome.success()) {
        // rclone writes some values in a form that it cannot read back, and then reads no remote of the file.
        auto const check
            = TRY(run_command(context, { "config", "dump", "--config", copy_path }, context.limits.rclone_call));
        if (!check.success())
            outcome = {
                .standard_output = outcome.standard_output, .standard_error = check.standard_error, .code = check.code
            };
    }

    // rclone may have renewed the token meanwhile. A copy that is not there is no remote at all, not an empty file.
    auto const changed = platform::read_text_file(copy_path).or_explain("Failed to read '{}': {}", copy_path);
    if (changed)
        secrets.add(find_ini_section(*changed, remote));
    if (outcome.success()) {
        if (!changed)
            return Failure(changed.error());
        TRY(put_remote_in_place(context, config_path, remote, *changed));
    }

    return DisplayedRun { join_shell_command("rclone", displayed),
        secrets.mask(naming_the_file(outcome, copy_path, config_path)) };
}

Result<> delete_remote(Context const& context, MountKind kind, std::string_view id)
{
    auto const lock = TRY(lock_profiles(context));
    return run_delete(context, kind, id);
}

}
