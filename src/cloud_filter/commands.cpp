#include "cloud_filter/commands.hpp"

#include "base/utf8.hpp"
#include "platform/environment.hpp"
#include "platform/files.hpp"

namespace velto {

namespace {

SyncRootPath default_sync_root()
{
    if (auto const profile_folder = platform::raw_environment_variable("USERPROFILE"))
        return platform::paths.join(*profile_folder, "Velto");
    return std::nullopt;
}

Result<std::string> resolve(SyncRootPath const& path)
{
    if (auto root = path ? path : default_sync_root())
        return *root;
    return failure("Could not determine Windows sync root path.");
}

}

CloudSyncRootStatus get_cloud_filter_status(WindowsCloudFilterEngine const& engine, SyncRootPath const& root)
{
    return {
        .is_supported = engine.is_supported(),
        .is_registered = root && engine.is_registered(*root),
        .is_connected = engine.is_connected(),
        .sync_root_path = root.transform(repair_utf8),
    };
}

CloudSyncRootStatus get_windows_cloud_filter_status(WindowsCloudFilterEngine const& engine)
{
    return get_cloud_filter_status(engine, default_sync_root());
}

Result<> register_windows_cloud_sync_root(WindowsCloudFilterEngine const& engine, SyncRootPath const& path)
{
    auto const root = TRY(resolve(path));
    // Where registering can only fail, it leaves no folder behind.
    if (engine.is_supported() && !platform::inspect(root))
        TRY(platform::create_directories(root).or_explain("Failed to create sync root directory: {}"));
    return engine.register_sync_root(root);
}

Result<> unregister_windows_cloud_sync_root(WindowsCloudFilterEngine& engine, SyncRootPath const& path)
{
    return engine.unregister_sync_root(TRY(resolve(path)));
}

Result<> connect_windows_cloud_sync_root(WindowsCloudFilterEngine& engine, SyncRootPath const& path)
{
    return engine.connect_sync_root(TRY(resolve(path)));
}

Result<uint32_t> create_windows_cloud_placeholders(
    WindowsCloudFilterEngine const& engine, SyncRootPath const& path, std::span<PlaceholderItem const> items)
{
    return engine.create_placeholders(TRY(resolve(path)), items);
}

}
