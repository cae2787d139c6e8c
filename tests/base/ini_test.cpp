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

}
