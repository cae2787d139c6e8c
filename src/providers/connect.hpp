#pragma once

#include "base/context.hpp"
#include "profiles/change_order.hpp"
#include "profiles/profile.hpp"
#include "rclone/action_report.hpp"

namespace velto {

/// Saves the profile, which must be of this kind, and then gives it its remote. A run of rclone that fails is told in
/// the report, and leaves the profile saved.
Result<Completed> connect_profile(Context const&, MountKind, MountProfile const&, PlaceAmongChanges);

// The bridge has one connect command per kind, and each refuses a profile of another kind.
// clang-format off
inline auto connect_velto(Context const& context, MountProfile const& profile, PlaceAmongChanges place) { return connect_profile(context, MountKind::Velto, profile, std::move(place)); }
inline auto connect_google_drive(Context const& context, MountProfile const& profile, PlaceAmongChanges place) { return connect_profile(context, MountKind::GoogleDrive, profile, std::move(place)); }
inline auto connect_dropbox(Context const& context, MountProfile const& profile, PlaceAmongChanges place) { return connect_profile(context, MountKind::Dropbox, profile, std::move(place)); }
inline auto connect_onedrive(Context const& context, MountProfile const& profile, PlaceAmongChanges place) { return connect_profile(context, MountKind::OneDrive, profile, std::move(place)); }
inline auto connect_s3(Context const& context, MountProfile const& profile, PlaceAmongChanges place) { return connect_profile(context, MountKind::S3, profile, std::move(place)); }
inline auto connect_sftp(Context const& context, MountProfile const& profile, PlaceAmongChanges place) { return connect_profile(context, MountKind::Sftp, profile, std::move(place)); }
// clang-format on

}
