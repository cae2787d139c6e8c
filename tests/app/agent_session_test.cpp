/*
 * Checks how a sync report becomes a state with counts, which index folder is chosen, and which
 * mounts count as the adapter. The tests work on files in the fixture's home folder and on mounts
 * and profiles made up in tables, so no real mount is needed.
 */
#include "app/agent_session.hpp"
#include "support/home.hpp"

namespace velto {

class AgentSession : public InHome {
protected:
    // The variable makes home itself the index folder, which is where status_of writes its report.
    // A test that looks for the folder has to set the variable again.
    AgentSession() { set_variable("VELTO_AGENT_SESSION_INDEX_DIR", home); }

    AgentSessionSyncStatus status_of(std::string_view report) const
    {
        // Each call replaces the report, so the cases of a table do not add up.
        write("latest-sync-report.tsv", report);
        return agent_session_sync_status({}, {});
    }
};

TEST_F(AgentSession, TakesItsStateFromTheFirstRuleThatHolds)
{
    // No report has been written yet, so this must stay ahead of the first status_of.
    EXPECT_EQ(agent_session_sync_status({}, {}).state, "notStarted");
    EXPECT_EQ(agent_session_sync_status({}, {}).source_mode, "copyOnly");

    // Complete as it stands: 10 scanned and 10 unchanged, with a plus sign and a CRLF that must
    // not matter. Each case appends lines, and a later line replaces an earlier count, so
    // "unchanged 9" leaves one file unaccounted for. The key "skipped " with a space is not
    // "skipped", which keeps the first case complete.
    std::string const finished = "finished_at_utc\tnow\r\nscanned\t10\nunchanged\t+10\n";
    for (auto const& [more, state] : Cases {
             { "preserved_remote_conflicts\t3\nskipped \t1", "complete" },
             { "unchanged\t9", "needsAttention" },
             { "skipped\t1", "inProgress" },
             { "copied\t1\npending_verification\t1", "needsVerification" },
             { "pending_verification\t1\nmissing_sources\t1", "needsAttention" },
             { "status\tfailed_copy", "needsAttention" },
             { std::string(65536, '\xFF'), "inProgress" },
         })
        EXPECT_EQ(status_of(finished + more).state, state) << more.substr(0, 50);

    // The lock's owner file outranks what the report says, failures included.
    write("sync.lock/owner", "");
    EXPECT_EQ(status_of(finished + "copy_failed\tx").state, "inProgress");
}

TEST_F(AgentSession, CountsOnlyPlainNumbers)
{
    // The valid 5 comes first, to show that a bad value sets the count to 0 and does not leave the
    // earlier one. The last value is one more than 64 bits can hold; the largest that fits is
    // checked below.
    for (std::string const value : { "", "+", "++7", "-7", " 7", "7 ", "7a", "18446744073709551616" })
        EXPECT_EQ(status_of("scanned\t5\nscanned\t" + value).scanned, 0) << value;
    EXPECT_EQ(status_of("scanned\t18446744073709551615").scanned, UINT64_MAX);
    // Failures are counted by line and not read as a number: these four lines give 3.
    EXPECT_EQ(status_of("status\tfailed_copy\ncopy_failed\t\ncopy_failed\tb\nstatus\tfailed_copy").copy_failures, 3);
}

TEST_F(AgentSession, ChoosesTheIndexThatWasWrittenLast)
{
    // The variable goes on naming a missing folder, so the last expectation also shows that home
    // is searched in that case.
    set_variable("VELTO_AGENT_SESSION_INDEX_DIR", path("missing"));
    EXPECT_EQ(agent_session_index_dir(home), std::nullopt);

    auto const old_report = standard_path(write("a-codex-claude-index/latest-sync-report.tsv", ""));
    // Two days back, so that this folder loses to the next one, which has no report at all. The
    // third has a fitting name but is a file, and the fourth is a folder whose name does not fit.
    std::filesystem::last_write_time(old_report, std::filesystem::last_write_time(old_report) - std::chrono::days(2));
    write("b-codex-claude-cloudstorage-index/no-report", "");
    write("c-codex-claude-index", "a file");
    write("d-other/latest-sync-report.tsv", "");
    EXPECT_EQ(agent_session_index_dir(home), path("b-codex-claude-cloudstorage-index"));
}

TEST_F(AgentSession, SeesTheAdapterAsAWebDavMountOrAsTheMountOfAConnectedVeltoProfile)
{
    std::string const velto = R"("kind": "velto", "veltoConnected": true, "target": "/mnt/v")";
    auto const adapter_at
        = [&](std::string_view url) { return fmt::format(R"({}, "veltoAdapterUrl": "{}")", velto, url); };
    MountRecord const rclone_mount { .source = "tessaro-velto-p1:", .target = "/mnt/v", .fs_type = "fuse.rclone" };
    struct Case {
        MountRecord mount;
        std::string profile;
        bool is_adapter;
    };
    // The refused addresses each resemble the right one: a longer port, a longer host, another
    // name for the same host, and the address inside a path. A plain text search would accept some
    // of them. User name, password, path and query make no difference.
    for (auto const& [mount, profile, is_adapter] : std::vector<Case> {
             { { .fs_type = "WebDAV", .raw = "x 127.0.0.1:18780" }, "", true },
             { { .source = "127.0.0.1:18780", .fs_type = "smb" }, "", false },
             { rclone_mount, velto, true },
             { { .target = "V:", .fs_type = "FUSE-rclone" },
                 R"("kind": "velto", "veltoConnected": true, "target": "V:")", true },
             { { .target = "X:", .fs_type = "WinFsp.Np" }, R"("kind": "velto", "veltoConnected": true, "target": "X:")",
                 true },
             { rclone_mount, adapter_at("https://me:pw@127.0.0.1:18780/dav?x=1"), true },
             { rclone_mount, adapter_at("http://127.0.0.1:187800"), false },
             { rclone_mount, adapter_at("http://127.0.0.10:18780"), false },
             { rclone_mount, adapter_at("http://localhost:18780"), false },
             { rclone_mount, adapter_at("http://example.test/127.0.0.1:18780"), false },
             { rclone_mount, R"("kind": "velto", "veltoConnected": false, "target": "/mnt/v")", false },
             { rclone_mount, R"("kind": "sftp", "sftpConnected": true, "target": "/mnt/v")", false },
             { { .source = "tessaro-velto-p1:", .target = "/mnt/w", .fs_type = "fuse.rclone" }, velto, false },
             { { .source = "server:/v", .target = "/mnt/v", .fs_type = "nfs" }, velto, false },
         }) {
        // The other profile comes first and has a target of its own, so a match must go by target
        // and not by position. The mount at /mnt/w does meet that profile, which is not a
        // connected velto one.
        std::vector const profiles { profile_with(R"("id": "other", "target": "/mnt/w")"), profile_with(profile) };
        EXPECT_EQ(agent_session_sync_status({ mount }, profiles).adapter_mounted, is_adapter)
            << mount.fs_type << " at " << mount.target << " for " << profile;
    }
}

}
