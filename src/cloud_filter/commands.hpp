#pragma once

#include "cloud_filter/engine.hpp"

// Without a path, a command acts on the folder Velto in the user's profile folder.
namespace velto {

using SyncRootPath = std::optional<std::string>;

CloudSyncRootStatus get_cloud_filter_status(WindowsCloudFilterEngine const&, SyncRootPath const& root);
CloudSyncRootStatus get_windows_cloud_filter_status(WindowsCloudFilterEngine const&);

/// Creates the folder when nothing is there.
Result<> register_windows_cloud_sync_root(WindowsCloudFilterEngine const&, SyncRootPath const&);
Result<> unregister_windows_cloud_sync_root(WindowsCloudFilterEngine&, SyncRootPath const&);
Result<> connect_windows_cloud_sync_root(WindowsCloudFilterEngine&, SyncRootPath const&);
Result<uint32_t> create_windows_cloud_placeholders(
    WindowsCloudFilterEngine const&, SyncRootPath const&, std::span<PlaceholderItem const>);

}
