#include "app/tray_menu.hpp"

#include <gmock/gmock.h>

namespace velto {

namespace {

Result<Completed> unmount_report(int32_t code, std::string standard_error)
{
    return Completed { .report = { .kind = "unmount",
                           .outcome = { .standard_error = std::move(standard_error), .code = code },
                           .message = code == 0 ? "Unmount completed." : "Unmount failed." } };
}

}

TEST(TrayFailureNotice, SaysWhyAnActionFailedAndNothingOfASuccess)
{
    using Notice = std::optional<TrayNotice>;
    struct Case {
        TrayAction action;
        Result<Completed> outcome;
        Notice notice;
    };
    for (auto const& [action, outcome, notice] : std::vector<Case> {
             { TrayAction::Mount, failure("Connect SFTP before mounting this profile."),
                 TrayNotice { "Velto could not mount 'Box'", "Connect SFTP before mounting this profile." } },
             { TrayAction::Unmount, unmount_report(1, "\n  fusermount3: /mnt/box: busy  \nsecond line\n"),
                 TrayNotice { "Velto could not unmount 'Box'", "Unmount failed.\nfusermount3: /mnt/box: busy" } },
             { TrayAction::Unmount, unmount_report(1, ""),
                 TrayNotice { "Velto could not unmount 'Box'", "Unmount failed." } },
             { TrayAction::Unmount, unmount_report(0, "2 upload(s) remain"), std::nullopt },
         })
        EXPECT_EQ(tray_failure_notice(action, "Box", outcome), notice)
            << (outcome ? outcome->report.message : outcome.error());
}

}
