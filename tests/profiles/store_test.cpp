#include "platform/files.hpp"
#include "profiles/config_dir.hpp"
#include "profiles/kinds.hpp"
#include "profiles/store.hpp"
#include "support/home.hpp"

#include <filesystem>
#include <future>
#include <thread>

namespace velto {

using testing::IsEmpty;
using testing::StartsWith;

using Store = InHome;

TEST_F(Store, WritesAPrettyListAndReadsBlankAsEmpty)
{
    EXPECT_THAT(read_profiles(context).value(), IsEmpty());
    ASSERT_TRUE(write_profiles(context, { profile_with() }));
    EXPECT_THAT(read(config("profiles.json")),
        StartsWith("[\n  {\n    \"id\": \"p1\",\n    \"name\": \"Photos\",\n    \"kind\": \"velto\",\n"));
    EXPECT_EQ(read_profiles(context).value(), Profiles { profile_with() });

    ASSERT_TRUE(write_profiles(context, {}));
    EXPECT_EQ(read(config("profiles.json")), "[]");
    EXPECT_THAT(platform::list_directory(path(config(""))).value(),
        testing::UnorderedElementsAre("profiles.json", "profiles.lock"));

    write(config("profiles.json"), " \u00A0\n");
    EXPECT_THAT(read_profiles(context).value(), IsEmpty());
}

TEST_F(Store, DerivesTheConnectedFlagsFromTheRemotes)
{
    // Five kinds share one remote name, so the remote's type must be the kind's.
    write(config("rclone.conf"),
        "\t[tessaro-a] \r\n type= sftp \r\n[ tessaro-b ]\n# [velto-c]\n[tessaro-c]\n[tessaro-d]\n"
        "[tessaro-e]\ntype = s3\n[tessaro-f]\n#type = sftp\ntypes = sftp\n");
    write(config("profiles.json"), R"([{"id":"d","kind":"smb","s3Connected":true}, {"id":"c","kind":"velto"},
        {"id":"b","kind":"s3","s3Connected":true}, {"id":"A","kind":"sftp","s3Connected":true,"x":1,"x":[2]},
        {"id":"e","kind":"sftp"}, {"id":"f","kind":"sftp"}])");

    auto const profiles = read_profiles(context).value();
    ASSERT_EQ(profiles.size(), 6);
    for (auto const& profile : profiles) {
        EXPECT_EQ(is_connected(profile), profile.id == "A") << profile.id;
        EXPECT_FALSE(profile.s3_connected) << profile.id;
    }
}

TEST_F(Store, SeesTheRemotesWhileRcloneSavesThemAndNoneOfAnOldFileLeftBehind)
{
    using namespace std::chrono_literals;
    // rclone writes its new file under another name, moves the old one aside, and then moves the new one in place. An
    // rclone that was killed in between leaves only the old file, and so does a user who removes the file: once a save
    // would have ended, the old file counts for nothing, since a change written from it would bring back remotes
    // deleted since.
    write(config("profiles.json"), R"([{"id":"a","kind":"s3"}, {"id":"b","kind":"s3"}])");
    struct Moment {
        char const* name;
        std::chrono::milliseconds config_save;
        bool is_waited_for;
    };
    for (auto const& [moment, config_save, is_waited_for] : {
             // Long enough for the rename below on a busy machine.
             Moment { "just moved", 30s, true },
             Moment { "moved long ago", 100ms, false },
         }) {
        write(config("rclone.conf.old"), "[tessaro-a]\ntype = s3\n");
        if (!is_waited_for)
            std::this_thread::sleep_for(2 * config_save);
        context.limits.config_save = config_save;
        auto const written = write(config("rclone.conf.new"), "[tessaro-a]\ntype = s3\n[tessaro-b]\ntype = s3\n");

        // The new file comes in place soon, but after a read that does not wait for it.
        std::promise<void> read;
        std::thread saver([&, has_read = read.get_future()] {
            has_read.wait_for(is_waited_for ? 20ms : 5s);
            std::filesystem::rename(standard_path(written), standard_path(path(config("rclone.conf"))));
        });
        auto const profiles = read_profiles(context);
        read.set_value();
        saver.join();
        ASSERT_TRUE(profiles) << moment;
        for (auto const& profile : *profiles)
            EXPECT_EQ(is_connected(profile), is_waited_for) << moment << ' ' << profile.id;
        ASSERT_TRUE(platform::remove_file(path(config("rclone.conf"))));
    }
}

TEST_F(Store, DoesNotTakeAFileThatCannotBeReadForAnEmptyOne)
{
    for (auto const* name : { "rclone.conf", "profiles.json" }) {
        ASSERT_TRUE(platform::create_directories(path(config(name))));
        EXPECT_THAT(sentence_of(read_profiles(context)), StartsWith("Failed to read '" + path(config(name)) + "': "));
    }
}

TEST_F(Store, SaysWhyItHasNoFolder)
{
    context.config_home = write("file", "");
    EXPECT_THAT(sentence_of(read_profiles(context)), StartsWith("Failed to create config directory '" + path("file")));
    context.config_home = failure("no home");
    EXPECT_EQ(sentence_of(read_profiles(context)), "Failed to resolve config directory: no home");
}

TEST_F(Store, TakesEachFileFromTheFirstLegacyFolderUntilItHasProfiles)
{
    write("dev.tessaro.desktop/rclone.conf", "first");
    write("dev.tessaro.desktop/profiles.json/is-a-folder", "");
    write("dev.tesrow.desktop/rclone.conf", "second");
    write("dev.tesrow.desktop/profiles.json", "[]");

    ASSERT_TRUE(app_config_dir(context));
    EXPECT_EQ(read(config("rclone.conf")), "first");
    EXPECT_EQ(read(config("profiles.json")), "[]");

    ASSERT_TRUE(platform::remove_file(path(config("rclone.conf"))));
    ASSERT_TRUE(app_config_dir(context));
    EXPECT_EQ(read(config("rclone.conf")), "(no file)");
}

}
