#include "mount/cached_uploads.hpp"
#include "mount/mount_files.hpp"
#include "platform/environment.hpp"
#include "support/home.hpp"

namespace velto {

namespace {

/// What rclone writes beside a cached file, less what is not read here.
std::string record(bool dirty)
{
    return fmt::format(R"({{"ModTime":"2026-12-30T02:14:29Z","Size":3,"Fingerprint":"","Dirty":{}}})", dirty);
}

class CachedUploadsIn : public InHome {
protected:
    CachedUploadsIn()
    {
        set_variable("RCLONE_CACHE_DIR", std::nullopt);
        set_variable(on_windows ? "LocalAppData" : "XDG_CACHE_HOME", path("user cache"));
    }

    /// Each found group as "remote in folder: count".
    Strings found(MountProfile const& profile)
    {
        Strings groups;
        auto const uploads = find_cached_uploads(context, profile);
        EXPECT_TRUE(uploads) << sentence_of(uploads);
        for (auto const& [kind, remote, cache_dir, count] : uploads.value())
            groups.push_back(fmt::format("{} in {}: {}", remote, cache_dir, count));
        return groups;
    }
};

std::string working_folder()
{
    auto const folder = std::filesystem::current_path().u8string();
    return { folder.begin(), folder.end() };
}

}

TEST_F(CachedUploadsIn, FindsTheCacheWhereRcloneLooks)
{
    auto const by_default = path("user cache/rclone");
    auto const options = [](std::string_view given) { return profile_with(fmt::format(R"("options":"{}")", given)); };
    for (auto const& [given, folder] : Cases {
             { "", by_default },
             // rclone takes a relative folder against its working folder, which is the application's.
             { "--cache-dir first --vfs-cache-mode full --cache-dir=last",
                 platform::paths.join(working_folder(), "last") },
             { "--cache-dir only", platform::paths.join(working_folder(), "only") },
             { "--cache-dir", by_default },
             { "--cache-dirs not", by_default },
         })
        EXPECT_EQ(rclone_cache_dir(options(given)).value(), folder) << given;

    set_variable("RCLONE_CACHE_DIR", path("from the environment"));
    EXPECT_EQ(rclone_cache_dir(profile_with()).value(), path("from the environment"));
    EXPECT_EQ(rclone_cache_dir(options("--cache-dir=given")).value(), platform::paths.join(working_folder(), "given"));

    set_variable("RCLONE_CACHE_DIR", std::nullopt);
    set_variable(on_windows ? "LocalAppData" : "XDG_CACHE_HOME", "relative");
    EXPECT_EQ(rclone_cache_dir(profile_with()).value(), platform::paths.join(working_folder(), "relative", "rclone"));
}

TEST_F(CachedUploadsIn, CountsTheDirtyFilesOfEachRemoteThatGoesWithTheProfile)
{
    auto const profile = profile_with(R"("id":"p1", "kind":"velto")");
    EXPECT_EQ(found(profile), Strings {}) << "no cache at all";

    // rclone names a remote whose settings options override with a hash after it.
    for (auto const& [name, dirty] : std::vector<std::pair<std::string, bool>> {
             { "user cache/rclone/vfsMeta/velto-p1/folder/a.txt", true },
             { "user cache/rclone/vfsMeta/velto-p1/folder/deeper/b.txt", true },
             { "user cache/rclone/vfsMeta/velto-p1/folder/sent.txt", false },
             { "user cache/rclone/vfsMeta/velto-p1{ITLr7}/c.txt", true },
             { "user cache/rclone/vfsMeta/tessaro-p1/of/another/kind.txt", true },
             { "user cache/rclone/vfsMeta/velto-p10/another/profile.txt", true },
             { "user cache/rclone/vfsMeta/velto-p1x{ITLr7}/another/profile.txt", true },
             { "user cache/rclone/vfs/velto-p1/folder/data.txt", true },
             { "earlier cache/vfsMeta/velto-p1/left/behind.txt", true },
             { "forgotten cache/vfsMeta/velto-p1/not/looked/at.txt", true },
         })
        write(name, record(dirty));
    write("user cache/rclone/vfsMeta/velto-p1/broken.txt", "{\"Dirty\":");
    write(config("profiles.json"), "[]");
    remember_cache_dir(context, profile, path("earlier cache"));
    remember_cache_dir(context, profile, path("user cache/rclone"));

    // The profile's own kind comes first, in the folder that a mount would use now.
    EXPECT_EQ(found(profile),
        (Strings {
            fmt::format("velto-p1 in {}: 3", path("user cache/rclone")),
            fmt::format("velto-p1 in {}: 1", path("earlier cache")),
            fmt::format("tessaro-p1 in {}: 1", path("user cache/rclone")),
        }));
    EXPECT_EQ(found(profile_with(R"("id":"p2")")), Strings {});

    // A remote that another profile's id also names stays, and is that profile's to send.
    write(config("profiles.json"), R"([{"id":"P1","name":"Other","kind":"googleDrive","target":"/o"}])");
    EXPECT_EQ(found(profile),
        (Strings { fmt::format("velto-p1 in {}: 3", path("user cache/rclone")),
            fmt::format("velto-p1 in {}: 1", path("earlier cache")) }));

    forget_cache_dirs(context, "velto-p1");
    EXPECT_EQ(found(profile), Strings { fmt::format("velto-p1 in {}: 3", path("user cache/rclone")) });
}

TEST_F(CachedUploadsIn, FollowsNoLinkAndFailsOnATreeTooDeepToCount)
{
    if (on_windows)
        GTEST_SKIP() << "Wine makes no links nor junctions, and takes no path as long as the deep tree's";
    auto const profile = profile_with(R"("id":"p1", "kind":"velto")");
    auto const folder = path("user cache/rclone/vfsMeta/velto-p1");
    write("user cache/rclone/vfsMeta/velto-p1/a.txt", record(true));
    write("elsewhere/b.txt", record(true));
    for (auto const& name : { "here", "again" })
        std::filesystem::create_directory_symlink(".", standard_path(platform::paths.join(folder, name)));
    std::filesystem::create_directory_symlink(
        standard_path(path("elsewhere")), standard_path(platform::paths.join(folder, "away")));
    std::filesystem::create_symlink(
        standard_path(path("elsewhere/b.txt")), standard_path(platform::paths.join(folder, "b.txt")));
    EXPECT_EQ(found(profile), Strings { fmt::format("velto-p1 in {}: 1", path("user cache/rclone")) });

    std::string deep = "user cache/rclone/vfsMeta/velto-p1";
    for (int depth = 0; depth <= 256; ++depth)
        deep += "/d";
    write(deep + "/c.txt", record(true));
    EXPECT_EQ(sentence_of(find_cached_uploads(context, profile)),
        fmt::format("'{}' holds folders more than 256 deep", path("user cache/rclone/vfsMeta")));
}

}
