#pragma once

#include "profiles/profile.hpp"
#include "profiles/remote_parameters.hpp"

#include <optional>
#include <span>
#include <string_view>

namespace velto {

/// A field without which a profile can be neither saved nor mounted.
struct RequiredField {
    TextField member;
    std::string_view missing_when_saved;
    std::string_view missing_when_mounted; ///< A warning of the preview.
};

enum class Checked { ForItsKind, ForEveryKind };

/// A field that may only be given together with another one.
struct MatchedField {
    TextField given;
    TextField needed;
    std::string_view missing;
    Checked checked = Checked::ForItsKind;
};

/// A kind that can be saved, connected and mounted: all that any layer needs to know of it, in one row. The rows are
/// kept here, beside the record, because every layer from the store up reads them and none may reach above itself.
/// Each `{}` takes the profile's name.
struct SupportedKind {
    MountKind kind;
    std::string_view label; ///< As it is written in JSON.
    FlagField connected;

    // The rclone remote that backs a profile of the kind.
    std::string_view remote_type;
    RemoteParameters (*remote_parameters)(MountProfile const&);
    std::string_view remote_prefix = "tessaro-"; ///< An earlier name of the product; stored remotes rely on it.
    std::string_view fallback_slug;

    // What a save checks, beyond what every kind needs.
    std::optional<RequiredField> required = std::nullopt;
    std::optional<MatchedField> matched = std::nullopt;

    // Connecting.
    std::string_view report_kind;
    std::string_view wrong_kind;
    std::string_view connect_succeeded;
    std::string_view setup_failed;
    std::string_view consent_failed = {}; ///< Only for a kind that asks the user's consent in the browser.

    // Mounting.
    TextField remote_path = &MountProfile::source;
    std::string_view not_connected_warning;
    std::string_view connect_first;
    std::string_view remote_missing;

    bool uses_oauth() const { return !consent_failed.empty(); }
};

std::span<SupportedKind const> supported_kinds();

Result<SupportedKind> supported_kind(MountKind);

/// Every kind's written value, in the order of the enumeration.
std::span<std::string_view const> kind_labels();
std::optional<MountKind> kind_labelled(std::string_view);

/// Sets the flag of the profile's own kind and clears the other five.
void set_connected(MountProfile&, bool);
bool is_connected(MountProfile const&);

}
