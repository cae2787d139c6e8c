#include "profiles/config_dir.hpp"

#include "base/settings.hpp"
#include "platform/environment.hpp"
#include "platform/files.hpp"
#include "platform/read_file.hpp"

namespace velto {

using platform::paths;

namespace {

constexpr std::string_view profiles_name = "profiles.json";
constexpr std::string_view rclone_config_name = "rclone.conf";

Result<> copy_if_missing(std::string const& source, std::string const& destination)
{
    if (!platform::exists_as(platform::FileKind::Regular, source) || !platform::is_missing(destination))
        return {};
    return platform::replace_file(destination, TRY(platform::read_file(source)));
}

void migrate_legacy_files(std::string_view config_home, std::string_view folder)
{
    for (std::string_view const legacy_folder : { "dev.tessaro.desktop", "dev.tesrow.desktop" }) {
        // The profiles come last, since their presence is what ends the migration.
        for (auto const name : { rclone_config_name, profiles_name })
            std::ignore = copy_if_missing(paths.join(config_home, legacy_folder, name), paths.join(folder, name));
    }
}

}

Result<std::string> app_config_dir(Context const& context)
{
    if (!context.config_home)
        return failure("Failed to resolve config directory: {}", context.config_home.error());

    auto folder = paths.join(*context.config_home, settings::bundle_identifier);
    TRY(platform::create_directories(folder, platform::Access::OwnerOnly)
            .or_explain("Failed to create config directory '{}': {}", folder));
    if (platform::is_missing(paths.join(folder, profiles_name)))
        migrate_legacy_files(*context.config_home, folder);
    return folder;
}

Result<std::string> app_config_file(Context const& context, std::string_view name)
{
    return paths.join(TRY(app_config_dir(context)), name);
}

Result<std::string> profiles_path(Context const& context)
{
    return app_config_file(context, profiles_name);
}

Result<std::string> rclone_config_path(Context const& context)
{
    return app_config_file(context, rclone_config_name);
}

Result<std::string> read_config_file(std::string const& path)
{
    auto text = platform::read_text_file(path).or_explain("Failed to read '{}': {}", path);
    if (!text && platform::is_missing(path))
        return "";
    return text;
}

Result<> write_config_file(std::string const& path, std::string_view text)
{
    return platform::replace_file(path, text).or_explain("Failed to write '{}': {}", path);
}

}
