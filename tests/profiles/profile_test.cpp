/*
 * Pins down the rules for mount profiles: their JSON form, the cleaning and refusals before a
 * save, their order in a list, the remote names made from their ids, and the folders that are
 * never kept local. Profiles come from profile_with, which lays a fragment of JSON fields over a
 * default profile. Results are mostly compared through sentence_of, which gives the error's text,
 * or "(no failure)" for a success, so one table can hold both outcomes.
 */
#include "profiles/keep_local_list.hpp"
#include "profiles/normalize.hpp"
#include "profiles/remote_names.hpp"
#include "profiles/store.hpp"
#include "support/home.hpp"

namespace velto {

using testing::ElementsAre;
using testing::StartsWith;

using Profile = InHome;

TEST_F(Profile, KeepsEveryFieldThroughJson)
{
    Json json = MountProfile {};
    // Fails when a field is added or removed, so that the change is noticed here.
    ASSERT_EQ(json.size(), 41);
    // Each text value starts with its own key, so two swapped fields would show. The suffix is
    // five bytes, a quote, a newline, a zero and the two bytes of é, and its length is given
    // because the zero would otherwise end it. The kind must stay a known label.
    for (auto& [key, value] : json.get_ref<Json::object_t&>())
        value = value.is_boolean() ? Json(true) : Json(key == "kind" ? "onedrive" : key + std::string("\"\n\0é", 5));
    EXPECT_EQ(Json(read_profile(parse_json(pretty_json(json)).value()).value()), json);
}

TEST_F(Profile, TakesTheTokenFileFromHomeOnlyWhenItIsNotGiven)
{
    // The leading space must survive into the path, so HOME is not trimmed.
    set_variable("HOME", " /users/a");
    EXPECT_EQ(profile_with().velto_token_file, " /users/a/.config/quenta-s3/access-token");
    // A token file given as empty stays empty; only a missing field takes the default.
    EXPECT_EQ(profile_with(R"("veltoTokenFile":"")").velto_token_file, "");
    // HOME counts as absent when it is blank on Windows or not valid UTF-8 elsewhere, and the path
    // then keeps a literal ~.
    set_variable("HOME", on_windows ? "  " : "/not\xFFtext");
    EXPECT_EQ(profile_with().velto_token_file, "~/.config/quenta-s3/access-token");
}

TEST(Kind, IsReadAndWrittenAsItsLabel)
{
    // The order must match the values of MountKind, since the loop casts each index to a kind.
    Strings const labels { "velto", "smb", "nfs", "rclone", "googleDrive", "dropbox", "onedrive", "s3", "sftp",
        "custom" };
    for (size_t index = 0; index < labels.size(); ++index) {
        auto const kind = static_cast<MountKind>(index);
        EXPECT_EQ(kind_label(kind), labels[index]);
        EXPECT_EQ(profile_with(fmt::format(R"("kind":"{}")", labels[index])).kind, kind) << labels[index];
    }
    // Labels are matched exactly: one trailing space makes the kind unknown.
    EXPECT_EQ(sentence_of(read_profile(parse_json(R"({"kind":"sftp "})").value())),
        "unknown variant `sftp `, expected one of `velto`, `smb`, `nfs`, `rclone`, `googleDrive`, `dropbox`, "
        "`onedrive`, `s3`, `sftp`, `custom`");
}

TEST(Normalize, TrimsFillsAndCleans)
{
    // The list of paths shrinks to "a\nA\n": the second a is a duplicate once its ./ is gone, A
    // differs by case, and the blank line, the excluded node_modules/x and the bare ./ are
    // dropped. The blank adapter URL, scope and provider and the unknown mode "Conserve" fall back
    // to their defaults, while the server URL "/" becomes empty. Only the connected flag of the
    // profile's own kind stays set.
    auto const edited = profile_with(R"("id":" p1 ", "name":"\u3000A b ", "kind":"dropbox", "sftpPort":" 22\n",
        "keepLocalPaths":" ./a \r\n\n././a\nA\nnode_modules/x\n./", "veltoServerUrl":"/", "veltoAdapterUrl":" ",
        "googleDriveScope":" ", "s3Provider":"", "adaptiveControlMode":"Conserve",
        "dropboxConnected":true, "s3Connected":true)");
    EXPECT_EQ(Json(normalize_profile(edited).value()),
        Json(profile_with(R"("name":"A b", "kind":"dropbox", "sftpPort":"22", "keepLocalPaths":"a\nA\n",
            "veltoServerUrl":"", "dropboxConnected":true)")));

    // All trailing slashes go, not just one, and the mode is trimmed before it is compared with
    // the known ones.
    auto const typed = profile_with(R"("veltoAdapterUrl":"http://host///", "adaptiveControlMode":" performance ")");
    EXPECT_EQ(normalize_profile(typed)->velto_adapter_url, "http://host");
    EXPECT_EQ(normalize_profile(typed)->adaptive_control_mode, "performance");
}

TEST(Normalize, GivesTheFirstReasonWhyAProfileCannotBeSaved)
{
    // Several cases break more than one rule, which fixes the order of the checks: name, target,
    // kind, client secret, then the fields of the kind. A Google Drive secret without an id is
    // refused even for an s3 profile, but a Dropbox secret only for a dropbox one, as the last
    // case shows.
    for (auto const& [fields, sentence] : Cases {
             { R"("name":" ", "target":"")", "Profile name is required." },
             { R"("target":"", "kind":"smb")", "Target path is required." },
             { R"("kind":"nfs")", "Velto supports velto, googleDrive, dropbox, onedrive, s3, and sftp profiles." },
             { R"("kind":"s3", "googleDriveClientSecret":"x")",
                 "Google Drive client secret requires a matching client id." },
             { R"("kind":"dropbox", "dropboxClientSecret":"x")",
                 "Dropbox client secret requires a matching client id." },
             { R"("kind":"onedrive", "onedriveClientSecret":"x")",
                 "OneDrive client secret requires a matching client id." },
             { R"("kind":"s3", "s3AccessKeyId":"x")", "S3 bucket is required for s3 profiles." },
             { R"("kind":"s3", "s3Bucket":"b", "s3AccessKeyId":"x")",
                 "S3 access key id requires a matching secret access key." },
             { R"("kind":"sftp")", "SFTP host is required for sftp profiles." },
             { R"("kind":"s3", "s3Bucket":"b", "s3SecretAccessKey":"x", "dropboxClientSecret":"x")", "(no failure)" },
         })
        EXPECT_EQ(sentence_of(normalize_profile(profile_with(fields))), sentence) << fields;
}

TEST(Normalize, RefusesATargetThatNamesNoFixedPlace)
{
    std::string const full_path = on_windows
        ? R"(Target must be a drive letter such as V: or a full path such as C:\Users\you\Drive.)"
        : "Target must be a full path, such as /home/you/Drive.";
    std::string const too_long = "Target path is longer than the system allows.";
    // This makes 40,000 bytes but 20,000 UTF-16 units, so it passes the Windows limit only if
    // units are counted.
    std::string two_bytes_each;
    for (int count = 0; count < 20000; ++count)
        two_bytes_each += "\u00e9";
    // The limits are tested on both sides. On Windows 3 + 32764 = 32767 units pass and 32768 do
    // not; elsewhere 1 + 4094 = 4095 bytes pass and 4096 do not. The relative path with ten
    // million slashes must be refused for its length, so that check comes before the one for a
    // full path.
    auto const cases = on_windows ? Cases {
        { "V:", "(no failure)" },
        { "v:", "(no failure)" },
        { R"(C:\Users\you\Drive)", "(no failure)" },
        { "C:/Users", "(no failure)" },
        { R"(\\server\share\x)", "(no failure)" },
        { "Drive", full_path },
        { R"(\Drive)", full_path },
        { "C:Drive", full_path },
        { "V", full_path },
        { "C:\\" + std::string(32764, 'a'), "(no failure)" },
        { "C:\\" + std::string(32765, 'a'), too_long },
        // Counted in UTF-16 units, not in bytes.
        { "C:\\" + two_bytes_each, "(no failure)" },
    } : Cases {
        { "/home/you/Drive", "(no failure)" },
        { "/", "(no failure)" },
        { "Drive", full_path },
        { "./Drive", full_path },
        { "~/Drive", full_path },
        { "X:", full_path },
        { "/" + std::string(4094, 'a'), "(no failure)" },
        { "/" + std::string(4095, 'a'), too_long },
        { "Drive" + std::string(10'000'000, '/'), too_long },
    };
    for (auto const& [target, sentence] : cases) {
        EXPECT_EQ(sentence_of(check_target(target)), sentence) << target.substr(0, 20);
        // compact_json quotes the target and escapes its backslashes, so that it can stand in the
        // JSON fragment.
        auto const profile = profile_with(fmt::format(R"("target":{})", compact_json(target)));
        EXPECT_EQ(sentence_of(normalize_profile(profile)), sentence) << target.substr(0, 20);
    }
}

TEST(Normalize, NeverGeneratesAnIdThatIsStored)
{
    // The draft's blank id makes normalize_profile generate one, and it is given the stored
    // profiles to avoid theirs. A repeated id would make upsert_profile replace an entry instead
    // of adding one, and the list would end up shorter than 200.
    Profiles stored;
    auto const draft = profile_with(R"("id":" ")");
    for (int count = 0; count < 200; ++count)
        upsert_profile(stored, normalize_profile(draft, stored).value());
    EXPECT_EQ(stored.size(), 200);
    EXPECT_THAT(stored.back().id, StartsWith("profile-1"));
}

TEST(ProfileOrder, IsByLowerCasedNameThenIdAndStable)
{
    // The two profiles with id 2 have equal names once lower-cased, so only their original order
    // separates them, and the notes tell which came first. É must be lower-cased too: left as it
    // is, "Élan" would sort before "éa" instead of after it.
    Profiles profiles { { .id = "5", .name = "Élan" }, { .id = "2", .name = "b", .notes = "first" },
        { .id = "3", .name = "A" }, { .id = "4", .name = "Zeta" }, { .id = "2", .name = "B" },
        { .id = "1", .name = "a" }, { .id = "6", .name = "éa" } };
    sort_profiles(profiles);

    Strings order;
    for (auto const& profile : profiles)
        order.push_back(profile.id + profile.notes);
    EXPECT_THAT(order, ElementsAre("1", "3", "2first", "2", "4", "6", "5"));
}

TEST(RemoteName, KeepsOnlyAsciiLettersAndDigits)
{
    // Each run of other characters becomes one hyphen, and none is left at the ends: "Ünïcödé"
    // gives n-c-d. If nothing remains, as with "日本", the kind's fixed name is used.
    for (auto const& [id, name] : Cases {
             { "My Drive_2", "tessaro-my-drive-2" },
             { "--A--b--", "tessaro-a-b" },
             { "Ünïcödé", "tessaro-n-c-d" },
             { "日本", "tessaro-s3" },
         })
        EXPECT_EQ(s3_remote_name(id), name) << id;
    EXPECT_EQ(velto_remote_name("a..b"), "velto-a-b");
    EXPECT_THAT((Strings { velto_remote_name(""), google_drive_remote_name(""), dropbox_remote_name(""),
                    onedrive_remote_name(""), sftp_remote_name("") }),
        ElementsAre("velto-drive", "tessaro-google-drive", "tessaro-dropbox", "tessaro-onedrive", "tessaro-sftp"));
}

TEST(KeepLocalList, ExcludesByWholeComponents)
{
    // Backslashes count as separators and case is ignored. A component such as target-x86 matches
    // by its beginning and the hyphen, while targets and my-target do not match. The two parts
    // .codex and tmp must both match as whole components.
    for (auto const* path :
        { R"(src\.Codex\TMP\x)", "a/.codex/tmp", "build/target-x86/y", "cmake-build-", "/Archive/" })
        EXPECT_TRUE(is_intrinsically_excluded_keep_local_path(path)) << path;
    for (auto const* path : { "a/.codex/tmpx", "codex/tmp", "targets/x", "my-target/x", "///" })
        EXPECT_FALSE(is_intrinsically_excluded_keep_local_path(path)) << path;
}

}
