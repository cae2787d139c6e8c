/*
 * Sends commands by name, with JSON arguments, to a whole Application, and checks the answers, the
 * tray menu and the files in the configuration folder. The fixture waits for each answer, so a
 * test's commands run one after another. Tray events give no answer; what became of them shows in
 * the next load_dashboard.
 */
#include "app/application.hpp"
#include "support/home.hpp"

#include <future>

namespace velto {

using testing::ElementsAre;
using testing::FieldsAre;
using testing::HasSubstr;
using testing::Not;
using testing::StartsWith;

// Gives each test an Application of its own within the fixture's home, with the tray menu caught
// in a member instead of shown.
class Commands : public InHome {
protected:
    /// TARGET in the arguments stands for a target that this system takes.
    Result<Json> call(std::string command, std::string_view arguments = "{}")
    {
        // The callback refers to this local promise, which works because the function waits for
        // the answer before it returns. A command that never answered would hang the test, and a
        // second answer would make set_value throw.
        std::promise<Result<Json>> answer;
        auto result = answer.get_future();
        m_application.call(std::move(command), parse_json(replace_all(arguments, "TARGET", some_target)).value(),
            [&](Result<Json> const& value) { answer.set_value(value); });
        return result.get();
    }

    // Returns without a result, so a test needs a later call to see the effect.
    void tray_event(std::string_view id) { m_application.handle_tray_menu_event(id); }

    // The menu that was set last. It is declared before the application, whose hook writes to it,
    // so it is built earlier and destroyed later.
    TrayMenu tray;

private:
    Application m_application { { .set_tray_menu = [this](TrayMenu menu) { tray = std::move(menu); } } };
};

TEST_F(Commands, SaveAndDeleteAnswerWithTheDashboardAndKeepTheTrayInStep)
{
    // The spaces around id and name must be trimmed, the underscore kept, and the unknown member
    // "x" ignored. The kind is left out and comes back as velto in the preview.
    auto const saved
        = call("save_profile", R"({"profile":{"id":" p1 ","name":" A_b ","target":"TARGET"},"x":1})").value();
    // Compared as text, so the order of the members and their exact set count too.
    EXPECT_EQ(compact_json(saved["action"]),
        replace_all(R"({"kind":"save","target":"TARGET","command":"profiles.json update","success":true,"stdout":"",)"
                    R"("stderr":"","code":0,"message":"Saved profile 'A_b'.","asksAttention":false})",
            "TARGET", some_target));
    EXPECT_EQ(saved["focusProfileId"], "p1");
    EXPECT_EQ(saved["preview"]["kind"], "velto");
    EXPECT_THAT(tray,
        ElementsAre(FieldsAre("show", "Show Velto", true), TrayItem {}, FieldsAre("mount:p1", "↑  Mount: A_b", true),
            TrayItem {}, FieldsAre("quit", "Quit Velto", true)));

    // The id is trimmed here as well, so this deletes the profile that was saved as "p1".
    EXPECT_EQ(call("delete_profile", R"({"id":" p1 "})").value()["action"]["message"], "Deleted profile 'p1'.");
    EXPECT_THAT(tray.at(2), FieldsAre("no-profiles", "No profiles saved", false));
    // The mounts and the sync state depend on the system that runs the test, so only the text
    // around them is fixed.
    EXPECT_THAT(compact_json(call("load_dashboard").value()),
        AllOf(StartsWith(R"({"profiles":[],"mounts":[)"),
            HasSubstr(R"(],"preview":null,"action":null,"focusProfileId":null,"agentSessionSync":{"state":)"),
            HasSubstr(R"(},"trayReports":[]})")));
}

TEST_F(Commands, TheNextLoadHandsOverWhatTheTrayHadToTellOnce)
{
    // Actions run in order of arrival, so the tray's have ended before the load that follows them.
    tray_event("mount:gone");
    tray_event("unmount:gone");
    auto const told = call("load_dashboard").value()["trayReports"];
    // Both reports are there in the order of the events: the second did not replace the first.
    EXPECT_EQ(compact_json(told),
        R"([{"kind":"mount","target":"","command":"tray","success":false,"stdout":"","stderr":"Profile 'gone' was not )"
        R"(found.","code":-1,"message":"Profile 'gone' was not found.","asksAttention":false},{"kind":"unmount",)"
        R"("target":"","command":"tray","success":false,"stdout":"","stderr":"Profile 'gone' was not found.","code":-1,)"
        R"("message":"Profile 'gone' was not found.","asksAttention":false}])");
    // The load above took the reports with it, so this one finds none.
    EXPECT_EQ(compact_json(call("load_dashboard").value()["trayReports"]), "[]");
    // Any other answer leaves them to the load.
    tray_event("mount:gone");
    // One report is waiting at this point, and the answer to a save still shows an empty list. The
    // load after it gets that report.
    EXPECT_EQ(
        compact_json(
            call("save_profile", R"({"profile":{"id":"p1","name":"A","target":"TARGET"}})").value()["trayReports"]),
        "[]");
    EXPECT_EQ(call("load_dashboard").value()["trayReports"].size(), 1);
}

TEST_F(Commands, RefuseWithTheSentenceThatThePageKnows)
{
    // Three profiles that fail at different points: "smb" has a kind that is not supported and no
    // target, "s3" is complete but not connected, and "bare" lacks its bucket.
    std::string const stored = R"([{"id":"smb","kind":"smb"}, {"id":"s3","kind":"s3","target":"X:","s3Bucket":"b"},
        {"id":"bare","kind":"s3","target":"Y:"}])";
    write(config("profiles.json"), stored);
    // Gives "bare" a remote, so that mounting it is refused for the command that cannot be built,
    // where "s3" is told to connect first.
    write(config("rclone.conf"), "[tessaro-bare]\ntype = s3");

    // Each line is a command, a space and its arguments. Command names are matched with their
    // case. An id of blanks is refused as missing, but mount_profile looks up " s3" as it is,
    // untrimmed, and quotes it so. With toggle_autostart, "smb" and "bare" fail on the mount
    // command, and only "s3" gets as far as the sentence on macOS.
    for (auto const& [line, sentence] :
        Cases {
            { "Load_Dashboard {}", "Command Load_Dashboard not found" },
            { "mount_profile null",
                "invalid args `id` for command `mount_profile`: command mount_profile missing required key id" },
            { R"(unmount_target {"target":1})",
                "invalid args `target` for command `unmount_target`: invalid type: number, expected a string" },
            { R"(save_profile {"profile":"x"})",
                "invalid args `profile` for command `save_profile`: invalid type: string, expected struct "
                "MountProfile" },
            { R"(save_profile {"profile":{"name":"A","target":"TARGET","kind":"s3","autostartEnabled":true}})",
                "S3 bucket is required for s3 profiles." },
            { R"(delete_profile {"id":" "})", "Profile id is required." },
            { R"(mount_profile {"id":" s3"})", "Profile ' s3' was not found." },
            { R"(mount_profile {"id":"s3"})", "Connect S3 before mounting this profile." },
            { R"(mount_profile {"id":"bare"})", "Mount command could not be built for this profile." },
            { R"(unmount_target {"target":" "})", "Target path is required." },
            { R"(refresh_remote_view {"id":" "})", "Profile id is required." },
            { R"(warm_remote_listing {"id":"smb"})",
                "Velto supports velto, googleDrive, dropbox, onedrive, s3, and sftp profiles." },
            { R"(prefetch_pinned_files {"id":"s3"})", "Mount this profile before using VFS cache controls." },
            { R"(toggle_autostart {"id":"s3"})", "Autostart via LaunchAgent is only supported on macOS." },
            { R"(toggle_autostart {"id":"smb"})", "Mount command could not be built for this profile." },
            { R"(toggle_autostart {"id":"bare"})", "Mount command could not be built for this profile." },
            { R"(connect_google_drive {"profile":{"name":"A","target":"TARGET"}})",
                "Google Drive OAuth can only be used with googleDrive profiles." },
            { R"(connect_sftp {"profile":{"name":"A","target":"TARGET","kind":"sftp","sftpHost":"a\n[b]"}})",
                "The field 'SFTP host' must not contain line breaks or other control characters." },
            { R"(connect_s3 {"profile":{"name":"A","target":"TARGET","kind":"s3","s3Bucket":"b","s3Region":"\u007f"}})",
                "The field 'S3 region' must not contain line breaks or other control characters." },
        }) {
        // Cuts at the first space only, so the arguments may contain more of them.
        auto const [command, arguments] = split_once(line, ' ').value();
        EXPECT_EQ(sentence_of(call(std::string(command), arguments)), sentence) << line;
    }
    // Equal to the byte, so no refused command saved the list, not even the same profiles in
    // another layout.
    EXPECT_EQ(read(config("profiles.json")), stored);
}

TEST_F(Commands, SwitchAutostartOffOnly)
{
    // The steps below read the first profile, so there is no point in going on if this fails.
    ASSERT_TRUE(
        call("save_profile", R"({"profile":{"id":"p1","name":"A","target":"TARGET","autostartEnabled":true}})"));
    // Switching on is refused in the table above, with the sentence on macOS. A profile that
    // already has autostart on can still be switched off.
    auto const toggled = call("toggle_autostart", R"({"id":"p1"})").value();
    EXPECT_EQ(toggled["action"]["message"], "Autostart disabled for 'A'.");
    EXPECT_EQ(toggled["profiles"][0]["autostartEnabled"], false);
}

TEST_F(Commands, LeaveADamagedListUntouchedAndDoNotQuoteIt)
{
    // The word "hunter2" plays the secret, once in a string that breaks off and once as a value of
    // the wrong type; the reason must come through without it. The 100,000 brackets must meet the
    // depth limit. The last content is given with its length of 7, because otherwise it would end
    // at the NUL and be "[]", a valid list.
    for (auto const& [content, reason] : Cases {
             { R"([{"s3SecretAccessKey":"hunter2)", "missing closing quote" },
             { "[{\"name\":\"\xFF\"}]", "not valid UTF-8" },
             { "{}", "invalid type: object, expected a sequence" },
             { R"([{"sftpPort":22}])", "expected a string" },
             { R"([{"s3Connected":"hunter2"}])", "expected a boolean" },
             { R"([{"kind":"S3"}])", "unknown variant `S3`, expected one of `velto`, `smb`," },
             { R"([{"name":"a","name":"b"}])", "duplicate field `name`" },
             { "[{\"x\":" + std::string(100'000, '['), "recursion limit exceeded" },
             { std::string("[]\0[{}]", 7), "NUL" },
         }) {
        auto const file = write(config("profiles.json"), content);
        // One set of arguments serves the four commands: the id is for deleting, the profile for
        // saving and connecting. Even those that would write must stop at the damaged list.
        for (auto const* command : { "load_dashboard", "save_profile", "connect_velto", "delete_profile" }) {
            EXPECT_THAT(sentence_of(call(command, R"({"id":"a","profile":{"name":"A","target":"TARGET"}})")),
                AllOf(StartsWith("Failed to "), HasSubstr(file), HasSubstr(reason), Not(HasSubstr("hunter2"))));
        }
        // Saving over the file would have lost whatever could still be rescued from it by hand.
        EXPECT_EQ(read(config("profiles.json")), content);
    }
}

}
