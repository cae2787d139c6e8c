/*
 * Builds one list of mounts from two sources: the system's own table, and a direct look at each
 * place where a profile's mount may be. The overload that takes a context gathers the places where
 * profiles were last mounted and hands them to the other, which merges both sources.
 */
#include "mount/mount_table.hpp"

#include "base/json.hpp"
#include "mount/mount_place.hpp"

#include <algorithm>

namespace velto {

Result<MountTable> read_mount_table(std::span<MountProfile const> profiles, std::span<std::string const> other_places)
{
    Strings targets;
    for (auto const& profile : profiles)
        targets.push_back(profile.target);
    // Not every system lists every mount, so each place is looked at by itself.
    Strings places = targets;
    places.insert(places.end(), other_places.begin(), other_places.end());

    auto table = TRY(platform::system_mounts());
    for (auto& mount : platform::mounts_at(places)) {
        if (lists_target(table, mount.target))
            continue;

        // One mount gets one row, unless profiles spell its place in several ways.
        auto const unclaimed_row = std::ranges::find_if(table, [&](MountRecord const& row) {
            // With targets /a and /b on one mount that the table lists as /x, the record for /a
            // takes over the /x row. The record for /b then finds that row under a profile's
            // target, and gets a row of its own.
            return row.raw == mount.raw && std::ranges::count(targets, row.target) == 0;
        });
        if (unclaimed_row != table.end())
            *unclaimed_row = std::move(mount);
        else
            table.push_back(std::move(mount));
    }
    return table;
}

Result<MountTable> read_mount_table(Context const& context, std::span<MountProfile const> profiles)
{
    Strings places;
    for (auto const& profile : profiles) {
        // A place that still matches the target is skipped, since the target itself is looked at
        // anyway.
        if (auto place = last_mount_place(context, profile); place && *place != platform::mount_place(profile.target))
            places.push_back(std::move(*place));
    }
    return read_mount_table(profiles, places);
}

bool lists_target(MountTable const& table, std::string_view target)
{
    return std::ranges::find(table, target, &MountRecord::target) != table.end();
}

void platform::to_json(Json& json, MountRecord const& mount)
{
    json = {
        { "source", mount.source },
        { "target", mount.target },
        { "fsType", mount.fs_type },
        { "raw", mount.raw },
    };
}

}
