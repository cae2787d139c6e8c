/*
 * Connects a profile in two stages: it saves the edited profile, then creates or updates the
 * rclone remote. For a kind with OAuth, the browser consent runs in between and adds its token to
 * the parameters. Each stage takes the profiles lock for itself, so the list can change during the
 * consent, and the second stage reads it again. A run of rclone that fails becomes a report, while
 * other failures are returned as errors.
 */
#include "providers/connect.hpp"

#include "profiles/config_dir.hpp"
#include "profiles/kinds.hpp"
#include "profiles/normalize.hpp"
#include "profiles/remote_names.hpp"
#include "profiles/store.hpp"
#include "providers/authorize.hpp"
#include "providers/oauth_token.hpp"
#include "providers/remote_config.hpp"
#include "rclone/remote_alias.hpp"

namespace velto {

namespace {

Result<MountProfile> save_before_connecting(
    Context const& context, SupportedKind const& kind, MountProfile const& edited, PlaceAmongChanges place)
{
    auto const lock = TRY(lock_profiles(context, std::move(place)));
    auto const profiles = TRY(read_profiles(context));
    auto profile = TRY(normalize_profile(edited, profiles));
    if (profile.kind != kind.kind)
        return Failure(kind.wrong_kind);
    // This comes before the profile is stored, so that a value rclone could not keep is refused
    // while profiles.json is still unchanged.
    TRY(check_remote_parameters(kind.remote_parameters(profile)));

    auto const stored = find_profile(profiles, profile.id);
    // The edited profile's own flag is not believed. It stays connected only if the stored one
    // was, under the same kind: a new profile, or one changed from Dropbox to S3, starts as not
    // connected.
    set_connected(profile, stored && stored->kind == profile.kind && is_connected(*stored));
    TRY(store_profile(context, profiles, profile));
    return profile;
}

/// The connect may have waited long, so what it saved at first is never written again.
Result<DisplayedRun> write_remote(
    Context const& context, SupportedKind const& kind, MountProfile const& profile, RemoteParameters const& parameters)
{
    auto const lock = TRY(lock_profiles(context));
    auto const profiles = TRY(read_profiles(context));
    // During the consent the profile may have been deleted, which fails in find_profile, or given
    // another kind. Either way no remote is written for it.
    if (TRY(find_profile(profiles, profile.id)).kind != profile.kind)
        return Failure(kind.wrong_kind);

    auto run = TRY(save_remote(context, profile, parameters));
    if (run.outcome.success()) {
        // Reading derives the connected flag from the new remote.
        auto const connected_profiles = TRY(read_profiles(context));
        TRY(write_profiles(context, connected_profiles));
    }
    return run;
}

// Expects a run whose secrets are already masked: save_remote masks its own, and ask_for_consent
// masks a failed one, the only consent that is reported.
Completed reported(
    SupportedKind const& kind, MountProfile const& profile, DisplayedRun const& run, std::string_view message)
{
    // rclone names the profile's remote, which the user knows by the profile's name.
    RemoteAlias const alias { { remote_name(profile.kind, profile.id) }, profile.name };
    return {
        .focus_id = profile.id,
        .report = {
            .kind = std::string(kind.report_kind),
            .target = profile.target,
            .command = run.display_line,
            .outcome = { run.outcome.standard_output, alias.apply(run.outcome.standard_error), run.outcome.code },
            .message = fmt::format(fmt::runtime(message), profile.name),
        },
    };
}

}

Result<Completed> connect_profile(
    Context const& context, MountKind kind, MountProfile const& edited, PlaceAmongChanges place)
{
    auto const row = TRY(supported_kind(kind));
    auto const profile = TRY(save_before_connecting(context, row, edited, std::move(place)));
    auto parameters = row.remote_parameters(profile);

    std::string consent_line;
    if (row.uses_oauth()) {
        auto const consent = TRY(ask_for_consent(context, profile));
        if (!consent.outcome.success())
            return reported(row, profile, consent, row.consent_failed);
        // Only the line is kept from a consent that succeeded, because its output holds the token.
        consent_line = consent.display_line + '\n';

        auto token = TRY(extract_google_drive_token(consent.outcome.standard_output, consent.outcome.standard_error));
        parameters.push_back({ "token", std::move(token) });
        // Or rclone would open the browser for a second consent.
        parameters.push_back({ "config_refresh_token", "false" });
    }

    auto setup = TRY(write_remote(context, row, profile, parameters));
    // The report then shows both commands in the order they ran. Without OAuth the consent line is
    // empty and nothing is put in front.
    setup.display_line.insert(0, consent_line);
    return reported(row, profile, setup, setup.outcome.success() ? row.connect_succeeded : row.setup_failed);
}

}
