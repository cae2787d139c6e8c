/*
 * Checks that RemoteAlias shows a profile's name where rclone prints one of its remotes, both in
 * plain text and in results that carry such text.
 */
#include "rclone/remote_alias.hpp"
#include "support/home.hpp"

namespace velto {

TEST(RemoteAlias, NamesTheProfileWhereRcloneNamesItsRemote)
{
    RemoteAlias const alias { { "tessaro-p1", "velto-p1" }, "My Photos" };
    // A remote must start a word and be followed by a colon, or by a closed {...} suffix and a
    // colon; the suffix is dropped. Bare mentions, longer names and file names stay.
    for (auto const& [text, shown] : Cases {
             { R"(Failed to create file system for "tessaro-p1:media": refused)",
                 R"(Failed to create file system for "My Photos:media": refused)" },
             { "velto-p1{a1b2}: error", "My Photos: error" },
             { "tessaro-p1:a and velto-p1:b", "My Photos:a and My Photos:b" },
             { "tessaro-p12:x xtessaro-p1:x tessaro-p1 x tessaro-p1{x",
                 "tessaro-p12:x xtessaro-p1:x tessaro-p1 x tessaro-p1{x" },
             { "mount-tessaro-p1.log", "mount-tessaro-p1.log" },
         })
        EXPECT_EQ(alias.apply(text), shown) << text;

    EXPECT_EQ(alias.apply(Result<int>(Failure("tessaro-p1: gone"))).error(), "My Photos: gone");
    // Only the error text is rewritten; the standard output stays as it was.
    Completed const completed { .report = { .outcome = { "tessaro-p1:", "tessaro-p1:", 1 } } };
    auto const shown = alias.apply(Result<Completed>(completed)).value().report.outcome;
    EXPECT_EQ(shown.standard_output, "tessaro-p1:");
    EXPECT_EQ(shown.standard_error, "My Photos:");
}

}
