#pragma once

#include "mount/credentials.hpp"
#include "profiles/profile.hpp"

namespace velto {

/// Empty for a profile that cannot be mounted.
struct MountCommand {
    /// One argument of rclone and what the user is shown of it. A word that only stands for something passed in the
    /// environment has no argument.
    struct Word {
        std::optional<std::string> argument;
        std::string shown;
    };

    std::vector<Word> words;
    Environment environment;

    Strings arguments() const;
    std::string display_line() const;
    bool is_empty() const { return words.empty(); }

    std::optional<std::string> value_of(std::string_view flag) const;

    /// Takes out a flag and the value after it.
    void drop_option(std::string_view flag);
};

/// Fails with what stands in the way of mounting. A profile that is not connected yet still has its command.
Result<MountCommand> mount_command_of(MountProfile const&, std::string const& rclone_config, RcCredentials const&);

/// The command with which the profile is mounted. Every profile that cannot be mounted fails with one sentence, since
/// the preview's warnings say why; the configuration folder and the credentials fail with their own.
Result<MountCommand> mount_command_for_app(Context const&, MountProfile const&);

/// For the preview: appends to `warnings` what stands in the way of mounting, and what is still missing.
MountCommand build_mount_command(
    MountProfile const&, std::string const& rclone_config, RcCredentials const&, Strings& warnings);

/// The user's options, less those that would take the remote control or the process out of our hands, followed by
/// ours. The password is not among them.
Strings rclone_mount_options_with_rc(std::string_view options, MountProfile const&, RcCredentials const&);

bool has_rclone_option(std::span<std::string const> tokens, std::string_view flag);

/// The loopback address of the profile's remote control. Two profiles may get the same one.
std::string rclone_rc_addr(MountProfile const&);
uint16_t rclone_rc_port(MountProfile const&);

/// The address to which the names of the remote control's methods are appended. It has the prefix that the user's
/// options may give the server's paths.
std::string rclone_rc_url(MountProfile const&);

}
