#pragma once

#include "base/result.hpp"
#include "updater/version.hpp"

#include <optional>
#include <string>
#include <string_view>

namespace velto {

/// A build that a manifest offers. Manifests are not signed, so all of this is only a claim until the build is
/// verified.
struct Update {
    Version version;
    std::string url;
    std::string signature;
};

/// The build for the target, when the manifest's version is newer than the current one. docs/releasing.md has the
/// format.
Result<std::optional<Update>> find_update(std::string_view manifest, Version const& current, std::string_view target);

}
