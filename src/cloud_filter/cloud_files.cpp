#include "cloud_filter/cloud_files.hpp"

#include "platform/system_library.hpp"

namespace velto::cloud_files {

namespace {

template<typename Function>
bool load(Function& function, char const* name)
{
    function = reinterpret_cast<Function>(platform::find_windows_function("cldapi.dll", name));
    return function != nullptr;
}

}

Api load_api()
{
    Api api;
    api.is_supported = load(api.register_sync_root, "CfRegisterSyncRoot")
        && load(api.unregister_sync_root, "CfUnregisterSyncRoot") && load(api.connect_sync_root, "CfConnectSyncRoot")
        && load(api.disconnect_sync_root, "CfDisconnectSyncRoot")
        && load(api.get_sync_root_info_by_path, "CfGetSyncRootInfoByPath")
        && load(api.create_placeholders, "CfCreatePlaceholders") && load(api.execute, "CfExecute");
    return api.is_supported ? api : Api {};
}

}
