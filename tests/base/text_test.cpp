/*
 * Pins down the helpers for text and paths with tables of input and expected result. The Windows
 * path rules are asked for by name, so they are tested on every system.
 */
#include "base/lower_case.hpp"
#include "base/path_syntax.hpp"
#include "base/shell_quote.hpp"
#include "base/utf8.hpp"
#include "support/home.hpp"

namespace velto {

using testing::ElementsAre;

TEST(Text, TrimsAndSplitsAtUnicodeWhiteSpaceOnly)
{
    // The byte order mark and the zero width space are not white space and stay. So does a lone
    // byte A0, which is not the encoded no-break space.
    for (auto const& [text, trimmed] : Cases {
             { "", "" },
             { " \t\r\n\u00A0\u3000", "" },
             { "\u0085 a \u2003b\u2028", "a \u2003b" },
             { "\uFEFFa\u200B", "\uFEFFa\u200B" },
             { " \xA0 ", "\xA0" },
         })
        EXPECT_EQ(trim(text), trimmed);
    EXPECT_THAT(split_words(" a\u3000\tb c "), ElementsAre("a", "b", "c"));
    // A line end takes one "\r" with it, so "b\r" keeps the other, and the last "\n" starts no
    // further line.
    EXPECT_THAT(split_lines("a\r\n\nb\r\r\nc\n"), ElementsAre("a", "", "b\r", "c"));
}

TEST(Text, RepairsEachInvalidSequenceOnce)
{
    // A character that breaks off is replaced as one: three bytes of a four-byte character give
    // one mark. Bytes that can begin no valid character are replaced one by one, as in the
    // overlong form, the surrogate and the value beyond U+10FFFF.
    for (auto const& [bytes, repaired] : Cases {
             { "é日\U0001F600", "é日\U0001F600" },
             { "a\xFFz", "a\uFFFDz" },
             { "\xE6\x97z", "\uFFFDz" },
             { "\xF0\x9F\x98", "\uFFFD" },
             { "\xC0\x80", "\uFFFD\uFFFD" },
             { "\xED\xA0\x80", "\uFFFD\uFFFD\uFFFD" },
             { "\xF4\x90\x80\x80", "\uFFFD\uFFFD\uFFFD\uFFFD" },
         }) {
        EXPECT_EQ(repair_utf8(bytes), repaired);
        EXPECT_EQ(is_valid_utf8(bytes), bytes == repaired);
    }
}

TEST(Text, LowerCasesByTheFullUnicodeMapping)
{
    // A capital sigma becomes "ς" at the end of a word and "σ" elsewhere. The apostrophe is looked
    // through on both sides: a letter after it means that the word goes on, and a letter before it
    // that the word had begun.
    for (auto const& [text, lower] : Cases {
             { "ÉLAN Ж", "élan ж" },
             { "İ", "i\u0307" },
             { "ΟΔΟΣ Σ ΑΣ'Α Α'Σ.", "οδος σ ασ'α α'ς." },
             { "\U00010400", "\U00010428" },
         })
        EXPECT_EQ(lower_case(text), lower);
}

TEST(Text, ShowsEveryArgumentQuoted)
{
    // An apostrophe closes the quotes, stands in double quotes, and opens them again. An empty
    // argument needs its quotes to be seen at all.
    EXPECT_EQ(join_shell_command("rclone", Strings { "it's", "" }), R"(rclone 'it'"'"'s' '')");
}

TEST(PathSyntax, FindsTheParentOfWindowsPaths)
{
    // "(none)" keeps a path without a parent apart from "photos", whose parent is the empty path.
    for (auto const& [path, parent] : Cases {
             { R"(D:\mnt\photos\)", R"(D:\mnt)" },
             { "D:/mnt", "D:/" },
             { "photos", "" },
             { R"(\\server\share\a)", R"(\\server\share\)" },
             { R"(\\server\share)", "(none)" },
             { "X:", "(none)" },
             { R"(X:\)", "(none)" },
         })
        EXPECT_EQ(PathSyntax::windows().parent(path).value_or("(none)"), parent) << path;
}

TEST(PathSyntax, ComparesAndListsWindowsFolders)
{
    constexpr auto paths = PathSyntax::windows();
    // The kind of slash, the case of the drive letter, "." and a slash at the end do not count.
    // The case of folder names does, and ".." is not resolved.
    EXPECT_TRUE(paths.are_equal(R"(C:\Tools)", "c://./Tools/"));
    for (auto const* other : { R"(C:\tools)", "C:Tools", R"(C:\Tools\x\..)", R"(D:\Tools)" })
        EXPECT_FALSE(paths.are_equal(R"(C:\Tools)", other)) << other;

    // Quotes may start in the middle of an entry. They protect the semicolon and are dropped, and
    // an empty entry is kept.
    EXPECT_THAT(paths.split_list(R"(C:\a;;"C:\b;c"\d)"), ElementsAre(R"(C:\a)", "", R"(C:\b;c\d)"));
    EXPECT_EQ(paths.join_list(Strings { "a", "b;c" }), R"(a;"b;c")");
    // A quote inside an entry cannot be written in such a list, so there is no result.
    EXPECT_EQ(paths.join_list(Strings { "a\"b" }), std::nullopt);
}

}
