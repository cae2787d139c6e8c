#include "mount/mount_files.hpp"

#include "mount/credentials.hpp"
#include "platform/environment.hpp"
#include "platform/mounts.hpp"
#include "platform/read_file.hpp"
#include "profiles/config_dir.hpp"
#include "profiles/held_by_another.hpp"
#include "profiles/remote_names.hpp"

#include <algorithm>

namespace velto {

namespace {

Result<std::string> mount_file(Context const& context, MountProfile const& profile, std::string_view extension)
{
    return app_config_file(context, fmt::format("mount-{}.{}", remote_name(profile.kind, profile.id), extension));
}

/// Far more than the folders of one remote's caches take, one per line.
constexpr uint64_t cache_dirs_limit = 1 << 20;

constexpr std::string_view timestamp_shape = "0000/00/00 00:00:00 ";

bool has_timestamp(std::string_view line)
{
    return std::ranges::equal(line.substr(0, timestamp_shape.size()), timestamp_shape,
        [](char found, char shape) { return shape == '0' ? found >= '0' && found <= '9' : found == shape; });
}

}

Result<std::string> mount_log_path(Context const& context, MountProfile const& profile)
{
    return mount_file(context, profile, "log");
}

void blot_out_password_in_log(Context const& context, MountProfile const& profile)
{
    auto const credentials = mount_login(context, profile).value_or(std::nullopt);
    auto const path = mount_log_path(context, profile).value_or("");
    auto log = platform::File::open_for_reading(path);
    if (!credentials || !log)
        return;

    std::string beginning(65536, '\0');
    beginning.resize(log->read(beginning).value_or(0));
    auto const& password = credentials->password;
    for (auto at = beginning.find(password); at != std::string::npos; at = beginning.find(password, at + 1))
        std::ignore = platform::overwrite_in_file(path, at, std::string(password.size(), '*'));
}

std::string last_complaint(std::string_view log)
{
    auto lines = split_lines(trim(log));
    std::erase_if(lines, [](std::string_view line) { return line.contains("Serving remote control on"); });

    // The last entry may run on over further lines, and the one just before it often holds the cause.
    auto first = std::find_if(lines.rbegin(), lines.rend(), has_timestamp);
    if (first == lines.rend())
        return lines.empty() ? "" : join(split_words(lines.back()), " ");
    if (first + 1 != lines.rend() && has_timestamp(first[1]))
        ++first;

    std::vector<std::string_view> words;
    for (auto const line : std::span(first.base() - 1, lines.end()))
        std::ranges::copy(
            split_words(line.substr(has_timestamp(line) ? timestamp_shape.size() : 0)), std::back_inserter(words));
    return join(words, " ");
}

void remember_mount_place(Context const& context, MountProfile const& profile)
{
    if (auto const path = mount_file(context, profile, "place"))
        std::ignore = write_config_file(context, *path, platform::mount_place(profile.target));
}

std::optional<std::string> last_mount_place(Context const& context, MountProfile const& profile)
{
    auto const place = platform::read_file(mount_file(context, profile, "place").value_or(""));
    return place ? std::optional(*place) : std::nullopt;
}

Result<std::string> mounting_lock_path(Context const& context, std::string_view id)
{
    return app_config_file(context, fmt::format("mount-{}.lock", velto_remote_name(id)));
}

Result<std::optional<MountingLock>> lock_mounting(Context const& context, std::string_view id)
{
    auto const path = TRY(mounting_lock_path(context, id));
    auto claim = context.queue.claim(path);
    auto lock = TRY(wait_while_held(
        context, [&] { return platform::FileLock::try_acquire(path).or_explain("Failed to lock '{}': {}", path); },
        context.limits.lock));
    if (!lock)
        return std::nullopt;
    return MountingLock(std::move(claim), std::move(*lock));
}

void remove_mount_files(Context const& context, MountProfile const& profile)
{
    for (std::string_view const extension : { "log", "place" }) {
        if (auto const path = mount_file(context, profile, extension))
            std::ignore = platform::remove_file(*path);
    }
    for (auto const& path : { mount_login_path(context, profile), mounting_lock_path(context, profile.id) }) {
        if (path)
            std::ignore = platform::remove_file(*path);
    }
}

Result<std::string> mount_login_path(Context const& context, MountProfile const& profile)
{
    // The profile's port is its id's, whatever its kind, and the kind may be edited while it is mounted.
    return app_config_file(context, fmt::format("mount-{}.login", velto_remote_name(profile.id)));
}

Result<std::optional<RcCredentials>> mount_login(Context const& context, MountProfile const& profile)
{
    auto const path = TRY(mount_login_path(context, profile));
    if (platform::is_missing(path))
        return shared_rc_credentials(context);
    return parse_credentials(TRY(read_config_file(path))).or_explain("Failed to read '{}': {}", path);
}

Result<std::optional<RcCredentials>> create_mount_login(Context const& context, MountProfile const& profile)
{
    auto const path = TRY(mount_login_path(context, profile));
    auto credentials = TRY(new_rc_credentials().or_explain("Failed to write '{}': {}", path));
    if (!TRY(create_config_file(context, path, credentials_text(credentials))))
        return std::nullopt;
    return credentials;
}

void forget_mount_login(Context const& context, MountProfile const& profile, RcCredentials const& credentials)
{
    auto const path = mount_login_path(context, profile);
    if (!path)
        return;
    auto const text = read_config_file(*path);
    auto const stored = text ? parse_credentials(*text) : Result<RcCredentials>(Failure(text.error()));
    if (stored && *stored == credentials)
        std::ignore = platform::remove_file(*path);
}

void remember_cache_dir(Context const& context, MountProfile const& profile, std::string const& folder)
{
    // One per line; a name with a line break in it, which no one gives a folder, is not noted. A note that cannot be
    // read is kept as it is, rather than lose the folders that it names.
    auto const remote = remote_name(profile.kind, profile.id);
    auto remembered = remembered_cache_dirs(context, remote);
    if (!remembered)
        return;
    auto& folders = *remembered;
    if (folder.contains('\n') || std::ranges::any_of(folders, [&](std::string const& known) {
            return platform::paths.are_equal(known, folder);
        }))
        return;
    folders.push_back(folder);
    if (auto const path = cache_dirs_file(context, remote))
        std::ignore = write_config_file(context, *path, join(folders, "\n") + "\n");
}

Result<std::string> cache_dirs_file(Context const& context, std::string_view remote)
{
    return app_config_file(context, fmt::format("mount-{}.cache", remote));
}

Result<Strings> remembered_cache_dirs(Context const& context, std::string_view remote)
{
    auto const path = TRY(cache_dirs_file(context, remote));
    auto text = platform::read_file(path, cache_dirs_limit);
    if (!text && platform::is_missing(path))
        text = "";
    auto const content = TRY(std::move(text));
    Strings folders;
    for (auto const line : split_lines(content)) {
        if (!line.empty())
            folders.emplace_back(line);
    }
    return folders;
}

void forget_cache_dirs(Context const& context, std::string_view remote)
{
    if (auto const path = cache_dirs_file(context, remote))
        std::ignore = platform::remove_file(*path);
}

}
