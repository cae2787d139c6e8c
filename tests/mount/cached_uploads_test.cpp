#include "mount/cached_uploads.hpp"
#include "platform/environment.hpp"
#include "support/home.hpp"

namespace velto {

namespace {

/// What rclone writes beside a cached file, less what is not read here.
std::string record(bool dirty)
{
    return fmt::format(R"({{"ModTime":"2026-12-30T02:14:29Z","Size":3,"Fingerprint":"","Dirty":{}}})", dirty);
}

class CachedUploads : public InHome {
protected:
    CachedUploads()
    {
        set_variable("RCLONE_CACHE_DIR", std::nullopt);
        set_variable(on_windows ? "LocalAppData" : "XDG_CACHE_HOME", path("user cache"));
    }
};

}

TEST_F(CachedUploads, FindsTheCacheWhereRcloneLooks)
{
    auto const by_default = platform::paths.join(path("user cache"), "rclone");
    for (auto const& [options, folder] : Cases {
             { "", by_default },
             { "--cache-dir /first --vfs-cache-mode full --cache-dir=/last", "/last" },
             { "--cache-dir /only", "/only" },
             { "--cache-dir", by_default },
             { "--cache-dirs /not", by_default },
         })
        EXPECT_EQ(rclone_cache_dir(profile_with(fmt::format(R"("options":"{}")", options))), folder) << options;

    set_variable("RCLONE_CACHE_DIR", path("from the environment"));
    EXPECT_EQ(rclone_cache_dir(profile_with()), path("from the environment"));
    EXPECT_EQ(rclone_cache_dir(profile_with(R"("options":"--cache-dir=/given")")), "/given");
}

TEST_F(CachedUploads, CountsTheDirtyFilesOfTheProfilesRemote)
{
    auto const profile = profile_with(R"("id":"p1", "kind":"velto")");
    EXPECT_EQ(count_cached_uploads(profile).value(), 0) << "no cache at all";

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
         })
        write(name, record(dirty));
    write("user cache/rclone/vfsMeta/velto-p1/broken.txt", "{\"Dirty\":");

    EXPECT_EQ(count_cached_uploads(profile).value(), 3);
    EXPECT_EQ(count_cached_uploads(profile_with(R"("id":"p2")")).value(), 0);
}

}
