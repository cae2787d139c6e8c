/*
 * Checks how a profile and the user's own options become an rclone mount: the arguments, the
 * environment beside them, the warnings, and the address and URL of the remote control. The same
 * build is seen directly, then against a table of shared cases, then through the preview made for
 * the app. Further tests cover what surrounds a mount: its login files, the adaptive presets, the
 * paths to keep local and the last complaint in the log. Port 56051 recurs because those profiles
 * derive it from the text abc, so changing the derivation fails several tests at once.
 */
#include "mount/adaptive_control.hpp"
#include "mount/keep_local.hpp"
#include "mount/mount_log.hpp"
#include "mount/mount_login.hpp"
#include "mount/preview.hpp"
#include "support/home.hpp"

namespace velto {

using testing::ElementsAre;
using testing::EndsWith;
using testing::HasSubstr;
using testing::Not;

namespace {

// The user name is spelled out again in the expected command lines below, so the two have to
// change together.
RcCredentials const credentials { "velto", "hunter2" };
// Needs 64 bits: the limit of 10 * 2^30 = 10737418240 bytes used below does not fit in 32.
constexpr uint64_t gibibyte = uint64_t { 1 } << 30;

// Flattens a preset into one string with a space after every value, which is why a full expected
// text below ends in a space. A nullopt for free_bytes stands for free space that could not be
// told.
std::string preset_of(std::string_view mode, std::optional<uint64_t> free_bytes)
{
    std::string text;
    for (auto const [flag, value] : adaptive_preset({ .adaptive_control_mode = std::string(mode) }, { free_bytes }))
        text += fmt::format("{} {} ", flag, value);
    return text;
}

}

TEST(MountCommand, QuotesForDisplayOnlyAndKeepsThePasswordOffTheLine)
{
    // The source loses its outer spaces and leading slashes but keeps the trailing one, giving
    // Photos/. The doubled backslash is JSON escaping, so the target itself is D:\it's.
    auto const profile = profile_with(R"("id":"abc", "kind":"dropbox", "source":" ///Photos/ ", "target":"D:\\it's")");
    Strings warnings;
    auto const command = build_mount_command(profile, "my.conf", credentials, warnings);

    // A single quote cannot stand inside single quotes in a POSIX shell, so the quoting closes,
    // adds the quote within double quotes and opens again. The arguments below carry the same
    // target without any of this.
    EXPECT_EQ(command.display_line(),
        R"(rclone mount 'tessaro-abc:Photos/' 'D:\it'"'"'s' --config 'my.conf' --vfs-cache-mode full )"
        "--rc --rc-addr 127.0.0.1:56051 --rc-user velto --rc-pass [redacted]");
    EXPECT_THAT(command.arguments(),
        ElementsAre("mount", "tessaro-abc:Photos/", R"(D:\it's)", "--config", "my.conf", "--vfs-cache-mode", "full",
            "--rc", "--rc-addr", "127.0.0.1:56051", "--rc-user", "velto"));
    // rclone reads this variable in place of --rc-pass, so the password reaches it without being
    // among the arguments.
    EXPECT_EQ(command.environment.at("RCLONE_RC_PASS"), "hunter2");
    // A warning does not stop the build: the arguments above are complete although Dropbox is not
    // connected.
    EXPECT_THAT(warnings, ElementsAre("Dropbox OAuth is not connected yet. Run Connect Dropbox first."));
}

TEST(MountCommand, SaysWhyItCannotBeBuiltAndDropsAnOptionFromBothForms)
{
    EXPECT_EQ(sentence_of(mount_command_of(profile_with(R"("kind":"s3")"), "my.conf", credentials)),
        "S3 bucket is required.");

    auto command
        = mount_command_of(profile_with(R"("options":"--log-file=x.log --bwlimit 1M")"), "my.conf", credentials)
              .value();
    EXPECT_EQ(command.value_of("--log-file"), "x.log");
    // Dropping an option has to take its separate value along; a 1M left behind would reach rclone
    // as a positional argument. Hence the value is looked for on its own below.
    command.drop_option("--bwlimit");
    EXPECT_THAT(command.display_line(),
        AllOf(Not(HasSubstr("--bwlimit")), Not(HasSubstr(" 1M ")), EndsWith("--rc-user velto --rc-pass [redacted]")));
    EXPECT_EQ(std::ranges::count(command.arguments(), "--bwlimit"), 0);
    EXPECT_EQ(std::ranges::count(command.arguments(), "1M"), 0);
}

TEST(MountCommand, DropsOptionsThatWouldTakeOverTheRemoteControlOrDetach)
{
    // Each pair holds the options as typed and what is left of them. Spaces, tabs and newlines all
    // separate words. The default --vfs-cache-mode full is added only where the user chose no
    // mode. A dropped flag that needs a value takes the next word with it even if that looks like
    // a flag: --rc-addr swallows --read-only, while --daemon is a switch and leaves --allow-other
    // alone.
    for (auto const& [options, kept] : Cases {
             { "--rc-addr 0.0.0.0:1 \t--vfs-cache-mode\nwrites", "--vfs-cache-mode writes" },
             { "--vfs-cache-mode=off --rc --rc=false --rc-no-auth --rc-pass=x --rc-user", "--vfs-cache-mode=off" },
             { "--rc-addr --read-only --daemon --allow-other", "--allow-other --vfs-cache-mode full" },
             { "--daemon-timeout --rc-addr x", "--vfs-cache-mode full" },
             { "--daemon-wait=1 --rc-no-auth=true --rc-serve", "--rc-no-auth=true --rc-serve --vfs-cache-mode full" },
             { "--rc-cert c.pem --rc-key=k.pem --rc-client-ca ca.pem --rc-baseurl x",
                 "--rc-baseurl x --vfs-cache-mode full" },
         }) {
        // The program's own --rc group comes after whatever the user keeps. The profile is a
        // default one here, hence a port other than 56051.
        EXPECT_EQ(join(rclone_mount_options_with_rc(options, {}, credentials), " "),
            kept + " --rc --rc-addr 127.0.0.1:56981 --rc-user velto");
    }
}

TEST(MountCommand, TakesItsPortFromTheIdThenTheTargetThenTheName)
{
    // Blank counts as missing: the empty id falls through to the target, and a target of one space
    // falls through to the name. The id is trimmed too, so all three end at abc and at the same
    // port.
    for (auto const* fields :
        { R"("id":" abc ")", R"("id":"", "target":"abc")", R"("id":"", "target":" ", "name":"abc")" })
        EXPECT_EQ(rclone_rc_addr(profile_with(fields)), "127.0.0.1:56051") << fields;
}

TEST(MountCommand, CallsTheRemoteControlUnderThePrefixThatTheUsersOptionsGiveIt)
{
    // The prefix ends up with exactly one slash on either side however it was typed, and one of
    // slashes alone counts as none. The last of several wins, as with second. Characters that mean
    // something in a URL are percent-encoded, and others go byte by byte as UTF-8: 사 becomes
    // %EC%82%AC.
    for (auto const& [options, url] : Cases {
             { "", "http://127.0.0.1:56051/" },
             { "--rc-baseurl /velto/rc/", "http://127.0.0.1:56051/velto/rc/" },
             { "--rc-baseurl=velto --read-only", "http://127.0.0.1:56051/velto/" },
             { "--rc-baseurl //", "http://127.0.0.1:56051/" },
             { "--rc-baseurl first --rc-baseurl=second", "http://127.0.0.1:56051/second/" },
             { "--rc-baseurl a%b?c#d@e", "http://127.0.0.1:56051/a%25b%3Fc%23d%40e/" },
             { "--rc-baseurl 사진", "http://127.0.0.1:56051/%EC%82%AC%EC%A7%84/" },
             // Taken as the value of the flag before it, which is dropped with it.
             { "--rc-addr --rc-baseurl x", "http://127.0.0.1:56051/" },
             { "--rc-baseurl", "http://127.0.0.1:56051/" },
         })
        EXPECT_EQ(rclone_rc_url(profile_with(fmt::format(R"("id":"abc", "options":"{}")", options))), url) << options;
}

TEST(MountCommand, MakesOfEachSharedCaseWhatThePageMakesOfIt)
{
    // The included file has to be a valid initializer for the string, as the preprocessor puts its
    // text between these braces.
    std::string const table {
#include "shared/mount_lines.inc"
    };
    auto const cases = parse_json(table).value().at("cases");
    // Without this, a table that lost its cases would let the loop pass without checking anything.
    ASSERT_GE(cases.size(), 10);
    for (auto const& entry : cases) {
        auto const fields = entry.at("profile").dump();
        // profile_with takes the fields without their outer braces, so the first and last
        // characters are cut off: {"kind":"s3"} has 13 characters and the 11 from index 1 on
        // remain.
        auto const profile = profile_with(std::string_view(fields).substr(1, fields.size() - 2));
        Strings warnings;
        auto const command = build_mount_command(profile, "my.conf", credentials, warnings);
        EXPECT_EQ(Json(warnings), entry.at("warnings")) << fields;
        // A null remote marks a profile from which no command can be built. There are no arguments
        // to index then, only the warnings compared above.
        if (entry.at("remote").is_null()) {
            EXPECT_TRUE(command.is_empty()) << fields;
            continue;
        }

        auto const arguments = command.arguments();
        // Has to stop the test, since stepping five places into a shorter list would be undefined
        // behavior. The five are mount, the remote, the target, --config and its path.
        ASSERT_GE(arguments.size(), 5) << fields;
        EXPECT_EQ(Json(arguments[1]), entry.at("remote")) << fields;
        // What lies between the config path and the program's own --rc is what the options came
        // to. The search is for the whole word, so a user's --rc-baseurl does not end the range
        // early.
        Strings const options(arguments.begin() + 5, std::ranges::find(arguments, "--rc"));
        EXPECT_EQ(Json(options), entry.at("options")) << fields;
        EXPECT_EQ(Json(rclone_rc_addr(profile)), entry.at("rcAddress")) << fields;
    }
}

using Preview = InHome;

TEST_F(Preview, SaysWhyThereIsNoMountCommand)
{
    // The preview itself succeeds, with an empty command and the reasons as warnings. A blank
    // target is reported ahead of the unsupported kind, and twice because unmounting needs it as
    // well. For s3 the source does not stand in for the bucket.
    for (auto const& [fields, warnings] : Cases {
             { R"("target":" ", "kind":"smb")",
                 "Target path is required. Target path is empty, so unmount cannot be built." },
             { R"("kind":"smb")", "Velto supports velto, googleDrive, dropbox, onedrive, s3, and sftp profiles." },
             { R"("kind":"s3", "source":"ignored")", "S3 bucket is required." },
             { R"("kind":"sftp")", "SFTP host is required." },
         }) {
        auto const preview = build_preview_for_app(context, profile_with(fields)).value();
        EXPECT_EQ(preview.mount_command.display_line(), "");
        EXPECT_EQ(join(preview.warnings, " "), warnings);
    }
}

TEST_F(Preview, NeverLetsATargetPassForAnOption)
{
    // A target that begins with dashes would be parsed as a flag, so it is written as a path
    // relative to the current folder.
    auto const preview = build_preview_for_app(context, profile_with(R"("target":"--version")")).value();
    EXPECT_EQ(preview.mount_command.arguments().at(2), on_windows ? R"(.\--version)" : "./--version");
    EXPECT_THAT(preview.unmount_command, EndsWith(on_windows ? R"(net use .\--version /delete /y)" : "/--version'"));
}

TEST_F(Preview, ShowsAMountLineWithoutMakingOrShowingALogin)
{
    auto const preview = build_preview_for_app(context, profile_with()).value();
    // The variable is present but empty when no login exists; at() would throw if it were left
    // out.
    EXPECT_EQ(preview.mount_command.environment.at("RCLONE_RC_PASS"), "");
    EXPECT_THAT(preview.mount_command.display_line(), HasSubstr("--rc-user velto --rc-pass [redacted]"));
    for (auto const* name : { "remote-control.json", "mount-velto-p1.login" })
        EXPECT_FALSE(std::filesystem::exists(standard_path(path(config(name))))) << name;
}

using MountLogin = InHome;

TEST_F(MountLogin, IsEachMountsOwnMadeOnceAndForgottenOnlyByItsMount)
{
    auto const profile = profile_with(R"("id":"p")");
    auto const other = profile_with(R"("id":"q")");
    // The outer value() unwraps failure, the inner one tells whether a login was made. A second
    // call for the same profile gives nullopt and leaves the first login in force.
    auto const made = create_mount_login(context, profile).value().value();
    EXPECT_GE(made.password.size(), 32);
    EXPECT_EQ(create_mount_login(context, profile).value(), std::nullopt);
    EXPECT_EQ(mount_login(context, profile).value(), made);
    EXPECT_EQ(mount_login(context, other).value(), std::nullopt);

    auto const others = create_mount_login(context, other).value().value();
    EXPECT_NE(others.password, made.password);
    // Forgetting compares the login handed in with the stored one. Given another login it changes
    // nothing, so a mount cannot remove one that is not its own.
    forget_mount_login(context, profile, others);
    EXPECT_EQ(mount_login(context, profile).value(), made);
    forget_mount_login(context, profile, made);
    EXPECT_EQ(mount_login(context, profile).value(), std::nullopt);
    auto const remade = create_mount_login(context, profile).value().value();
    EXPECT_NE(remade.password, made.password);
}

TEST_F(MountLogin, IsTheSharedOneForAMountOfAnEarlierVersion)
{
    auto const profile = profile_with(R"("id":"p")");
    write(config("remote-control.json"), R"({"user":"velto","password":"earlier"})");
    // With no login of its own, the profile falls back to the shared file. Once its own has been
    // created, that one takes precedence although the shared file is still there.
    EXPECT_EQ(mount_login(context, profile).value(), (RcCredentials { "velto", "earlier" }));
    auto const own = create_mount_login(context, profile).value().value();
    EXPECT_EQ(mount_login(context, profile).value(), own);

    for (auto const* name : { "remote-control.json", "mount-velto-p.login" }) {
        auto const damaged = write(config(name), R"({"user":"velto","password":""})");
        // Profile p has its own login by now and no longer reaches the shared file, so the damaged
        // shared one is read through q. An empty password counts as damage and is reported, not
        // treated as having no login.
        auto const other
            = profile_with(name == std::string_view("remote-control.json") ? R"("id":"q")" : R"("id":"p")");
        EXPECT_THAT(
            sentence_of(mount_login(context, other)), testing::StartsWith("Failed to read '" + damaged + "': "));
    }
}

TEST(AdaptiveControl, TurnsFrugalBelowTenGibibytes)
{
    // Exactly 10 GiB is still enough. One byte less makes performance give the same preset as
    // conserve does with plenty of space.
    EXPECT_EQ(preset_of("performance", 10 * gibibyte),
        "--vfs-cache-min-free-space 10G --vfs-cache-max-size 50G --poll-interval 30s --transfers 4 --checkers 8 "
        "--buffer-size 16M ");
    EXPECT_THAT(preset_of("unknown", std::nullopt), HasSubstr("--vfs-cache-max-size 20G"));
    EXPECT_EQ(preset_of("performance", (10 * gibibyte) - 1), preset_of("conserve", 99 * gibibyte));

    EXPECT_EQ(reason_to_defer({}, { 10 * gibibyte }), std::nullopt);
    // The amount is rounded to one decimal, so a value just under the limit reads as 10.0 GiB.
    EXPECT_EQ(
        reason_to_defer({}, { (10 * gibibyte) - 1 }), "local resources are constrained (low free disk (10.0 GiB))");
    EXPECT_EQ(reason_to_defer({}, { 7 * gibibyte / 2, true }),
        "local resources are constrained (battery power, low free disk (3.5 GiB))");
}

TEST(AdaptiveControl, YieldsToTheUsersOptionsAndToBeingOff)
{
    auto profile = profile_with(R"("adaptiveControlEnabled":true, "adaptiveControlMode":"conserve")");
    auto const options = join(rclone_mount_options_with_rc("--transfers=8", profile, credentials), " ");
    // The user's --transfers=8 displaces only the preset's own --transfers; the rest of the
    // preset, such as --bwlimit, still applies.
    EXPECT_THAT(options, AllOf(HasSubstr("--bwlimit 4M"), Not(HasSubstr("--transfers 1"))));
    // A folder that does not exist must still yield a figure for free space.
    EXPECT_TRUE(local_machine_situation("no/such/folder").free_bytes);

    profile.adaptive_control_enabled = false;
    // The state of the machine that runs the test must not matter once the control is off.
    EXPECT_FALSE(adaptive_sync_deferred_action(profile, "warm remote listing"));
}

TEST(KeepLocalPath, MustNameSomethingInsideTheTarget)
{
    // Checks go by the steps of the path, not only by where it ends: a/../b is refused although it
    // would come out inside the target. An entry of nothing but dots and slashes like ./. folds
    // away to an empty one.
    Cases cases {
        { "./.", "is empty." },
        { "a/../b", "must stay inside the mount target." },
        { "a/Thumbs.db", "is excluded from local pinning." },
        { "/data", on_windows ? "must stay inside the mount target." : "must be relative to the mount target." },
    };
    if (on_windows) {
        // C:x.txt has a drive but no root, so Windows does not count it as absolute, yet joining
        // it would leave the target's drive. That is why it gets a different message from
        // C:\x.txt.
        cases.insert(cases.end(),
            {
                { R"(..\secret)", "must stay inside the mount target." },
                { "C:x.txt", "must stay inside the mount target." },
                { R"(C:\x.txt)", "must be relative to the mount target." },
                { R"(\\server\share)", "must be relative to the mount target." },
            });
    }
    for (auto const& [entry, ending] : cases)
        EXPECT_THAT(sentence_of(resolve_keep_local_path("X:", entry)), EndsWith(ending)) << entry;
    // On Windows X: is a bare drive, and joining to it adds no separator. Elsewhere it is an
    // ordinary folder name and gets a slash.
    EXPECT_EQ(
        resolve_keep_local_path("X:", " docs/./a.txt ").value(), on_windows ? R"(X:docs\a.txt)" : "X:/docs/a.txt");
}

TEST(MountLog, GivesTheLastWordsOnOneLine)
{
    // Time stamps are stripped and lines joined by a space. The stamped logs give their last two
    // lines, so old is left out before cause end, while the log without stamps gives only its
    // last.
    for (auto const& [log, complaint] : Cases {
             { "", "" },
             { "usage\nno such flag\n", "no such flag" },
             { "Usage:\n  rclone mount\n2026/01/02 03:04:05 Fatal error: bad\r\nHint: install it\n",
                 "Fatal error: bad Hint: install it" },
             { "2026/01/02 03:04:05 old\n2026/01/02 03:04:05 cause\n2026/01/02 03:04:05 end", "cause end" },
         })
        EXPECT_EQ(last_complaint(log), complaint);
}

}
