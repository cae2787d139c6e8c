#include "base/ini.hpp"
#include "support/home.hpp"

namespace velto {

TEST(Ini, SetsValuesAndKeepsEveryOtherLine)
{
    IniValues const values { { "type", "s3" }, { "token", "new" } };
    for (auto const& [text, written] : Cases {
             { "", "[r]\ntype = s3\ntoken = new\n" },
             { "# mine\n[a]\ntoken = a's", "# mine\n[a]\ntoken = a's\n\n[r]\ntype = s3\ntoken = new\n" },
             { "[a]\ntype = local\n\n\n", "[a]\ntype = local\n\n\n[r]\ntype = s3\ntoken = new\n" },
             { "[a]\r\nx = y\r\n", "[a]\r\nx = y\r\n\r\n[r]\r\ntype = s3\r\ntoken = new\r\n" },
             // In place, also where the key was given with a colon, and at the end of the section for a new key.
             { "[r]\n  token: old # not a comment\n#type = x\n; note\n\n[b]\ntype = b\n",
                 "[r]\ntoken = new\n#type = x\n; note\ntype = s3\n\n[b]\ntype = b\n" },
             { "[r]\r\ntype = drive\r\n[r]\r\ntoken = a\r\n", "[r]\r\ntype = s3\r\n[r]\r\ntoken = new\r\n" },
             { " [r] \ntypes = x", " [r] \ntypes = x\ntype = s3\ntoken = new" },
         })
        EXPECT_EQ(with_ini_values(text, "r", values), written) << text;
}

TEST(Ini, QuotesWhatRcloneWouldTakeApart)
{
    for (auto const& [value, written] : Cases {
             { R"("a'b")", R"("a'b")" },
             { "a`b", "a`b" },
             { "`a", "``a`" },
             { "`a`", "``a``" },
             { R"(""")", R"(`"""`)" },
         })
        EXPECT_EQ(with_ini_values("[r]\n", "r", { { "k", value } }), fmt::format("[r]\nk = {}\n", written)) << value;
}

TEST(Ini, TakesASectionAwayWithTheBlankLinesThatWereAddedForIt)
{
    for (auto const& text : { "", "# mine\n[a]\nx = y\n", "[a]\r\nx = y\r\n", "[a]\n\n[b]\nx = y\n" })
        EXPECT_EQ(without_ini_section(with_ini_values(text, "r", { { "type", "s3" } }), "r"), text) << text;
    EXPECT_EQ(without_ini_section("[r]\nx = 1\n\n[a]\n[r]\ny = 2\n[b]\n# b's\n", "r"), "[a]\n[b]\n# b's\n");
}

TEST(Ini, FindsASectionAsRcloneReadsIt)
{
    auto const section = find_ini_section("[r]\ntype = s3\nkey = a\n[b]\nkey = b\n[ r ]\nkey = c\ntoken = t\n", "r");
    ASSERT_TRUE(section);
    EXPECT_EQ(section->values, (decltype(section->values) { { "type", "s3" }, { "key", "c" }, { "token", "t" } }));
    EXPECT_FALSE(find_ini_section("[rr]\n[ r r ]\n", "r"));
}

TEST(Ini, TakesASectionFromAnotherTextAndKeepsEveryOtherByte)
{
    // As rclone saved a copy, with other remotes as they were when the copy was made.
    auto const copy = "[a]\ntype = old\n\n[r]\ntype = s3\ntoken = new\n\n[b]\ntype = old\n\n";
    for (auto const& [text, spliced] : Cases {
             { "", "[r]\ntype = s3\ntoken = new\n" },
             { "[a]\ntype = s3\ntoken = renewed", "[a]\ntype = s3\ntoken = renewed\n\n[r]\ntype = s3\ntoken = new\n" },
             { "[a]\r\ntoken = renewed\r\n", "[a]\r\ntoken = renewed\r\n\r\n[r]\ntype = s3\ntoken = new\n" },
             // In place, with the comments that rclone gives the next section, and the lines between.
             { "# mine\n[a]\nx = 1\n\n\n[r]\ntoken = old\n; of b\n[b]\nx = 2",
                 "# mine\n[a]\nx = 1\n\n\n[r]\ntype = s3\ntoken = new\n; of b\n[b]\nx = 2" },
             // Where rclone reads several as one, the first takes the section's place and the others go.
             { "[ r ]\ntoken = old\n\n[a]\n[r]\nkey = old\n\n\n[b]\n", "[r]\ntype = s3\ntoken = new\n\n[a]\n[b]\n" },
         })
        EXPECT_EQ(with_ini_section_from(text, "r", copy), spliced) << text;

    EXPECT_EQ(with_ini_section_from("[a]\n\n[r]\ntype = s3\n\n[b]\n", "r", "[a]\n"), "[a]\n\n[b]\n");
    EXPECT_EQ(with_ini_section_from("[a]\n", "r", "[a]\n"), "[a]\n");
}

}
