#pragma once

#include "profiles/profile.hpp"

#include <string>
#include <string_view>
#include <vector>

// What a profile gives the rclone remote of its kind.
namespace velto {

struct RemoteParameter {
    std::string_view key;
    std::string value; ///< Empty when the profile does not give one.
    std::string_view field = {}; ///< The field that gives it, as sentences name it. Empty for a value of our own.
};

using RemoteParameters = std::vector<RemoteParameter>;

/// Every key of the kind but the token, in order.
RemoteParameters velto_remote_parameters(MountProfile const&);
RemoteParameters google_drive_remote_parameters(MountProfile const&);
RemoteParameters dropbox_remote_parameters(MountProfile const&);
RemoteParameters onedrive_remote_parameters(MountProfile const&);
RemoteParameters s3_remote_parameters(MountProfile const&);
RemoteParameters sftp_remote_parameters(MountProfile const&);

}
