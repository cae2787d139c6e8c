#include "updater/manifest.hpp"

#include <gmock/gmock.h>

namespace velto {

namespace {

Version version(std::string_view text)
{
    return Version::parse(text).value();
}

Result<std::optional<Update>> find_for_1_2_3(std::string_view manifest)
{
    return find_update(manifest, version("1.2.3"), "ours");
}

}

TEST(Version, RanksAsSemanticVersioningSays)
{
    std::vector const ascending { "0.9.9", "0.9.10", "0.10.0", "1.0.0-2", "1.0.0-11", "1.0.0-1a", "1.0.0-RC",
        "1.0.0-alpha", "1.0.0-alpha.1", "1.0.0-alpha.beta", "1.0.0-alpha-1", "1.0.0-beta.2", "1.0.0-beta.11",
        "1.0.0+a-b", "1.0.1-0", "2.0.0", "18446744073709551616.0.0" };
    for (size_t one = 0; one < ascending.size(); ++one) {
        for (size_t other = 0; other < ascending.size(); ++other) {
            EXPECT_TRUE((version(ascending[one]) <=> version(ascending[other])) == (one <=> other))
                << ascending[one] << " against " << ascending[other];
        }
    }
}

TEST(Version, RefusesAnythingElse)
{
    for (auto const* text : { "", "1", "1.2", "1.2.3.4", "1..3", "v1.2.3", " 1.2.3", "1.2.3\n", "01.2.3", "1.2.x",
             "-1.2.3", "1.2.3-", "1.2.3-01", "1.2.3-a..b", "1.2.3+", "1.2.3+a+b", "1.2.3-a b", "1.2.3-é" })
        EXPECT_FALSE(Version::parse(text)) << text;
}

TEST(Manifest, OffersTheBuildOfThisSystem)
{
    auto const update = find_for_1_2_3(R"({ "version": "1.10.0+007", "notes": [], "platforms": {
        "theirs": { "url": "https://a", "signature": "A" }, "ours": { "url": "https://b", "signature": "B" } } })");
    ASSERT_TRUE(update && *update);
    EXPECT_EQ((*update)->version.text(), "1.10.0+007");
    EXPECT_EQ((*update)->url, "https://b");
    EXPECT_EQ((*update)->signature, "B");
}

TEST(Manifest, OffersOnlyWhatIsNewer)
{
    for (auto const* text : { "1.2.2", "1.2.3-rc.1", "1.2.3", "1.2.3+rebuilt" }) {
        auto const update = find_for_1_2_3(fmt::format(R"({{ "version": "{}" }})", text));
        EXPECT_TRUE(update && !*update) << text;
    }
}

TEST(Manifest, SaysWhatIsWrongWithoutQuotingTheServer)
{
    for (auto const& [manifest, error] : std::vector<std::pair<std::string, std::string>> {
             { "[]", R"(it has no text for "version")" },
             { R"({ "version": 2 })", R"(it has no text for "version")" },
             { R"({ "version": "2.0.0\n[updater] forged" })", "its version is not a semantic version" },
             { R"({ "version": "2.0.0", "platforms": { "theirs": {} } })", "it has no build of 2.0.0 for ours" },
             { R"({ "version": "2.0.0", "platforms": { "ours": "https://b" } })", R"(it has no text for "url")" },
             { R"({ "version": "2.0.0", "platforms": { "ours": { "url": "" } } })",
                 R"(it has no text for "signature")" },
         }) {
        auto const update = find_for_1_2_3(manifest);
        ASSERT_FALSE(update) << manifest;
        EXPECT_EQ(update.error(), error);
    }
}

}
