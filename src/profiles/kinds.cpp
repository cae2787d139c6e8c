/*
 * Holds what sets one mount kind apart from another as data, so that callers read a row instead of
 * branching on the kind. One table describes the kinds that can be used, and a short one keeps
 * only the labels of the others. Both are merged at compile time into an array of labels indexed
 * by the enumeration's value, which serves the conversion in both directions. The connected flags
 * are read and set through the member pointers in the rows, so a kind without a row never counts
 * as connected.
 */
#include "profiles/kinds.hpp"

#include <algorithm>
#include <array>
#include <utility>

namespace velto {

namespace {

using enum MountKind;

// Fields that a row leaves out take the defaults of SupportedKind, and these carry meaning. Only
// the velto row sets its own remote prefix, so the other five share the default one. Only the s3
// row replaces `source` as the remote path, with its bucket. A row without `consent_failed`
// answers false to uses_oauth(), so that text must stay out of kinds that need no browser consent.
// The order of the rows matters too: code that walks them and keeps the first match depends on it.
constexpr std::array kinds {
    SupportedKind {
        .kind = Velto,
        .label = "velto",
        .connected = &MountProfile::velto_connected,
        .remote_type = "webdav",
        .remote_parameters = velto_remote_parameters,
        .remote_prefix = "velto-",
        .fallback_slug = "drive",
        .report_kind = "velto",
        .wrong_kind = "Velto connect can only be used with velto profiles.",
        .connect_succeeded = "Velto connected for '{}'.",
        .setup_failed = "Velto local adapter setup failed for '{}'.",
        .not_connected_warning = "Velto is not connected yet. Run Connect Velto first.",
        .connect_first = "Connect Velto before mounting this profile.",
        .remote_missing = "Velto local adapter remote is missing from the app config. Reconnect Velto first.",
    },
    SupportedKind {
        .kind = GoogleDrive,
        .label = "googleDrive",
        .connected = &MountProfile::google_drive_connected,
        .remote_type = "drive",
        .remote_parameters = google_drive_remote_parameters,
        .fallback_slug = "google-drive",
        .matched = MatchedField {
            .given = &MountProfile::google_drive_client_secret,
            .needed = &MountProfile::google_drive_client_id,
            .missing = "Google Drive client secret requires a matching client id.",
            .checked = Checked::ForEveryKind,
        },
        .report_kind = "oauth",
        .wrong_kind = "Google Drive OAuth can only be used with googleDrive profiles.",
        .connect_succeeded = "Google Drive connected for '{}'.",
        .setup_failed = "Google Drive remote setup failed for '{}'.",
        .consent_failed = "Google Drive OAuth failed for '{}'.",
        .not_connected_warning = "Google Drive OAuth is not connected yet. Run Connect Google Drive first.",
        .connect_first = "Connect Google Drive OAuth before mounting this profile.",
        .remote_missing = "Google Drive remote is missing from the app config. Reconnect OAuth first.",
    },
    SupportedKind {
        .kind = Dropbox,
        .label = "dropbox",
        .connected = &MountProfile::dropbox_connected,
        .remote_type = "dropbox",
        .remote_parameters = dropbox_remote_parameters,
        .fallback_slug = "dropbox",
        .matched = MatchedField {
            .given = &MountProfile::dropbox_client_secret,
            .needed = &MountProfile::dropbox_client_id,
            .missing = "Dropbox client secret requires a matching client id.",
        },
        .report_kind = "oauth",
        .wrong_kind = "Dropbox connect can only be used with dropbox profiles.",
        .connect_succeeded = "Dropbox connected for '{}'.",
        .setup_failed = "Dropbox remote setup failed for '{}'.",
        .consent_failed = "Dropbox OAuth failed for '{}'.",
        .not_connected_warning = "Dropbox OAuth is not connected yet. Run Connect Dropbox first.",
        .connect_first = "Connect Dropbox OAuth before mounting this profile.",
        .remote_missing = "Dropbox remote is missing from the app config. Reconnect OAuth first.",
    },
    SupportedKind {
        .kind = OneDrive,
        .label = "onedrive",
        .connected = &MountProfile::onedrive_connected,
        .remote_type = "onedrive",
        .remote_parameters = onedrive_remote_parameters,
        .fallback_slug = "onedrive",
        .matched = MatchedField {
            .given = &MountProfile::onedrive_client_secret,
            .needed = &MountProfile::onedrive_client_id,
            .missing = "OneDrive client secret requires a matching client id.",
        },
        .report_kind = "oauth",
        .wrong_kind = "OneDrive connect can only be used with onedrive profiles.",
        .connect_succeeded = "OneDrive connected for '{}'.",
        .setup_failed = "OneDrive remote setup failed for '{}'.",
        .consent_failed = "OneDrive OAuth failed for '{}'.",
        .not_connected_warning = "OneDrive OAuth is not connected yet. Run Connect OneDrive first.",
        .connect_first = "Connect OneDrive OAuth before mounting this profile.",
        .remote_missing = "OneDrive remote is missing from the app config. Reconnect OAuth first.",
    },
    SupportedKind {
        .kind = S3,
        .label = "s3",
        .connected = &MountProfile::s3_connected,
        .remote_type = "s3",
        .remote_parameters = s3_remote_parameters,
        .fallback_slug = "s3",
        .required = RequiredField {
            .member = &MountProfile::s3_bucket,
            .missing_when_saved = "S3 bucket is required for s3 profiles.",
            .missing_when_mounted = "S3 bucket is required.",
        },
        .matched = MatchedField {
            .given = &MountProfile::s3_access_key_id,
            .needed = &MountProfile::s3_secret_access_key,
            .missing = "S3 access key id requires a matching secret access key.",
        },
        .report_kind = "s3",
        .wrong_kind = "S3 connect can only be used with s3 profiles.",
        .connect_succeeded = "S3 connected for '{}'.",
        .setup_failed = "S3 remote setup failed for '{}'.",
        .remote_path = &MountProfile::s3_bucket,
        .not_connected_warning = "S3 remote is not connected yet. Run Connect S3 first.",
        .connect_first = "Connect S3 before mounting this profile.",
        .remote_missing = "S3 remote is missing from the app config. Reconnect S3 first.",
    },
    SupportedKind {
        .kind = Sftp,
        .label = "sftp",
        .connected = &MountProfile::sftp_connected,
        .remote_type = "sftp",
        .remote_parameters = sftp_remote_parameters,
        .fallback_slug = "sftp",
        .required = RequiredField {
            .member = &MountProfile::sftp_host,
            .missing_when_saved = "SFTP host is required for sftp profiles.",
            .missing_when_mounted = "SFTP host is required.",
        },
        .report_kind = "sftp",
        .wrong_kind = "SFTP connect can only be used with sftp profiles.",
        .connect_succeeded = "SFTP connected for '{}'.",
        .setup_failed = "SFTP remote setup failed for '{}'.",
        .not_connected_warning = "SFTP remote is not connected yet. Run Connect SFTP first.",
        .connect_first = "Connect SFTP before mounting this profile.",
        .remote_missing = "SFTP remote is missing from the app config. Reconnect SFTP first.",
    },
};

/// Kinds of earlier versions: their profiles are read and listed, but cannot be saved, connected or mounted.
constexpr std::array<std::pair<MountKind, std::string_view>, 4> stored_only_kinds { {
    { Smb, "smb" },
    { Nfs, "nfs" },
    { Rclone, "rclone" },
    { Custom, "custom" },
} };

// Custom must stay the last enumerator. A kind added before it raises this count and trips the
// assertion below until it has a row, but one added after it would leave the count as it is, and
// its label would be out of range.
constexpr auto kind_count = static_cast<size_t>(Custom) + 1; // The last one of the enumeration.

// The position in this array is the enumeration's value, whatever the order of the two tables:
// "s3" is in the fifth row above, but lands at index 7, the value of S3. The lambda runs at
// compile time, where a position out of range in at() stops the build.
constexpr auto labels = [] {
    std::array<std::string_view, kind_count> by_kind;
    for (auto const& row : kinds)
        by_kind.at(static_cast<size_t>(row.kind)) = row.label;
    for (auto const& [kind, label] : stored_only_kinds)
        by_kind.at(static_cast<size_t>(kind)) = label;
    return by_kind;
}();

// The sum alone would miss a kind listed twice while another is left out: that still makes 6 + 4 =
// 10 rows, but the slot of the missing kind stays empty, which the second condition catches.
static_assert(
    kinds.size() + stored_only_kinds.size() == kind_count && std::ranges::none_of(labels, &std::string_view::empty),
    "Each kind has one row, either a supported one or a stored one.");

}

// The span points into a table that lives as long as the program, so it may be kept.
std::span<SupportedKind const> supported_kinds()
{
    return kinds;
}

// Fails for the four kinds that are only stored, which makes it the gate that keeps them from
// being saved. The row is returned as a copy, but its texts and member pointers refer to static
// data and stay valid.
Result<SupportedKind> supported_kind(MountKind kind)
{
    auto const* const row = std::ranges::find(kinds, kind, &SupportedKind::kind);
    if (row == kinds.end())
        return failure("Velto supports velto, googleDrive, dropbox, onedrive, s3, and sftp profiles.");
    return *row;
}

// Works for stored-only kinds too, since their labels are in the same array. A value outside the
// enumeration makes at() throw.
std::string_view kind_label(MountKind kind)
{
    return labels.at(static_cast<size_t>(kind));
}

std::span<std::string_view const> kind_labels()
{
    return labels;
}

// The match is exact, including case, so "S3" finds nothing while "s3" does. No label is empty, so
// an empty text finds nothing either.
std::optional<MountKind> kind_labelled(std::string_view label)
{
    auto const* const found = std::ranges::find(labels, label);
    if (found == labels.end())
        return std::nullopt;
    // The reverse of kind_label: the distance from the start is the enumeration's value, so
    // "velto" at 0 gives Velto and "custom" at 9 gives Custom.
    return static_cast<MountKind>(found - labels.begin());
}

// Every row's flag is written, not just that of the profile's kind, so a flag left over from a
// former kind cannot survive. For an s3 profile and true, s3_connected becomes true and the other
// five false. A stored-only kind matches no row, so all six are cleared.
void set_connected(MountProfile& profile, bool connected)
{
    for (auto const& row : kinds)
        profile.*row.connected = connected && row.kind == profile.kind;
}

// Looks only at the flag of the profile's own kind; flags of other kinds are ignored, and a
// stored-only kind gives false.
bool is_connected(MountProfile const& profile)
{
    auto const row = supported_kind(profile.kind);
    return row && profile.*row->connected;
}

}
