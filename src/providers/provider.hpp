#pragma once

#include "profiles/profile.hpp"

namespace velto {

struct RemoteParameter {
    std::string_view key;
    std::string value; ///< Empty when the profile does not give one.
};

using RemoteParameters = std::vector<RemoteParameter>;

/// How a supported kind is connected. Each `{}` takes the profile's name.
struct Provider {
    MountKind kind;
    std::string_view remote_type;
    RemoteParameters (&parameters)(MountProfile const&); ///< Every key of the kind but the token, in order.
    std::string_view report_kind;
    std::string_view wrong_kind;
    std::string_view connected;
    std::string_view setup_failed;
    std::string_view consent_failed; ///< Only for a kind that uses OAuth.

    bool uses_oauth() const { return !consent_failed.empty(); }
};

/// The kind must be a supported one.
Provider const& provider_of(MountKind);

}
