#include "providers/s3_sources.hpp"

#include "base/ini.hpp"
#include "base/json.hpp"
#include "platform/environment.hpp"
#include "platform/files.hpp"
#include "platform/read_file.hpp"

namespace velto {

using platform::environment_variable;
using platform::paths;

namespace {

using Sources = std::vector<DetectedS3Source>;

std::optional<std::string> non_empty_variable(std::string const& name)
{
    auto value = environment_variable(name);
    return value == "" ? std::nullopt : value;
}

std::optional<std::string> home_dir()
{
    return non_empty_variable("HOME").or_else([] { return non_empty_variable("USERPROFILE"); });
}

std::string text_or_nothing(std::string const& path)
{
    if (!platform::exists_as(platform::FileKind::Regular, path))
        return {};
    return platform::read_text_file(path).value_or("");
}

std::string aws_region(std::string_view config, std::string_view profile)
{
    auto const header = profile == "default" ? "[default]" : fmt::format("[profile {}]", profile);
    bool is_inside = false;
    for (auto const line : split_lines(config)) {
        if (trim(line).starts_with('['))
            is_inside = trim(line) == header;
        else if (auto const entry = split_once(line, '='); is_inside && entry && trim(entry->first) == "region")
            return std::string(trim(entry->second));
    }
    return {};
}

void add_aws_profiles(Sources& sources, std::string_view home)
{
    auto const credentials_path = paths.join(home, ".aws", "credentials");
    auto const config = text_or_nothing(paths.join(home, ".aws", "config"));
    for (auto const& section : parse_ini(text_or_nothing(credentials_path))) {
        sources.push_back({
            .origin = "awsCli",
            .name = section.name,
            .detail = credentials_path,
            .provider = "AWS",
            .region = aws_region(config, section.name),
            .aws_profile = section.name,
        });
    }
}

std::optional<std::string> users_rclone_config()
{
    if (auto path = non_empty_variable("RCLONE_CONFIG"))
        return path;
    if (auto const application_data = environment_variable("APPDATA"))
        return paths.join(*application_data, "rclone", "rclone.conf");
    return platform::default_rclone_config(home_dir());
}

void add_rclone_remotes(Sources& sources, std::string const& path)
{
    for (auto const& section : parse_ini(text_or_nothing(path))) {
        if (section.value("type") != "s3")
            continue;
        sources.push_back({
            .origin = "rcloneRemote",
            .name = section.name,
            .detail = path,
            .provider = section.value("provider"),
            .region = section.value("region"),
            .endpoint = section.value("endpoint"),
            .rclone_remote = section.name,
        });
    }
}

void add_environment(Sources& sources)
{
    if (!environment_variable("AWS_PROFILE") && !environment_variable("AWS_ACCESS_KEY_ID"))
        return;
    auto const profile = environment_variable("AWS_PROFILE").value_or("");
    sources.push_back({
        .origin = "envVars",
        .name = profile.empty() ? "env (AWS_ACCESS_KEY_ID)" : fmt::format("env (AWS_PROFILE={})", profile),
        .detail = "environment",
        .provider = "AWS",
        .region = environment_variable("AWS_REGION").value_or(environment_variable("AWS_DEFAULT_REGION").value_or("")),
        .aws_profile = profile,
    });
}

}

std::vector<DetectedS3Source> detect_s3_sources()
{
    Sources sources;
    if (auto const home = home_dir())
        add_aws_profiles(sources, *home);
    if (auto const path = users_rclone_config())
        add_rclone_remotes(sources, *path);
    add_environment(sources);
    return sources;
}

void to_json(Json& json, DetectedS3Source const& source)
{
    json = {
        { "origin", source.origin },
        { "name", source.name },
        { "detail", source.detail },
        { "provider", source.provider },
        { "region", source.region },
        { "endpoint", source.endpoint },
        { "awsProfile", source.aws_profile },
        { "rcloneRemote", source.rclone_remote },
    };
}

}
