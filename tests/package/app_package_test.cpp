/*
 * Checks what the packaged app serves and whom it obeys. Page files are looked up by request path
 * with a chain of fallbacks, and commands are checked against a permission table by name, window
 * and origin. Both are tried on small hand-made tables and on the real package, so a build that
 * lacks an asset or a permission fails here.
 */
#include "package/app_package.hpp"

#include "app/commands.hpp"

#include <gmock/gmock.h>

#include <array>

namespace velto {

namespace {

using testing::HasSubstr;

constexpr Caller own_page { .window = "main", .is_local = true };

/// Two bytes as a Brotli stream that holds them uncompressed.
std::string stored(std::string_view two_bytes)
{
    // The length is given because the header contains a zero byte, at which a plain C string would
    // end.
    return std::string("\x10\x00\x10", 3).append(two_bytes).append("\x03");
}

TEST(PageFiles, FallBackInOrderAndTakeTheirTypeFromTheRequest)
{
    // The size of 2 given for each file below matches the unpacked text, not the stream, which
    // comes to 3 + 2 + 1 = 6 bytes.
    std::array const content { stored("ix"), stored("ah"), stored("ai"), stored("bi"), stored("js") };
    std::array const files {
        PageFile { "/index.html", 2, content[0] },
        PageFile { "/a.html", 2, content[1] },
        PageFile { "/a/index.html", 2, content[2] },
        PageFile { "/b/index.html", 2, content[3] },
        PageFile { "/assets/x.js", 2, content[4] },
    };
    // The exact name is tried first, then the name with .html, then its index.html, and last the
    // root page: /a gives ah, not ai. The type follows the extension asked for even when the root
    // page answers, so /gone.css yields ix as text/css.
    for (auto const& [path, bytes, type] : std::initializer_list<std::array<std::string_view, 3>> {
             { "/", "ix", "text/html" },
             { "", "ix", "text/html" },
             { "/index", "ix", "text/html" },
             { "/a", "ah", "text/html" },
             { "/b", "bi", "text/html" },
             { "/assets/x.js", "js", "text/javascript" },
             { "//assets/x.js", "ix", "text/javascript" },
             { "/profiles/new", "ix", "text/html" },
             { "/../../etc/passwd", "ix", "text/html" },
             { "/gone.css", "ix", "text/css" },
         }) {
        auto const found = lookup_page_file(files, path).value_or(PageContent {});
        EXPECT_EQ(found.bytes, bytes) << path;
        EXPECT_EQ(found.content_type, type) << path;
    }
    // Leaving out the first entry removes /index.html and with it the last resort, so an unknown
    // path finds nothing.
    EXPECT_FALSE(lookup_page_file(std::span(files).subspan(1), "/profiles/new"));
}

TEST(AppPackage, HoldsEveryFileThatItsIndexPageNames)
{
    auto const files = create_app_package().page_files;
    auto const index = lookup_page_file(files, "/").value_or(PageContent {}).bytes;
    EXPECT_THAT(index, HasSubstr("<velto-app>"));

    // Cutting at the double quotes leaves each quoted attribute value as a piece of its own.
    auto assets = split(index, '"');
    std::erase_if(assets, [](std::string_view text) { return !text.starts_with("/assets/"); });
    EXPECT_GE(assets.size(), 2U);
    for (auto const asset : assets) {
        auto const bytes = lookup_page_file(files, asset).value_or(PageContent {}).bytes;
        // A missing asset would not come back empty but as the index page, so equality with that
        // page is what reveals it.
        EXPECT_FALSE(bytes.empty() || bytes == index) << asset;
    }
}

TEST(Permissions, GrantTheCommandsToTheOwnPageOfTheMainWindowOnly)
{
    auto const table = create_app_package().permissions;
    // Each refused caller differs from the accepted one in a single point, the origin or the
    // window name.
    for (auto const command : command_names()) {
        EXPECT_TRUE(table.check(command, own_page)) << command;
        EXPECT_FALSE(table.check(command, { .window = "main", .is_local = false })) << command;
        EXPECT_FALSE(table.check(command, { .window = "main2", .is_local = true })) << command;
    }
    // Names are compared exactly: another case or a trailing space is enough for a refusal.
    for (auto const* command : { "", "Load_dashboard", "load_dashboard ", "updater.check", "window.close" }) {
        EXPECT_EQ(table.check(command, own_page), failure("Command {} not allowed by ACL", command));
    }
}

TEST(Permissions, DenyOutweighsAllow)
{
    // Permissions spell the command with hyphens: connect_s3 is granted by allow-connect-s3. Here
    // mount_profile is both allowed and denied, and save_profile is named nowhere; both end in a
    // refusal.
    constexpr auto commands = std::to_array<std::string_view>({ "connect_s3", "mount_profile", "save_profile" });
    PermissionTable const table(make_permission_set(commands),
        { .window = "main", .permissions = { "allow-connect-s3", "allow-mount-profile", "deny-mount-profile" } });

    EXPECT_TRUE(table.check("connect_s3", own_page));
    EXPECT_FALSE(table.check("mount_profile", own_page));
    EXPECT_FALSE(table.check("save_profile", own_page));
}

}

}
