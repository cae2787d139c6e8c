/*
 * Finds the user's folders from environment variables, and asks the account database only when
 * `config_home` gets no absolute path from them. The configuration lookups skip a relative
 * variable, while the cache lookup accepts any that is not empty.
 */
#include "platform/environment.hpp"

#include "base/utf8.hpp"

#include <pwd.h>
#include <unistd.h>

#include <array>
#include <cstdlib>

namespace velto::platform {

namespace {

std::optional<std::string> absolute_path_in(std::string const& variable)
{
    // A relative or empty value counts as not set, so the caller goes on to its next choice.
    auto path = raw_environment_variable(variable);
    return path && paths.is_absolute(*path) ? path : std::nullopt;
}

std::optional<std::string> home_of_account()
{
    passwd account {};
    passwd* found = nullptr;
    std::array<char, 16384> storage {};
    // A user without an entry is no error to `getpwuid_r`: it returns 0 and leaves `found` null,
    // so both are tested.
    if (getpwuid_r(getuid(), &account, storage.data(), storage.size(), &found) != 0 || found == nullptr)
        return std::nullopt;
    // `pw_dir` points into `storage`, so it has to be copied into a string before this returns.
    return account.pw_dir;
}

}

std::optional<std::string> raw_environment_variable(std::string const& name)
{
    // A variable that is set but empty gives an empty string, not nothing.
    if (char const* value = std::getenv(name.c_str()))
        return value;
    return std::nullopt;
}

std::optional<std::string> environment_variable(std::string const& name)
{
    auto value = raw_environment_variable(name);
    return value && is_valid_utf8(*value) ? value : std::nullopt;
}

Result<std::string> config_home()
{
    if (auto const folder = absolute_path_in("XDG_CONFIG_HOME"))
        return *folder;
    if (auto const home = absolute_path_in("HOME").or_else(home_of_account))
        return paths.join(*home, ".config");
    return failure("the home folder is unknown");
}

std::optional<std::string> default_rclone_config(std::optional<std::string> const& home)
{
    if (auto const folder = absolute_path_in("XDG_CONFIG_HOME"))
        return paths.join(*folder, "rclone", "rclone.conf");
    // The home folder is the caller's; HOME is not read here.
    if (home)
        return paths.join(*home, ".config", "rclone", "rclone.conf");
    return std::nullopt;
}

std::string default_rclone_cache_dir()
{
    // rclone takes a relative one too, against its working folder.
    if (auto const folder = raw_environment_variable("XDG_CACHE_HOME"); folder && !folder->empty())
        return paths.join(*folder, "rclone");
    if (auto const home = raw_environment_variable("HOME"); home && !home->empty())
        return paths.join(*home, ".cache", "rclone");
    auto const temporary = raw_environment_variable("TMPDIR");
    // With none of the three variables set, this gives "/tmp/rclone".
    return paths.join(temporary && !temporary->empty() ? *temporary : "/tmp", "rclone");
}

}
