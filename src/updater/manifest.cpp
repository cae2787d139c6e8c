/*
 * Reads an update manifest and decides whether it offers this computer anything newer. The answer
 * has three forms: an update, nothing, or a failure.
 */
#include "updater/manifest.hpp"

#include "base/json.hpp"

namespace velto {

namespace {

/// The failure does not quote what it found, so a server cannot write lines of its own into the diagnostics.
Result<std::string> text_member(Json const& object, std::string_view key)
{
    auto const& value = member(object, key);
    if (!value.is_string())
        return failure("it has no text for \"{}\"", key);
    return value.get<std::string>();
}

}

Result<std::optional<Update>> find_update(std::string_view manifest, Version const& current, std::string_view target)
{
    auto const json = TRY(parse_json(manifest));
    auto const version_text = TRY(text_member(json, "version"));
    auto const version = TRY(Version::parse(version_text).or_explain("its version is {}"));
    // An equal or older version ends the search before the builds are looked at, so such a
    // manifest may lack this target.
    if (version <= current)
        return std::nullopt;

    auto const& build = member(member(json, "platforms"), target);
    // A newer version without a build for this target is a failure, not the same as being up to
    // date.
    if (build.is_null())
        return failure("it has no build of {} for {}", version.text(), target);
    auto url = TRY(text_member(build, "url"));
    auto signature = TRY(text_member(build, "signature"));
    return Update { version, std::move(url), std::move(signature) };
}

}
