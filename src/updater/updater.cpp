/*
 * Asks the update server for a manifest, and downloads the build that it offers. `create` refuses
 * incomplete settings, so an Updater has an endpoint, a readable key and a version to compare
 * with. `check` yields an Update that is still unproven; `download` returns its bytes only once
 * the signature and the signed name both fit.
 */
#include "updater/updater.hpp"

#include "platform/https.hpp"
#include "platform/installation.hpp"

namespace velto {

namespace {

// 64 << 10 is 65,536 and 128 << 20 is 134,217,728. A larger release needs a higher limit in the
// versions already installed, which are the ones that download it.
constexpr platform::TransferLimits manifest_limits { .size = 64 << 10, .time = std::chrono::minutes(1) };
constexpr platform::TransferLimits package_limits { .size = 128 << 20, .time = std::chrono::minutes(30) };

}

Updater::Updater(std::string endpoint, MinisignKey const& key, Version current)
    : m_endpoint(std::move(endpoint))
    , m_key(key)
    , m_current(std::move(current))
{
}

Result<Updater> Updater::create(UpdaterSettings const& settings)
{
    if (settings.endpoint.empty())
        return failure("no update endpoint is set");
    if (settings.public_key.empty())
        return failure("no public key is set");

    auto const key = TRY(MinisignKey::parse(settings.public_key).or_explain("the public key cannot be read: {}"));
    auto current = TRY(Version::parse(settings.current_version).or_explain("the application's version is {}"));
    return Updater(settings.endpoint, key, std::move(current));
}

Result<std::optional<Update>> Updater::check() const
{
    auto const manifest = TRY(platform::https_get(m_endpoint, manifest_limits));
    return find_update(manifest, m_current, platform::build_target()).or_explain("the manifest cannot be used: {}");
}

Result<std::string> Updater::download(Update const& update) const
{
    auto package = TRY(platform::https_get(update.url, package_limits));
    auto const signed_as = TRY(m_key.verify(package, update.signature));

    // Every build that was ever released has a good signature. Whoever controls the server could offer an old one, with
    // its known faults, under a new number, were the number not signed too.
    auto const offered_as = fmt::format("velto {} {}", update.version.text(), platform::build_target());
    // The comparison is exact, so a release must be signed with precisely this text. A 1.2.0 build
    // offered as 1.5.0 fails here, as does a build for another target.
    if (signed_as != offered_as)
        return failure(R"(the download is signed as "{}", not as "{}")", signed_as, offered_as);
    return package;
}

}
