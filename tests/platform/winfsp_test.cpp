/*
 * Checks how a path is resolved by following links, against tables that stand in for the system.
 * winfsp_volume_at must give the volume device mounted at exactly the given path, and
 * count_local_places must count the leading places of a path that lie on local storage. Both get a
 * read_link callback, which maps one place to its device or link target and fails the test if it
 * is asked about anything inside a served volume or a share. link_target_in is tested apart, on
 * raw link data.
 */
#include "platform/winfsp.hpp"

#include <gmock/gmock.h>

#include <map>

// Wine has no junctions, so this is as near as a test gets to a mount at a folder.
namespace velto::platform {

using namespace std::string_view_literals;

TEST(WinFsp, FindsOnlyTheVolumeAtThePathItselfAndNeverLooksInsideAServer)
{
    std::map<std::string, std::string> const links {
        { "C:", R"(\Device\HarddiskVolume3)" },
        { "X:", R"(\Device\Volume{1})" },
        { "N:", R"(\Device\LanmanRedirector\;N:000000000001\nas\share)" },
        { "S:", R"(\??\C:\mnt)" },
        { "T:", R"(\??\X:\inside)" },
        { R"(C:\mnt\photos)", R"(\Device\Volume{2}\)" },
        { R"(C:\disk)", R"(\??\Volume{3}\)" },
        { R"(C:\disk\music)", R"(\Device\Volume{4}\)" },
        { R"(C:\shortcut)", R"(\??\C:\mnt)" },
        { R"(C:\to x)", R"(\??\X:\)" },
        { R"(C:\to nas)", R"(\??\UNC\nas\share)" },
        { R"(C:\loop)", R"(\??\C:\loop)" },
    };
    auto const read_link = [&](std::string const& place) {
        // The served prefixes end in a backslash, so a mount point may itself be asked about, but
        // nothing beneath it.
        for (auto const* const served :
            { R"(X:\)", R"(N:\)", R"(T:\)", R"(\\)", R"(C:\mnt\photos\)", R"(C:\to x\)", R"(C:\to nas\)" })
            EXPECT_FALSE(place.starts_with(served)) << "This could hang: " << place;
        // An empty answer means that the place is no link, such as the plain folder C:\mnt.
        return links.contains(place) ? links.at(place) : "";
    };

    for (auto const& [path, device] : std::map<std::string, std::string> {
             { "X:", R"(\Device\Volume{1})" },
             { R"(C:\mnt\photos)", R"(\Device\Volume{2})" },
             { R"(S:\photos)", R"(\Device\Volume{2})" },
             { R"(C:\shortcut\photos)", R"(\Device\Volume{2})" },
             { R"(C:\disk\music)", R"(\Device\Volume{4})" },
         })
        EXPECT_EQ(winfsp_volume_at(path, read_link), device) << path;

    // None of these is itself a mounted volume of the wanted kind: C:\to x only points at the root
    // of one, X:\a lies within one, and C:\loop\a must end although its link leads back to itself.
    for (auto const* const path :
        { "", "C:", "N:", "Q:", R"(C:\mnt)", R"(C:\disk)", R"(C:\to x)", R"(C:\loop\a)", R"(X:\a)", R"(N:\a)",
            R"(T:\a)", R"(C:\mnt\photos\a)", R"(C:\to x\a)", R"(C:\to nas\a)", R"(\\nas\share\a)" })
        EXPECT_EQ(winfsp_volume_at(path, read_link), std::nullopt) << path;
}

TEST(WinFsp, CountsThePlacesOnTheWayThatAreLocalWithoutAskingBeyondThem)
{
    std::map<std::string, std::string> const links {
        { "C:", R"(\Device\HarddiskVolume3)" },
        { "X:", R"(\Device\Volume{1})" },
        { "N:", R"(\Device\LanmanRedirector\;N:000000000001\nas\share)" },
        { "W:", R"(\Device\WebDavRedirector)" },
        { "S:", R"(\??\C:\mnt)" },
        { R"(C:\mnt\photos)", R"(\Device\Volume{2}\)" },
        { R"(C:\to nas)", R"(\??\UNC\nas\share)" },
        { R"(C:\to x)", R"(\??\X:\inside)" },
        { R"(C:\loop)", R"(\??\C:\loop)" },
    };
    auto const read_link = [&](std::string const& place) {
        for (auto const* const served : { R"(X:\)", R"(N:\)", R"(W:\)", R"(\\)", R"(C:\mnt\photos\)", R"(C:\to nas\)" })
            EXPECT_FALSE(place.starts_with(served)) << "This could hang: " << place;
        return links.contains(place) ? links.at(place) : "";
    };
    // Kept so that the end of the test can show which drives were asked about. S: must not be
    // among them, since it resolves to C: first.
    std::vector<std::string> asked_about_drives;
    auto const is_remote_drive = [&](std::string const& drive) {
        asked_about_drives.push_back(drive);
        return drive == "W:";
    };

    // C:\a\b counts C:, C:\a and C:\a\b, which makes 3. S:\photos\a counts only S:, because photos
    // is a served volume, and a link that leaves local storage or loops is not counted either.
    for (auto const& [path, count] : std::map<std::string, size_t> {
             { R"(C:\a\b)", 3 },
             { R"(C:\mnt\photos\a)", 2 },
             { R"(S:\a)", 2 },
             { R"(S:\photos\a)", 1 },
             { R"(C:\to nas\a)", 1 },
             { R"(C:\to x)", 1 },
             { R"(C:\loop\a)", 1 },
             { "X:", 0 },
             { R"(N:\photos)", 0 },
             { R"(W:\photos)", 0 },
             { R"(\\nas\share\photos)", 0 },
         })
        EXPECT_EQ(count_local_places(path, read_link, is_remote_drive), count) << path;
    // A drive whose device names a network is known for one without asking anything more.
    EXPECT_THAT(asked_about_drives, testing::Each(testing::AnyOf("C:", "W:")));
}

TEST(WinFsp, ReadsTheTargetOfAJunctionOrSymbolicLink)
{
    // The tag, the length, a gap, the offset and length of the target and of the label, and the names.
    constexpr auto junction = "\x03\0\0\xA0"
                              "\x12\0\0\0"
                              "\0\0\x04\0"
                              "\x06\0\x02\0"
                              "x\0y\0\0\0L\0\0\0"sv;
    // Unlike a junction, this has four bytes of flags before the names, and its label comes first,
    // so the target starts at offset 2. The length is 8 + 4 + 6 = 18 bytes. The sv suffix keeps
    // the zero bytes, at which a plain C string would end.
    constexpr auto symbolic_link = "\x0C\0\0\xA0"
                                   "\x12\0\0\0"
                                   "\x02\0\x04\0"
                                   "\0\0\x02\0"
                                   "\0\0\0\0"
                                   "L\0x\0y\0"sv;
    EXPECT_EQ(link_target_in(junction), u"xy");
    EXPECT_EQ(link_target_in(symbolic_link), u"xy");

    // Only the tag differs from the junction, so it is the tag alone that must get this refused.
    auto const cloud_placeholder = std::string("\x1A\0\0\x90"sv).append(junction.substr(4));
    EXPECT_EQ(link_target_in(cloud_placeholder), u"");
    // Each cut, from 0 to 25 of the 26 bytes, must give an empty target and not a partial one or a
    // read past the end.
    for (size_t size = 0; size < symbolic_link.size(); ++size)
        EXPECT_EQ(link_target_in(symbolic_link.substr(0, size)), u"") << size;
}

}
