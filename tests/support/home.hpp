#pragma once

#include "base/context.hpp"
#include "base/json.hpp"
#include "base/text.hpp"
#include "profiles/profile.hpp"

#include <gmock/gmock.h>

#include <filesystem>
#include <map>
#include <optional>

namespace velto {

#ifdef _WIN32
inline constexpr bool on_windows = true;
#else
inline constexpr bool on_windows = false;
#endif

/// A target that both systems take, for tests that are not about targets.
inline constexpr std::string_view some_target = on_windows ? "X:" : "/x";

using Cases = std::vector<std::pair<std::string, std::string>>;

/// The sentence of a failure, and a text that matches none for a success.
template<typename Value>
std::string sentence_of(Result<Value> const& result)
{
    return result ? "(no failure)" : result.error();
}

/// Given plain characters, the standard library on Windows would not read them as UTF-8.
inline std::filesystem::path standard_path(std::string_view path)
{
    return std::u8string(path.begin(), path.end());
}

/// The profile with these JSON fields, and with a name and a target unless they say otherwise.
MountProfile profile_with(std::string_view fields = "");

/// A test with a temporary folder as the user's configuration home. Its changes to the environment are undone.
class InHome : public testing::Test {
protected:
    InHome();
    ~InHome() override;

    std::string path(std::string_view name) const;
    std::string write(std::string_view name, std::string_view content) const;
    std::string read(std::string_view name) const;
    void set_variable(std::string const& name, std::optional<std::string> const& value);

    /// A file of the application's folder, as a name for the functions above.
    static std::string config(std::string_view name) { return fmt::format("com.harnix.velto.desktop/{}", name); }

    std::string const home;
    CommandQueue queue;
    Context context { home, queue };

private:
    std::map<std::string, std::optional<std::string>> m_original_variables;
};

}
