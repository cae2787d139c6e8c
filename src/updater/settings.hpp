#pragma once

#include <string>

namespace velto {

/// Without an endpoint or a key the updater is unavailable.
struct UpdaterSettings {
    std::string endpoint; ///< The manifest's HTTPS address.
    std::string public_key; ///< A minisign public-key file, in Base64.
    std::string current_version;
};

}
