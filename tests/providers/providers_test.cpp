/*
 * Covers what is taken from the text and settings of other tools: the OAuth token in a command's
 * output, the secrets to mask in what rclone prints, and the S3 sources found on the machine. The
 * S3Sources fixture points HOME at the test's folder and clears the variables that would name a
 * source, so the machine's own settings do not leak in. Each of its tests then writes files and
 * sets variables, and detect_s3_sources is run on the result.
 */
#include "providers/oauth_token.hpp"
#include "providers/s3_sources.hpp"
#include "rclone/secrets.hpp"
#include "support/home.hpp"

namespace velto {

using testing::ElementsAre;
using testing::FieldsAre;
using testing::IsEmpty;

TEST(OAuthToken, IsFoundInTheOutputAndWrittenCompactly)
{
    std::string const none = "(none)";
    // The last object with a token wins, and a {} after it does not count. The error text is used
    // when the output has no token, and an object that starts in the output may end in the errors,
    // as with token 4. Keys come out sorted, and for a repeated key the later value stands.
    for (auto const& [output, errors, token] : std::vector<std::array<std::string, 3>> {
             { "Paste\r\n { \"z\": {\"b\":1, \"a\":2.5}, \"access_token\": \"\\u00e9/\" }\r\nEnd", "",
                 R"({"access_token":"é/","z":{"a":2.5,"b":1}})" },
             { R"({"refresh_token":1,"refresh_token":null})", "", R"({"refresh_token":null})" },
             { "{\"access_token\":1}\n{\"access_token\":2}\n{}", R"({"access_token":3})", R"({"access_token":2})" },
             { "notice", R"({"access_token":3})", R"({"access_token":3})" },
             { "[{\n\"access_token\": 4", "}]", R"({"access_token":4})" },
             { "{x}\n{\n\"access_token\": 5\n}", "", none },
             { R"({"other":1})", "", none },
             { "} {", "", none },
             { "", "", none },
         })
        EXPECT_EQ(extract_google_drive_token(output, errors).value_or(none), token) << output;
}

TEST(Secrets, AreMaskedWhereverRcloneMayPrintThem)
{
    Secrets secrets;
    // The shorter secret is added first, yet "abcdef" must be masked whole and not become
    // "[redacted]def".
    secrets.add("abc");
    secrets.add("abcdef");
    secrets.add("e"); // Must not eat into the masks of the others.
    // The option's value is itself JSON, and the tokens inside it must each be masked where they
    // appear alone.
    secrets.add(parse_ini("[r]\ntoken = {\"access_token\":\"AT-1\",\"refresh_token\":\"RT-1\"}").front());

    // The last two cases hold values that were never added: they are masked because of the option
    // name pass or the token key beside them. An empty pass stays as it is, since it hides
    // nothing.
    for (auto const& [text, masked] : Cases {
             { "got abcdef, abc\nfor AT-1 and RT-1", "got [redacted], [redacted]\nfor [redacted] and [redacted]" },
             { "pass = unknown\npass = \nurl = x", "pass = [redacted]\npass = \nurl = x" },
             { R"(got {"x":1,"access_token":"unknown"})", "got [redacted]" },
         })
        EXPECT_EQ(secrets.mask(text), masked);
}

class S3Sources : public InHome {
protected:
    S3Sources()
    {
        set_variable("HOME", home);
        for (auto const* name : { "RCLONE_CONFIG", "AWS_PROFILE", "AWS_ACCESS_KEY_ID", "AWS_REGION" })
            set_variable(name, std::nullopt);
        // A region alone is no source: the first test expects an empty list with only this set.
        set_variable("AWS_DEFAULT_REGION", "sa-east-1");
    }
};

TEST_F(S3Sources, ComeFromAwsThenRcloneThenTheEnvironment)
{
    EXPECT_THAT(detect_s3_sources(), IsEmpty());

    auto const credentials = write(".aws/credentials", "[default]\r\naws_secret_access_key = x\r\n[dev]\r\n[ci]");
    // Here a profile other than the default is named with the word "profile", so [ci] is not
    // matched and ci gets no region. The first of two region lines counts.
    write(".aws/config",
        "[default]\nregion = eu-west-1\nregion = later\n[ci]\nregion=no\n[profile dev]\nregion=us-east-2");
    // Only the exact type s3 is taken, so other and bare are left out. The endpoint contains a
    // second =, which must stay in its value.
    auto const rclone = write("rclone/rclone.conf",
        "[minio]\ntype = s3\nprovider = Minio\nendpoint = http://a/?b=c\n[other]\ntype = S3\n[bare]\nregion = x");
    set_variable("AWS_PROFILE", "work");

    EXPECT_THAT(detect_s3_sources(),
        ElementsAre(FieldsAre("awsCli", "default", credentials, "AWS", "eu-west-1", "", "default", ""),
            FieldsAre("awsCli", "dev", credentials, "AWS", "us-east-2", "", "dev", ""),
            FieldsAre("awsCli", "ci", credentials, "AWS", "", "", "ci", ""),
            FieldsAre("rcloneRemote", "minio", rclone, "Minio", "", "http://a/?b=c", "", "minio"),
            FieldsAre("envVars", "env (AWS_PROFILE=work)", "environment", "AWS", "sa-east-1", "", "work", "")));
}

TEST_F(S3Sources, SkipWhatCannotBeReadAndNeverShowAKey)
{
    // The lone byte 0xFF is not valid UTF-8, so the whole credentials file is skipped without
    // failing the detection.
    write(".aws/credentials", "[default]\n\xFF");
    write("rclone/rclone.conf", "[minio]\ntype = s3");
    // The variable replaces the usual place of the file, so minio must not be found although its
    // file exists.
    set_variable("RCLONE_CONFIG", path("missing"));
    set_variable("AWS_ACCESS_KEY_ID", "AKIA");

    EXPECT_THAT(detect_s3_sources(),
        ElementsAre(FieldsAre("envVars", "env (AWS_ACCESS_KEY_ID)", "environment", "AWS", "sa-east-1", "", "", "")));
}

}
