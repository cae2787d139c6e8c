#pragma once

#include "base/result.hpp"
#include "updater/manifest.hpp"
#include "updater/minisign.hpp"
#include "updater/settings.hpp"
#include "updater/version.hpp"

#include <optional>
#include <string>

namespace velto {

/// Finds and fetches newer builds. It trusts the key, and neither the server nor the way to it.
class Updater {
public:
    static Result<Updater> create(UpdaterSettings const&);

    Result<std::optional<Update>> check() const;

    /// The update's package, once it is proven to be the maker's build of that version for this system.
    Result<std::string> download(Update const&) const;

private:
    Updater(std::string endpoint, MinisignKey const&, Version current);

    std::string m_endpoint;
    MinisignKey m_key;
    Version m_current;
};

}
