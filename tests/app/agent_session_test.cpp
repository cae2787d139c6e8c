#include "app/agent_session.hpp"
#include "support/home.hpp"

namespace velto {

class AgentSession : public InHome {
protected:
    AgentSession() { set_variable("VELTO_AGENT_SESSION_INDEX_DIR", home); }

    AgentSessionSyncStatus status_of(std::string_view report) const
    {
        write("latest-sync-report.tsv", report);
        return agent_session_sync_status({});
    }
};

TEST_F(AgentSession, TakesItsStateFromTheFirstRuleThatHolds)
{
    EXPECT_EQ(agent_session_sync_status({}).state, "notStarted");
    EXPECT_EQ(agent_session_sync_status({}).source_mode, "copyOnly");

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

    write("sync.lock/owner", "");
    EXPECT_EQ(status_of(finished + "copy_failed\tx").state, "inProgress");
}

TEST_F(AgentSession, CountsOnlyPlainNumbers)
{
    for (std::string const value : { "", "+", "++7", "-7", " 7", "7 ", "7a", "18446744073709551616" })
        EXPECT_EQ(status_of("scanned\t5\nscanned\t" + value).scanned, 0) << value;
    EXPECT_EQ(status_of("scanned\t18446744073709551615").scanned, UINT64_MAX);
    EXPECT_EQ(status_of("status\tfailed_copy\ncopy_failed\t\ncopy_failed\tb\nstatus\tfailed_copy").copy_failures, 3);
}

TEST_F(AgentSession, ChoosesTheIndexThatWasWrittenLast)
{
    set_variable("VELTO_AGENT_SESSION_INDEX_DIR", path("missing"));
    EXPECT_EQ(agent_session_index_dir(home), std::nullopt);

    auto const old_report = standard_path(write("a-codex-claude-index/latest-sync-report.tsv", ""));
    std::filesystem::last_write_time(old_report, std::filesystem::last_write_time(old_report) - std::chrono::days(2));
    write("b-codex-claude-cloudstorage-index/no-report", "");
    write("c-codex-claude-index", "a file");
    write("d-other/latest-sync-report.tsv", "");
    EXPECT_EQ(agent_session_index_dir(home), path("b-codex-claude-cloudstorage-index"));
}

TEST_F(AgentSession, SeesTheAdapterOnlyAsAWebDavMount)
{
    EXPECT_TRUE(agent_session_sync_status({ { .fs_type = "WebDAV", .raw = "x 127.0.0.1:18780" } }).adapter_mounted);
    EXPECT_FALSE(agent_session_sync_status({ { .source = "127.0.0.1:18780", .fs_type = "smb" } }).adapter_mounted);
}

}
