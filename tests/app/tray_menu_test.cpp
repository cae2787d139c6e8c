/*
 * Checks which notice, if any, follows from the outcome of a tray action. The table covers an
 * action refused before it ran, one that ran and failed, a quiet success, and a success that still
 * has something to tell.
 */
#include "app/tray_menu.hpp"

#include <gmock/gmock.h>

namespace velto {

namespace {

// The exit code alone picks the message, so a case can pair a success with text on standard error.
Result<Completed> unmount_report(int32_t code, std::string standard_error)
{
    return Completed { .report = { .kind = "unmount",
                           .outcome = { .standard_error = std::move(standard_error), .code = code },
                           .message = code == 0 ? "Unmount completed." : "Unmount failed." } };
}

}

TEST(TrayNotice, SaysWhyAnActionFailedAndNothingOfASuccessUnlessItAsksAttention)
{
    using Notice = std::optional<TrayNotice>;
    // Succeeds with code 0; it is asks_attention that earns it a notice.
    auto uploads_waiting = unmount_report(0, "");
    uploads_waiting->report.message
        = "Unmount completed, but 2 upload(s) are still waiting; they will be sent at the next mount.";
    uploads_waiting->report.asks_attention = true;
    struct Case {
        TrayAction action;
        Result<Completed> outcome;
        Notice notice;
    };
    // Of standard error, the first line that is not blank is added, trimmed, below the message.
    // When there is none, the message stands without a trailing line break. Text on standard error
    // does not turn a success into a notice.
    for (auto const& [action, outcome, notice] : std::vector<Case> {
             { TrayAction::Mount, failure("Connect SFTP before mounting this profile."),
                 TrayNotice { "Velto could not mount 'Box'", "Connect SFTP before mounting this profile." } },
             { TrayAction::Unmount, unmount_report(1, "\n  fusermount3: /mnt/box: busy  \nsecond line\n"),
                 TrayNotice { "Velto could not unmount 'Box'", "Unmount failed.\nfusermount3: /mnt/box: busy" } },
             { TrayAction::Unmount, unmount_report(1, ""),
                 TrayNotice { "Velto could not unmount 'Box'", "Unmount failed." } },
             { TrayAction::Unmount, unmount_report(0, "rclone said something"), std::nullopt },
             { TrayAction::Unmount, uploads_waiting,
                 TrayNotice { "Velto unmounted 'Box'", uploads_waiting->report.message, false } },
         })
        EXPECT_EQ(tray_notice(action, "Box", outcome), notice) << (outcome ? outcome->report.message : outcome.error());
}

}
