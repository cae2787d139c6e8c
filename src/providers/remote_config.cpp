#include "providers/remote_config.hpp"

#include "base/shell_quote.hpp"
#include "profiles/config_dir.hpp"
#include "profiles/remote_names.hpp"

#include <algorithm>

namespace velto {

namespace {

/// An argument list, and beside it the copy that the user is shown.
struct ConfigLine {
    Strings arguments;
    Strings displayed;

    void push(std::string_view argument) { push(argument, argument); }

    void push(std::string_view argument, std::string_view shown)
    {
        arguments.emplace_back(argument);
        displayed.emplace_back(shown);
    }
};

void push_config_pair(ConfigLine& line, RemoteParameter const& parameter)
{
    auto const& [key, value, field] = parameter;
    // A secret key hides the whole value, and an address its password; what else a value looks like does not count.
    Secrets secrets;
    secrets.add(password_in_url(value));
    auto const shown = is_secret_key(key) && !value.empty() ? std::string(redacted) : secrets.mask_known(value);
    if (value.starts_with('-')) {
        // By itself, rclone would read the value as an option.
        line.push(fmt::format("{}={}", key, value), fmt::format("{}={}", key, shown));
    } else {
        line.push(key);
        line.push(value, shown);
    }
}

ConfigLine create_or_update_line(SupportedKind const& kind, MountProfile const& profile,
    RemoteParameters const& parameters, std::optional<IniSection> const& stored, std::string const& config_path)
{
    ConfigLine line;
    line.push("config");
    line.push(stored ? "update" : "create");
    line.push(remote_name(profile.kind, profile.id));
    if (!stored)
        line.push(kind.remote_type);

    for (auto const& parameter : parameters) {
        // An empty value clears what the user has taken out of the profile.
        if (!parameter.value.empty() || (stored && !stored->value(parameter.key).empty()))
            push_config_pair(line, parameter);
    }

    line.push("--config");
    line.push(config_path);
    return line;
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
    auto secrets = secrets_of(context, profile);
    for (auto const& parameter : parameters)
        secrets.add_parameter(parameter.key, parameter.value);

    // Five kinds share one remote name, and an update cannot change a remote's type.
    auto stored = TRY(read_remote(context, profile.kind, profile.id));
    if (stored && stored->value("type") != kind.remote_type) {
        if (auto const deleted = run_delete(context, profile.kind, profile.id); !deleted)
            return Failure(secrets.mask(deleted.error()));
        stored.reset();
    }

    auto const line = create_or_update_line(kind, profile, parameters, stored, config_path);
    auto const outcome = TRY(run_command(context, line.arguments, context.limits.rclone_call));

    // rclone may have renewed the token meanwhile.
    secrets.add(read_remote(context, profile.kind, profile.id).value_or(std::nullopt));

    // Half a remote would count as connected, and never mount.
    if (!outcome.success() && !stored)
        std::ignore = run_delete(context, profile.kind, profile.id);

    return DisplayedRun { join_shell_command("rclone", line.displayed), secrets.mask(outcome) };
}

Result<> delete_remote(Context const& context, MountKind kind, std::string_view id)
{
    auto const lock = TRY(lock_profiles(context));
    return run_delete(context, kind, id);
}

}
