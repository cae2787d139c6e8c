#include "cloud_filter/commands.hpp"

#include "base/json.hpp"
#include "base/utf8.hpp"
#include "cloud_filter/replacement_layer.hpp"
#include "platform/environment.hpp"
#include "platform/files.hpp"

#include <gmock/gmock.h>

#include <filesystem>
#include <random>

namespace velto {

using namespace replacement_layer;
using namespace std::string_literals;
using platform::paths;
using testing::ElementsAre;
using testing::FieldsAre;
using testing::IsEmpty;
using testing::StartsWith;

namespace {

// Drops the value of a success, so that success and failure compare as plain text. A test that
// needs the value, such as a count of placeholders, looks at the Result itself.
template<typename Value>
std::string outcome(Result<Value> const& result)
{
    return result ? "done" : result.error();
}

// GoogleTest builds a new fixture for each test, but the state behind the engine is global. Two of
// these tests must therefore not run at once in one process.
class SyncRoot : public testing::Test {
protected:
    // Clears the roots, calls and forced answers that the test before left behind.
    SyncRoot() { state() = {}; }
    // This body runs before the members are destroyed, so the folder's name is still valid here. A
    // test that never made the folder is no problem, since remove_all takes a missing path as
    // nothing to do.
    ~SyncRoot() override { std::filesystem::remove_all(to_utf16(folder)); }

    std::string enrol(std::string const& path) { return outcome(register_windows_cloud_sync_root(engine, path)); }
    std::string connect(std::string const& path) { return outcome(connect_windows_cloud_sync_root(engine, path)); }
    std::string unregister(std::string const& path)
    {
        return outcome(unregister_windows_cloud_sync_root(engine, path));
    }

    // Hands back the Result rather than its outcome, because several tests check the number of
    // items created.
    Result<uint32_t> create(std::vector<PlaceholderItem> const& items)
    {
        return create_windows_cloud_placeholders(engine, root, items);
    }

    std::string status() const
    {
        auto const status = get_cloud_filter_status(engine, root);
        return fmt::format(
            "{}registered, {}connected", status.is_registered ? "" : "un", status.is_connected ? "" : "dis");
    }

    // Needs at least one registered root, as begin() of an empty map must not be dereferenced.
    // With two roots it gives the one whose key sorts first. The reference dies with the map
    // entry, so fetch it anew after unregistering.
    static Root& only_root() { return state().roots.begin()->second; }

    // The random number keeps test processes that run side by side out of each other's folder. The
    // two roots below are built from this member, so it must stay declared before them.
    std::string const folder = paths.join(testing::TempDir(), fmt::format("velto-{}", std::random_device()()));
    // Holds a space, Hangul and a character that takes two UTF-16 units, so the tests on this root
    // also cover the conversion of paths.
    std::string const root = paths.join(folder, "구름 📁", "Velto");
    std::string const other_root = paths.join(folder, "Other");
    WindowsCloudFilterEngine engine { api() };
};

}

// Connecting before registering has to fail in both rounds. In the second, that shows that
// unregistering removed the registration although it left the folder in place.
TEST_F(SyncRoot, CanBeRegisteredConnectedAndUnregisteredAgainAndAgain)
{
    // The second round finds the folder there, which does not make it registered.
    for (int round = 0; round < 2; ++round) {
        EXPECT_EQ(status(), "unregistered, disconnected");
        EXPECT_EQ(connect(root), "CfConnectSyncRoot failed with HRESULT: 0x80070186");
        ASSERT_EQ(enrol(root), "done");
        EXPECT_EQ(status(), "registered, disconnected");
        EXPECT_EQ(connect(root), "done");
        EXPECT_EQ(status(), "registered, connected");
        EXPECT_TRUE(only_root().connection);
        // The second round spells the root in lower case and with a slash at its end.
        // Unregistering must still recognise it as the registered and connected root.
        EXPECT_EQ(unregister(round == 0 ? root : ascii_lower_case(root) + "/"), "done");
        EXPECT_TRUE(platform::exists_as(platform::FileKind::Directory, root));
    }
    EXPECT_EQ(status(), "unregistered, disconnected");
}

TEST_F(SyncRoot, IntroducesItsProviderAndHangsUpWhenDestroyed)
{
    ASSERT_EQ(enrol(root), "done");
    EXPECT_EQ(only_root().provider_name, u"Velto");
    EXPECT_EQ(only_root().provider_version, u"1.0.0");
    EXPECT_THAT(only_root().provider_id,
        FieldsAre(0x356A192B, 0x7913, 0x47DC, ElementsAre(0xA6, 0x80, 0x71, 0xD7, 0xB3, 0x28, 0xA6, 0xF3)));
    // The enumerators are given by number, so a change to their values fails here. FieldsAre also
    // has to list every field, so a new one in Policies stops this from compiling.
    EXPECT_THAT(only_root().policies, FieldsAre(24, Hydration { 2 }, 0, Population { 3 }, 0, 0, 0, 0));

    // This engine is a temporary that is destroyed at the end of the statement. Its destructor
    // must disconnect, which is why the connection is gone two lines below while the flags of the
    // connect call can still be read.
    EXPECT_TRUE(WindowsCloudFilterEngine(api()).connect_sync_root(root));
    EXPECT_EQ(only_root().connect_flags, 6);
    EXPECT_FALSE(only_root().connection);
}

TEST_F(SyncRoot, TakesOverARegistrationThatAnEarlierVersionLeftWithOtherPolicies)
{
    ASSERT_EQ(enrol(root), "done");
    // Edits the stored registration directly, as the engine itself registers only with its present
    // version and policies.
    only_root().provider_version = u"0.9.0";
    only_root().policies = { .hydration = Hydration::AlwaysFull, .population = Population::Partial };

    // Registering again must replace the version and the policies, not just accept that the root
    // is there. Were Partial left in place, connecting would also need a callback that lists
    // folders.
    ASSERT_EQ(enrol(root), "done");
    EXPECT_EQ(only_root().provider_version, u"1.0.0");
    EXPECT_THAT(only_root().policies, FieldsAre(24, Hydration { 2 }, 0, Population { 3 }, 0, 0, 0, 0));
    EXPECT_EQ(connect(root), "done");
    EXPECT_THAT(create({ { .relative_path = "a.txt", .file_size = 1 } }), testing::Optional(1));
}

TEST_F(SyncRoot, KeepsItsOneConnectionWhileAnotherRootComesAndGoes)
{
    ASSERT_EQ(enrol(root), "done");
    ASSERT_EQ(enrol(other_root), "done");
    ASSERT_EQ(connect(root), "done");

    // Forgets the calls made so far, so that the list below holds only what follows.
    state().calls.clear();
    EXPECT_EQ(connect(root), "done");
    // Answers "done" without a call to CfConnectSyncRoot, since the engine already holds its one
    // connection. Unregistering the other root then makes no CfDisconnectSyncRoot call either,
    // because the connection is not that root's.
    EXPECT_EQ(connect(other_root), "done");
    EXPECT_EQ(unregister(other_root), "done");
    EXPECT_THAT(state().calls, ElementsAre("CfUnregisterSyncRoot"));
    EXPECT_EQ(status(), "registered, connected");
}

TEST_F(SyncRoot, TakesOnlySOkForSuccessAndKeepsItsStatusTrue)
{
    // Status 1 is not negative, so a check for the sign of an HRESULT would take it for success.
    // The assignment replaces the whole map, so each call also lifts the refusal before it and one
    // function at a time refuses.
    auto const refuse = [](std::string const& function) { state().forced_answers = { { function, Status { 1 } } }; };

    refuse("CfRegisterSyncRoot");
    EXPECT_EQ(enrol(root), "CfRegisterSyncRoot failed with HRESULT: 0x00000001");
    refuse("CfConnectSyncRoot");
    ASSERT_EQ(enrol(root), "done");
    EXPECT_EQ(connect(root), "CfConnectSyncRoot failed with HRESULT: 0x00000001");
    EXPECT_EQ(status(), "registered, disconnected");
    refuse("CfCreatePlaceholders");
    ASSERT_EQ(connect(root), "done");
    EXPECT_EQ(outcome(create({ { "a" } })), "CfCreatePlaceholders failed with HRESULT: 0x00000001");
    refuse("CfDisconnectSyncRoot");
    // Unregistering a connected root disconnects it first. When that step is refused nothing has
    // changed, so the status stays "registered, connected".
    EXPECT_EQ(unregister(root), "CfDisconnectSyncRoot failed with HRESULT: 0x00000001");
    EXPECT_EQ(status(), "registered, connected");
    refuse("CfUnregisterSyncRoot");
    // Now the disconnect succeeds and the second step is refused, which leaves the root registered
    // but without its connection. The status has to tell the two apart.
    EXPECT_EQ(unregister(root), "CfUnregisterSyncRoot failed with HRESULT: 0x00000001");
    EXPECT_EQ(status(), "registered, disconnected");
}

TEST_F(SyncRoot, LeavesAnOddPathToThePlatformUnlessItCannotBePassedOrCreated)
{
    auto const file = paths.join(folder, "file");
    ASSERT_TRUE(platform::create_directories(folder) && platform::replace_file(file, ""));

    // No directory can be made below a plain file, so this fails before the platform is asked.
    EXPECT_THAT(enrol(paths.join(file, "below")), StartsWith("Failed to create sync root directory: "));
    // The s suffix keeps the NUL and the "x" after it in the string. Passed on as a C string, the
    // path would end at the NUL and name the root itself.
    EXPECT_EQ(unregister(root + "\0x"s), "A sync root or placeholder path must not hold a NUL character.");
    EXPECT_THAT(state().calls, IsEmpty());
    for (auto const& path : { file, ""s })
        EXPECT_EQ(enrol(path), "CfRegisterSyncRoot failed with HRESULT: 0x80070003") << path;
}

TEST_F(SyncRoot, CreatesABatchOfPlaceholdersInOneCall)
{
    // An empty batch succeeds although the root is not registered yet, and the list of calls below
    // shows that it reaches no platform function.
    EXPECT_EQ(create({}), 0U);
    ASSERT_EQ(enrol(root), "done");
    // The first size does not fit in 32 bits, and the size of -1 is passed on as it is. "..a..b"
    // is an ordinary name, because only a whole component of ".." is refused.
    EXPECT_EQ(create({ { "사진 🙂.jpg", 5'000'000'000, false, 1234 }, { "docs", 7, true }, { "..a..b", -1 } }), 3U);
    EXPECT_THAT(state().calls, ElementsAre("CfGetSyncRootInfoByPath", "CfRegisterSyncRoot", "CfCreatePlaceholders"));

    // Expects each time to be 0, even for the item that gave a modification time of 1234. The
    // identity is the item's path for a file and empty for a directory.
    auto const in_sync = [](uint32_t attributes, int64_t size, std::string const& identity) {
        return FieldsAre(FieldsAre(testing::Each(0), Attributes { attributes }, size), 2, identity);
    };
    EXPECT_THAT(only_root().entries.at(u"사진 🙂.jpg"), in_sync(0x80, 5'000'000'000, "사진 🙂.jpg"));
    EXPECT_THAT(only_root().entries.at(u"docs"), in_sync(0x10, 7, ""));
    EXPECT_THAT(only_root().entries.at(u"..a..b"), in_sync(0x80, -1, "..a..b"));

    // Only "docs" exists already, yet the answer is an error for the call and not a count of one.
    EXPECT_EQ(outcome(create({ { "new" }, { "docs" } })), "CfCreatePlaceholders failed with HRESULT: 0x800700B7");
}

TEST_F(SyncRoot, CreatesEachItemInTheFolderThatHoldsIt)
{
    ASSERT_EQ(enrol(root), "done");
    // The deepest file comes first, so the items must be sorted by folder before anything is
    // created. They fall into three batches: docs, top.txt and other in the root, sub and b.txt in
    // docs, and deep.txt in docs/sub.
    EXPECT_EQ(create({ { "docs/sub/deep.txt", 3 }, { "docs", 0, true }, { R"(docs\sub)", 0, true }, { "top.txt", 1 },
                  { "docs/./b.txt", 2 }, { "other/", 0, true } }),
        6U);
    // One batch for each folder, and a folder's own batch after the one that creates it.
    EXPECT_THAT(state().calls,
        ElementsAre("CfGetSyncRootInfoByPath", "CfRegisterSyncRoot", "CfCreatePlaceholders", "CfCreatePlaceholders",
            "CfCreatePlaceholders"));
    EXPECT_THAT(only_root().entries.at(u"docs/sub/deep.txt"),
        FieldsAre(FieldsAre(testing::_, Attributes { 0x80 }, 3), 2, "docs/sub/deep.txt"));
    // The entry's key is the cleaned path, while its identity keeps the spelling that the caller
    // gave.
    EXPECT_EQ(only_root().entries.at(u"docs/b.txt").identity, "docs/./b.txt");
    EXPECT_EQ(only_root().entries.at(u"docs/sub").metadata.attributes, Attributes::Directory);
    EXPECT_EQ(only_root().entries.size(), 6);

    // There is no folder "missing", which fails its batch but not the others.
    EXPECT_EQ(outcome(create({ { "missing/a.txt" }, { "docs/c.txt" } })),
        "CfCreatePlaceholders failed with HRESULT: 0x80070003");
    EXPECT_TRUE(only_root().entries.contains(u"docs/c.txt"));
}

TEST_F(SyncRoot, RefusesTheWholeBatchWhenAnItemCouldLeaveTheFolderOrNamesNone)
{
    // The name with a space after the dots is here because Windows drops spaces at the end of a
    // name, which would leave "..". "C:a" has no slash but is still taken against a drive.
    for (auto const* const path :
        { "..", ".. ", "../a", R"(a\..\..\b)", "/a", R"(\a)", R"(C:\a)", "C:a", R"(\\server\share)", R"(\\?\C:\a)" }) {
        // The valid item "fine" must not be created either. The empty list of calls at the end
        // shows that all paths are checked before the first batch goes out.
        EXPECT_EQ(outcome(create({ { "fine" }, { path } })),
            fmt::format("Placeholder path '{}' must be relative and must not hold '..'.", path));
    }
    // Nothing is left of these once separators and "." components are taken away.
    for (auto const* const path : { "", ".", R"(.\./)" })
        EXPECT_EQ(outcome(create({ { path } })), fmt::format("Placeholder path '{}' names no file or folder.", path));
    // This path also begins with "..", and the answer shows that the NUL is looked for first.
    EXPECT_EQ(outcome(create({ { "..\0a"s } })), "A sync root or placeholder path must not hold a NUL character.");
    EXPECT_EQ(outcome(create({ { "a/b\0"s } })), "A sync root or placeholder path must not hold a NUL character.");
    EXPECT_THAT(state().calls, IsEmpty());
}

TEST_F(SyncRoot, StandsInForAPlatformThatRefusesWhatItDocumentsAsUnsupported)
{
    // The test calls the function table directly, so it makes the folder that registering through
    // the engine would have made.
    ASSERT_TRUE(platform::create_directories(root));
    auto const path = to_utf16(root);
    Registration const registration { .provider_name = u"Velto", .provider_version = u"1.0.0" };
    auto const api = replacement_layer::api();

    // Any population but AlwaysFull lists folders through a callback, which must be there.
    Policies const partial { .hydration = Hydration::Full, .population = Population::Partial };
    ASSERT_EQ(api.register_sync_root(path.c_str(), &registration, &partial, 0), Status::Ok);
    // Never called here. Connecting only looks at which callback types are present.
    auto const lister = [](CallbackInfo const*, FetchParameters const*) noexcept { };
    // The table is passed without a length, so the entry of type None has to end it.
    std::array<CallbackRegistration, 2> without_listing { { { CallbackType::FetchData, lister },
        { CallbackType::None } } };
    std::array<CallbackRegistration, 2> with_listing { { { CallbackType::FetchPlaceholders, lister },
        { CallbackType::None } } };
    ConnectionKey key {};
    EXPECT_EQ(api.connect_sync_root(path.c_str(), without_listing.data(), nullptr, 0, &key), invalid_request);
    EXPECT_EQ(api.connect_sync_root(path.c_str(), with_listing.data(), nullptr, 0, &key), Status::Ok);

    // A placeholder is created in the folder of its batch, under a bare name.
    std::array<Placeholder, 2> placeholders { { { .name = u"a", .metadata = { .attributes = Attributes::Directory } },
        { .name = u"a\\b", .metadata = { .attributes = Attributes::Directory } } } };
    uint32_t processed = 0;
    // The call fails for its second item, but the first is created and stays. Each placeholder
    // carries its own result, so a caller can tell which is which.
    EXPECT_EQ(api.create_placeholders(path.c_str(), placeholders.data(), 2, 0, &processed), invalid_request);
    EXPECT_THAT(placeholders,
        ElementsAre(
            testing::Field(&Placeholder::result, Status::Ok), testing::Field(&Placeholder::result, invalid_request)));
    EXPECT_THAT(only_root().entries, ElementsAre(testing::Key(u"a")));
}

TEST_F(SyncRoot, AnswersFetchesFromManyThreadsWithZerosInSmallAlignedPieces)
{
    constexpr int64_t size = 5'000'000'123;
    // The start of the block that holds the end of the file: 4'999'999'488, which leaves a range
    // of 635 bytes that ends off the 4096-byte grid.
    constexpr int64_t last_block = size / 4096 * 4096;
    ASSERT_EQ(enrol(root), "done");
    ASSERT_EQ(connect(root), "done");
    ASSERT_TRUE(create({ { "large", size } }));

    // The ranges overlap and are fetched at once, each on its own thread, so the callback must not
    // share progress between requests. The fourth is 200'704 bytes long, and the last is empty.
    std::vector<Range> const ranges { { 0, size }, { 0, 4096 }, { 8192, 65536 }, { 4096, 3 * 65536 + 4096 },
        { last_block, size - last_block }, { 4096, 0 } };
    auto const results = fetch(u"large", ranges);
    for (size_t index = 0; index < ranges.size(); ++index) {
        // No piece may be larger than 1 MiB, so the whole file takes at least 4769 transfers. None
        // may be refused.
        EXPECT_THAT(results[index], FieldsAre(ranges[index].length, testing::Le(1 << 20), testing::Ge(1), 0, true))
            << index;
    }
    // Even the empty range is answered with one transfer, so that the request does not stay open.
    EXPECT_EQ(results.back().transfers, 1);

    // The transfer after the third is refused, and the provider must then stop: a second attempt
    // would make the count of refusals 2.
    auto const cancelled = fetch(u"large", { { .offset = 0, .length = size, .cancel_after = 3 } }).front();
    EXPECT_EQ(cancelled.transfers, 3);
    EXPECT_EQ(cancelled.refused, 1);

    CallbackInfo const info {};
    FetchParameters const parameters {};
    // Nothing is expected of these two calls but that they return, as a null pointer for either
    // argument must not be followed.
    only_root().callbacks.at(CallbackType::FetchData)(nullptr, &parameters);
    only_root().callbacks.at(CallbackType::FetchData)(&info, nullptr);
}

TEST(PlaceholderItem, IsReadFromAnObjectOrAnArray)
{
    // An object may give its fields in any order, carry unknown ones such as "etag" and leave out
    // the modification time. The two extreme sizes must stay integers all the way, since a double
    // cannot hold 9223372036854775807 exactly.
    auto const items = read_placeholder_items(*parse_json(R"([
        {"is_directory": true, "etag": 1, "file_size": -9223372036854775808, "relative_path": "a"},
        {"relative_path": "b", "file_size": 9223372036854775807, "is_directory": false, "modified_timestamp_ms": -5},
        ["c", 12, false, null]])"));
    EXPECT_EQ(items,
        (std::vector<PlaceholderItem> { { "a", INT64_MIN, true }, { "b", INT64_MAX, false, -5 }, { "c", 12, false } }));
}

TEST(PlaceholderItem, IsRefusedWithTheReason)
{
    // Only the start of each message is compared, so some reasons are cut short. An array needs
    // all four elements, while an object may omit the last. 1e2 is refused although it equals 100,
    // and 9223372036854775808 is one too many for the type. The repeated "file_size" is reported
    // although "relative_path" is missing too.
    for (auto const& [item, reason] :
        std::map<std::string, std::string> {
            { "null", "invalid type: null, expected struct PlaceholderItem" },
            { R"(["a", 1, false])", "invalid length 3, expected struct PlaceholderItem with 4 elements" },
            { R"(["a", 1, false, null, 0])", "invalid length 5, expected fewer elements in array" },
            { R"({"relative_path": "a", "fileSize": 1, "is_directory": true})", "missing field `file_size`" },
            { R"({"file_size": 1, "file_size": 1})", "duplicate field `file_size`" },
            { R"([null, 1, false, null])", "field `relative_path`: invalid type: null, expected a string" },
            { R"(["a", "1", false, null])", "field `file_size`: invalid type: string, expected an integer" },
            { R"(["a", 1.5, false, null])", "field `file_size`: invalid value: 1.5, expected a signed 64-bit integer" },
            { R"(["a", 1e2, false, null])", "field `file_size`: invalid value" },
            { R"(["a", 9223372036854775808, false, null])", "field `file_size`: invalid value" },
            { R"(["a", 1, 0, null])", "field `is_directory`: invalid type: number, expected a boolean" },
            { R"(["a", 1, false, -9223372036854775809])", "field `modified_timestamp_ms`: invalid value" },
        })
        EXPECT_THAT(outcome(read_placeholder_items(*parse_json("[" + item + "]"))), StartsWith(reason)) << item;
}

}
