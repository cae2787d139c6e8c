#include "providers/authorize.hpp"

#include "base/shell_quote.hpp"
#include "profiles/config_dir.hpp"
#include "providers/remote_config.hpp"

#include <algorithm>

namespace velto {

namespace {

std::string value_of(RemoteParameters const& parameters, std::string_view key)
{
    auto const found = std::ranges::find(parameters, key, &RemoteParameter::key);
    return found == parameters.end() ? "" : found->value;
}

/// rclone reads a backend's options from variables such as RCLONE_DRIVE_CLIENT_ID.
std::string variable_prefix(std::string_view remote_type)
{
    std::string prefix = "RCLONE_";
    std::ranges::transform(remote_type, std::back_inserter(prefix),
        [](char letter) { return letter >= 'a' && letter <= 'z' ? static_cast<char>(letter - 'a' + 'A') : letter; });
    return prefix + '_';
}

}

Result<DisplayedRun> ask_for_consent(Context const& context, MountProfile const& profile)
{
    auto const kind = TRY(supported_kind(profile.kind));
    auto const parameters = kind.remote_parameters(profile);
    auto const scope = value_of(parameters, "scope");
    auto const client_id = value_of(parameters, "client_id");
    auto const client_secret = value_of(parameters, "client_secret");

    Strings arguments { "authorize", std::string(kind.remote_type) };
    if (!scope.empty())
        arguments.push_back("--drive-scope=" + scope);
    auto displayed = arguments;

    // Or rclone would read the user's own configuration, and ask for its password if that is encrypted.
    arguments.insert(arguments.end(), { "--config", TRY(rclone_config_path(context)) });

    // The consent can take minutes, and meanwhile any local user can read a command line, but not the environment.
    Environment environment;
    if (!client_id.empty()) {
        environment[variable_prefix(kind.remote_type) + "CLIENT_ID"] = client_id;
        environment[variable_prefix(kind.remote_type) + "CLIENT_SECRET"] = client_secret;

        // The user is shown the line that would do the same by hand. There, even an empty secret is given, because
        // rclone reads a lone value as an encoded set of options.
        if (client_id.starts_with('-') || client_secret.starts_with('-'))
            displayed.emplace_back("--");
        displayed.insert(displayed.end(), { client_id, client_secret.empty() ? "" : "***" });
    }

    auto outcome = TRY(
        context.queue.step_aside([&] { return run_command(context, arguments, context.limits.consent, environment); }));
    if (!outcome.success())
        outcome = secrets_of(context, profile).mask(outcome);
    return DisplayedRun { join_shell_command("rclone", displayed), std::move(outcome) };
}

}
