#include "mount/mount_table.hpp"

#include "base/json.hpp"

#include <algorithm>

namespace velto {

Result<MountTable> read_mount_table(std::span<MountProfile const> profiles)
{
    Strings targets;
    for (auto const& profile : profiles)
        targets.push_back(profile.target);

    auto table = TRY(platform::system_mounts());
    for (auto& mount : platform::mounts_at(targets)) {
        if (lists_target(table, mount.target))
            continue;

        // One mount gets one row, unless profiles spell its place in several ways.
        auto const unclaimed_row = std::ranges::find_if(table, [&](MountRecord const& row) {
            return row.raw == mount.raw && std::ranges::count(targets, row.target) == 0;
        });
        if (unclaimed_row != table.end())
            *unclaimed_row = std::move(mount);
        else
            table.push_back(std::move(mount));
    }
    return table;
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
