#include "providers/authorize.hpp"

#include "base/shell_quote.hpp"
#include "providers/remote_config.hpp"

#include <algorithm>

namespace velto {

namespace {

std::string value_of(RemoteParameters const& parameters, std::string_view key)
{
    auto const found = std::ranges::find(parameters, key, &RemoteParameter::key);
    return found == parameters.end() ? "" : found->value;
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
    if (client_id.starts_with('-') || client_secret.starts_with('-'))
        arguments.emplace_back("--");
    // Even an empty secret is passed, because rclone reads a lone value as an encoded set of options.
    if (!client_id.empty())
        arguments.insert(arguments.end(), { client_id, client_secret });

    auto displayed = arguments;
    if (!client_secret.empty())
        displayed.back() = "***";

    auto outcome
        = TRY(context.queue.step_aside([&] { return run_command(context, arguments, context.limits.consent); }));
    if (!outcome.success())
        outcome = secrets_of(context, profile).mask(outcome);
    return DisplayedRun { join_shell_command("rclone", displayed), std::move(outcome) };
}

}
