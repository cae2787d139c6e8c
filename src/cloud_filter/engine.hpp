#pragma once

#include "cloud_filter/cloud_files.hpp"
#include "cloud_filter/records.hpp"

#include <span>

namespace velto {

/// Provides a Cloud Files sync root, whose placeholders all read as zero bytes. Whether a call comes in a sensible
/// order is for the platform to say.
///
/// One thread at a time may use it. The platform's own threads, which ask for data, read only what never changes.
class WindowsCloudFilterEngine {
public:
    explicit WindowsCloudFilterEngine(cloud_files::Api const& api)
        : m_api(api)
    {
    }
    WindowsCloudFilterEngine(WindowsCloudFilterEngine const&) = delete;
    WindowsCloudFilterEngine& operator=(WindowsCloudFilterEngine const&) = delete;
    ~WindowsCloudFilterEngine();

    /// The process's engine, over what this system has.
    static WindowsCloudFilterEngine& the();

    bool is_supported() const { return m_api.is_supported; }
    bool is_connected() const { return m_connection.has_value(); }
    bool is_registered(std::string_view root) const;

    Result<> register_sync_root(std::string_view root) const;

    /// There is one connection at most: while it lasts, this does nothing, whatever root it names.
    Result<> connect_sync_root(std::string_view root);

    /// Gives the number of entries that the platform processed.
    Result<uint32_t> create_placeholders(std::string_view folder, std::span<PlaceholderItem const>) const;

    /// Disconnects first if this is the connected root, because the platform refuses to unregister such a one.
    Result<> unregister_sync_root(std::string_view root);

private:
    struct Connection {
        std::string root;
        cloud_files::ConnectionKey key;
    };

    Result<> disconnect();

    cloud_files::Api const m_api;
    std::optional<Connection> m_connection;
};

}
