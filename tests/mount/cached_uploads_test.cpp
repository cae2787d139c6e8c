/*
 * Lays out cache folders as rclone would and checks which uploads that still wait are found for a
 * profile. The cache folder comes from the profile's options, else from the environment, else from
 * the user's cache folder, and folders noted earlier are searched as well. Under each, the records
 * in vfsMeta are counted by remote. What cannot be read counts as waiting and is reported with its
 * reason, but a tree beyond the bounds fails the whole search instead of giving too low a count.
 */
#include "base/json.hpp"
#include "mount/cache_notes.hpp"
#include "mount/cached_uploads.hpp"
#include "mount/mount_files.hpp"
#include "platform/environment.hpp"
#include "platform/files.hpp"
#include "profiles/remote_names.hpp"
#include "support/home.hpp"

#include <fstream>
#include <functional>
#include <tuple>

namespace velto {

namespace {

/// What rclone writes beside a cached file, less what is not read here.
std::string record(bool dirty)
{
    // The doubled braces are how fmt writes a single one. A bool is formatted as true or false,
    // which is also its form in JSON.
    return fmt::format(R"({{"ModTime":"2026-12-30T02:14:29Z","Size":3,"Fingerprint":"","Dirty":{}}})", dirty);
}

class CachedUploadsIn : public InHome {
protected:
    CachedUploadsIn()
    {
        // A value from the environment of whoever runs the tests would otherwise replace the
        // default folder that they expect.
        set_variable("RCLONE_CACHE_DIR", std::nullopt);
        set_variable(on_windows ? "LocalAppData" : "XDG_CACHE_HOME", path("user cache"));
    }

    /// Each found group as "remote in folder: count", and what could not be read in it.
    Strings found(MountProfile const& profile)
    {
        Strings groups;
        auto const uploads = find_cached_uploads(context, profile);
        EXPECT_TRUE(uploads) << sentence_of(uploads);
        for (auto const& [kind, remote, cache_dir, count, unreadable] : uploads.value()) {
            groups.push_back(fmt::format("{} in {}: {}", remote, cache_dir, count));
            if (unreadable)
                groups.back() += fmt::format(", {} unreadable: {}", unreadable->path, unreadable->reason);
        }
        return groups;
    }
};

std::string working_folder()
{
    // Goes through u8string so that the result is UTF-8 on Windows too, and copies it because
    // std::u8string does not convert to std::string.
    auto const folder = std::filesystem::current_path().u8string();
    return { folder.begin(), folder.end() };
}

}

TEST_F(CachedUploadsIn, FindsTheCacheWhereRcloneLooks)
{
    auto const by_default = path("user cache/rclone");
    // The text goes into the JSON without escaping, so it must hold no quotation mark or
    // backslash.
    auto const options = [](std::string_view given) { return profile_with(fmt::format(R"("options":"{}")", given)); };
    // Both spellings of the option count, and the last one given wins. An option without its
    // value, or one whose name only starts the same, leaves the default.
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

    // This folder is used as it is, whereas "rclone" is added below the user's cache folder. It
    // comes before the default, and the option in turn comes before it.
    set_variable("RCLONE_CACHE_DIR", path("from the environment"));
    EXPECT_EQ(rclone_cache_dir(profile_with()).value(), path("from the environment"));
    EXPECT_EQ(rclone_cache_dir(options("--cache-dir=given")).value(), platform::paths.join(working_folder(), "given"));

    set_variable("RCLONE_CACHE_DIR", std::nullopt);
    set_variable(on_windows ? "LocalAppData" : "XDG_CACHE_HOME", "relative");
    EXPECT_EQ(rclone_cache_dir(profile_with()).value(), platform::paths.join(working_folder(), "relative", "rclone"));
}

TEST_F(CachedUploadsIn, CountsTheDirtyFilesOfEachRemoteThatGoesWithTheProfile)
{
    // The remote of this profile is "velto-p1". The files below are near misses of that name and
    // of the place where records lie, next to those that must count.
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
    // A record cut off in the middle, so that it says neither that the file was sent nor that it
    // was not.
    write("user cache/rclone/vfsMeta/velto-p1/broken.txt", "{\"Dirty\":");
    write(config("profiles.json"), "[]");
    // Only a noted folder is searched besides the present one, which is why "forgotten cache" does
    // not show up.
    remember_cache_dir(context, profile, path("earlier cache"));
    // Notes the folder that is also in use now, which must not make its uploads count twice.
    remember_cache_dir(context, profile, path("user cache/rclone"));

    // The profile's own kind comes first, in the folder that a mount would use now. A record that cannot be
    // understood may be one still to be sent.
    auto const broken = fmt::format(", {} unreadable: it is not rclone's record: {}",
        path("user cache/rclone/vfsMeta/velto-p1/broken.txt"), parse_json("{\"Dirty\":").error());
    // The four are a.txt, b.txt, c.txt under the name with a hash, and the broken record. sent.txt
    // is not dirty, and "velto-p10" and "velto-p1x" belong to other ids. A remote of another kind
    // with the same id is listed too, but last.
    EXPECT_EQ(found(profile),
        (Strings {
            fmt::format("velto-p1 in {}: 4{}", path("user cache/rclone"), broken),
            fmt::format("velto-p1 in {}: 1", path("earlier cache")),
            fmt::format("tessaro-p1 in {}: 1", path("user cache/rclone")),
        }));
    EXPECT_EQ(found(profile_with(R"("id":"p2")")), Strings {});

    // A remote that another profile's id also names stays, and is that profile's to send.
    write(config("profiles.json"), R"([{"id":"P1","name":"Other","kind":"googleDrive","target":"/o"}])");
    // The new profile's id is "P1" in upper case and still claims "tessaro-p1", so ids are
    // compared without regard to case.
    EXPECT_EQ(found(profile),
        (Strings { fmt::format("velto-p1 in {}: 4{}", path("user cache/rclone"), broken),
            fmt::format("velto-p1 in {}: 1", path("earlier cache")) }));

    // A delete forgets the notes of the remotes that go with the profile, and leaves the other's.
    auto const other = profile_with(R"("id":"P1", "kind":"googleDrive")");
    remember_cache_dir(context, other, path("earlier cache"));
    remove_mount_files(context, profile, { other });
    // The group in the earlier cache was known only through the note that is now gone. The present
    // folder follows from the settings, so it is still found, and its records were not deleted.
    EXPECT_EQ(found(profile), Strings { fmt::format("velto-p1 in {}: 4{}", path("user cache/rclone"), broken) });
    EXPECT_EQ(
        remembered_cache_dirs(context, remote_name(other.kind, other.id)).value(), Strings { path("earlier cache") });
}

TEST_F(CachedUploadsIn, CountsARecordOrANoteThatCannotBeReadAsAnUploadThatWaits)
{
    auto const profile = profile_with(R"("id":"p1", "kind":"velto")");
    auto const cache = path("user cache/rclone");
    // rclone reads a record of any size.
    std::string padded = record(true);
    // Puts the spaces before the closing brace, so the record stays valid JSON and its length
    // alone makes it unreadable.
    padded.insert(padded.size() - 1, std::string((1 << 20) + 1, ' '));
    auto const record_path = write("user cache/rclone/vfsMeta/velto-p1/padded.txt", padded);
    auto const too_long = "the file is longer than 1048576 bytes";
    EXPECT_EQ(
        found(profile), Strings { fmt::format("velto-p1 in {}: 1, {} unreadable: {}", cache, record_path, too_long) });

    // Any folder that a note names that cannot be read may hold uploads, and no count of them is known.
    std::filesystem::remove_all(standard_path(path("user cache")));
    // With the cache gone, the note is the only thing left to report. It is one byte over the
    // limit of 1048576.
    auto const note = write(config("mount-velto-p1.cache"), std::string((1 << 20) + 1, '/'));
    // The note lies among the settings, but its group is given under the folder that a mount would
    // use now. The count of 1 stands for an unknown number.
    EXPECT_EQ(found(profile), Strings { fmt::format("velto-p1 in {}: 1, {} unreadable: {}", cache, note, too_long) });
    // A mount notes no folder over it, which would lose those that it names.
    remember_cache_dir(context, profile, path("another cache"));
    // An unchanged size shows that the note was neither replaced nor added to.
    EXPECT_EQ(read(config("mount-velto-p1.cache")).size(), (1 << 20) + 1);
}

TEST_F(CachedUploadsIn, FollowsNoLinkAndCountsOneAsAnUploadThatWaits)
{
    if (on_windows)
        GTEST_SKIP() << "Wine makes no links nor junctions";
    auto const profile = profile_with(R"("id":"p1", "kind":"velto")");
    auto const cache = path("user cache/rclone");
    auto const remote = platform::paths.join(cache, "vfsMeta", "velto-p1");
    // Makes the parent folders first, because create_symlink does not.
    auto const link_to = [&](std::string const& target, std::string const& link) {
        std::filesystem::create_directories(standard_path(link).parent_path());
        std::filesystem::create_symlink(standard_path(target), standard_path(link));
    };

    // rclone follows each of these links.
    for (auto const& [spoil, link] : std::vector<std::pair<std::function<void()>, std::string>> {
             { [&] { link_to(write("elsewhere/a.txt", record(true)), platform::paths.join(remote, "a.txt")); },
                 platform::paths.join(remote, "a.txt") },
             { [&] { link_to(write("elsewhere/sent.txt", record(false)), platform::paths.join(remote, "sent.txt")); },
                 platform::paths.join(remote, "sent.txt") },
             { [&] { link_to(".", platform::paths.join(remote, "here")); }, platform::paths.join(remote, "here") },
             { [&] {
                  write("elsewhere/folder/a.txt", record(true));
                  link_to(path("elsewhere/folder"), remote);
              },
                 remote },
         }) {
        // Each round starts afresh, as a link left from the round before would add to the count.
        // remove_all deletes a link itself and not what it points to.
        std::filesystem::remove_all(standard_path(path("user cache")));
        std::filesystem::remove_all(standard_path(path("elsewhere")));
        spoil();
        // The answer is the same for a sent record as for a dirty one, since what a link points to
        // is not looked at.
        EXPECT_EQ(found(profile),
            Strings { fmt::format("velto-p1 in {}: 1, {} unreadable: it is a link, or another kind of file than rclone "
                                  "makes there",
                cache, link) });
    }
}

TEST_F(CachedUploadsIn, FailsOnATreeTooLargeToCount)
{
    if (on_windows)
        GTEST_SKIP() << "Wine takes minutes to make a hundred thousand files";
    auto const profile = profile_with(R"("id":"p1", "kind":"velto")");
    // The bound is on the whole walk, not on one folder.
    for (auto const* folder : { "a", "b" }) {
        auto const name = fmt::format("user cache/rclone/vfsMeta/velto-p1/{}", folder);
        ASSERT_TRUE(platform::create_directories(path(name)));
        // Two folders of 50'001 files make 100'002, over the bound of 100'000, while either folder
        // alone stays below it. Each stream is a temporary that creates an empty file and closes
        // it at once.
        for (int index = 0; index < 50'001; ++index)
            std::ofstream(standard_path(path(fmt::format("{}/{}", name, index))));
    }
    EXPECT_EQ(sentence_of(find_cached_uploads(context, profile)),
        fmt::format("'{}' holds more than 100000 files and folders", path("user cache/rclone/vfsMeta")));
}

TEST_F(CachedUploadsIn, FailsOnATreeTooDeepToCount)
{
    if (on_windows)
        GTEST_SKIP() << "Wine takes no path as long as the deep tree's";
    auto const profile = profile_with(R"("id":"p1", "kind":"velto")");
    std::string deep = "user cache/rclone/vfsMeta/velto-p1";
    // Runs 257 times, from 0 to 256, and so nests one folder more than the 256 allowed.
    for (int depth = 0; depth <= 256; ++depth)
        deep += "/d";
    // A dirty record at the very bottom: a walk that quietly stopped at the bound would report
    // nothing waiting.
    write(deep + "/c.txt", record(true));
    EXPECT_EQ(sentence_of(find_cached_uploads(context, profile)),
        fmt::format("'{}' holds folders more than 256 deep", path("user cache/rclone/vfsMeta")));
}

}
