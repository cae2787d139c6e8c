/*
 * Gives a test its own configuration home and undoes its changes to the environment. The
 * constructor makes the folder and points the configuration variable at it, the file helpers
 * resolve names below it, and the destructor restores the variables before it deletes the folder.
 */
#include "support/home.hpp"

#include "platform/environment.hpp"
#include "platform/files.hpp"
#include "platform/read_file.hpp"

#include <random>

#ifdef _WIN32
#include "platform/windows/win32.hpp"
#endif

namespace velto {

namespace {

std::string new_folder()
{
    auto const name = fmt::format("velto tëst {}", std::random_device()());
    auto folder = platform::paths.join(std::filesystem::temp_directory_path().string(), name);
    platform::create_directories(folder).value();
    return folder;
}

void put_variable(std::string const& name, std::optional<std::string> const& value)
{
#ifdef _WIN32
    SetEnvironmentVariableW(platform::to_wide(name).c_str(), value ? platform::to_wide(*value).c_str() : nullptr);
#else
    std::ignore = value ? setenv(name.c_str(), value->c_str(), 1) : unsetenv(name.c_str());
#endif
}

}

MountProfile profile_with(std::string_view fields)
{
    Json json { { "id", "p1" }, { "name", "Photos" }, { "target", some_target } };
    // `update` overwrites equal keys: `"name":"Music"` becomes `{"name":"Music"}` and replaces
    // "Photos", while the id and target stay.
    json.update(parse_json(fmt::format("{{{}}}", fields)).value());
    return read_profile(json).value();
}

InHome::InHome()
    : home(new_folder())
{
    set_variable(on_windows ? "APPDATA" : "XDG_CONFIG_HOME", home);
}

InHome::~InHome()
{
    for (auto const& [name, value] : m_original_variables)
        put_variable(name, value);
    // With an error code, `remove_all` reports a failed deletion there instead of throwing out of
    // the destructor.
    std::error_code ignored;
    std::filesystem::remove_all(standard_path(home), ignored);
}

std::string InHome::path(std::string_view name) const
{
    auto full = home;
    for (auto const part : split(name, '/'))
        full = platform::paths.join(full, part);
    return full;
}

std::string InHome::write(std::string_view name, std::string_view content) const
{
    platform::create_directories(platform::paths.parent(path(name)).value_or("")).value();
    platform::replace_file(path(name), content).value();
    return path(name);
}

std::string InHome::read(std::string_view name) const
{
    return platform::read_file(path(name)).value_or("(no file)");
}

void InHome::set_variable(std::string const& name, std::optional<std::string> const& value)
{
    // `try_emplace` keeps the first value saved, so setting a variable twice still restores what
    // it was before the test. This must precede the change below.
    m_original_variables.try_emplace(name, platform::raw_environment_variable(name));
    put_variable(name, value);
}

}
