#include "cloud_filter/engine.hpp"

#include "base/lower_case.hpp"
#include "base/path_syntax.hpp"
#include "base/utf8.hpp"

#include <algorithm>
#include <map>
#include <vector>

namespace velto {

using namespace cloud_files;

namespace {

constexpr auto windows_paths = PathSyntax::windows();
constexpr Guid provider_id { 0x356A192B, 0x7913, 0x47DC, { 0xA6, 0x80, 0x71, 0xD7, 0xB3, 0x28, 0xA6, 0xF3 } };

Result<> check(std::string_view function, Status status)
{
    if (status != Status::Ok)
        return failure("{} failed with HRESULT: 0x{:08X}", function, std::to_underlying(status));
    return {};
}

/// The platform reads a path up to its first NUL, so one with a NUL inside would name something else.
Result<std::u16string> to_system_path(std::string_view path)
{
    if (path.contains('\0'))
        return failure("A sync root or placeholder path must not hold a NUL character.");
    return to_utf16(path);
}

bool is_same_folder(std::string_view one, std::string_view other)
{
    return windows_paths.are_equal(lower_case(one), lower_case(other));
}

bool leaves_its_folder(std::string_view relative_path)
{
    // Windows drops blanks from the end of a name.
    auto const is_parent = [](std::string_view name) { return strip_trailing(name, ' ') == ".."; };
    auto const parts = windows_paths.parse(relative_path);
    return parts.has_root || !parts.prefix.empty() || std::ranges::any_of(parts.names, is_parent);
}

/// The platform takes a bare name, and creates it in the folder that it is given with the batch. So an item deeper down
/// goes into a batch of its own folder, and a batch comes after those of the folders above it.
struct Batch {
    std::string folder;
    size_t depth = 0;
    std::vector<std::pair<std::string_view, PlaceholderItem const*>> names;
};

Result<std::vector<Batch>> sort_into_batches(std::string_view root, std::span<PlaceholderItem const> items)
{
    std::vector<Batch> batches;
    std::map<std::string, size_t, std::less<>> batch_of_folder;
    for (auto const& item : items) {
        auto const& path = item.relative_path;
        if (leaves_its_folder(path))
            return failure("Placeholder path '{}' must be relative and must not hold '..'.", path);
        auto const names = windows_paths.parse(path).names;
        if (names.empty())
            return failure("Placeholder path '{}' names no file or folder.", path);

        auto folder = std::string(root);
        for (auto const name : std::span(names).first(names.size() - 1))
            folder = windows_paths.join(folder, name);
        auto const [found, is_new] = batch_of_folder.try_emplace(folder, batches.size());
        if (is_new)
            batches.push_back({ .folder = std::move(folder), .depth = names.size() });
        batches[found->second].names.emplace_back(names.back(), &item);
    }
    std::ranges::stable_sort(batches, std::less {}, &Batch::depth);
    return batches;
}

/// The result points into both arguments.
Placeholder describe(PlaceholderItem const& item, std::u16string const& name)
{
    Placeholder placeholder {
        .name = name.c_str(),
        .metadata = {
            .attributes = item.is_directory ? Attributes::Directory : Attributes::Normal,
            .file_size = item.file_size,
        },
        .flags = placeholder_mark_in_sync,
    };
    // The platform refuses a file that has no identity.
    if (!item.is_directory) {
        placeholder.identity = item.relative_path.data();
        placeholder.identity_length = static_cast<uint32_t>(item.relative_path.size());
    }
    return placeholder;
}

/// Allocates nothing and changes nothing, so any number of requests, of any size, can be served at once.
void fetch_data_callback(CallbackInfo const* request, FetchParameters const* range) noexcept
{
    constexpr int64_t piece_size = 16 * transfer_alignment;
    static constexpr std::array<std::byte, piece_size> zeros {};

    if (request == nullptr || range == nullptr)
        return;
    auto const& api = *static_cast<Api const*>(request->context);
    OperationInfo const operation {
        .type = OperationType::TransferData,
        .connection_key = request->connection_key,
        .transfer_key = request->transfer_key,
        .request_key = request->request_key,
    };

    int64_t sent = 0;
    do {
        auto const length = std::min(range->required_length - sent, piece_size);
        TransferParameters piece { .buffer = zeros.data(), .offset = range->required_offset + sent, .length = length };
        // A transfer fails once the reader has given up, and then nobody wants the rest.
        if (api.execute(&operation, &piece) != Status::Ok)
            return;
        sent += length;
    } while (sent < range->required_length);
}

void cancel_fetch_data_callback(CallbackInfo const* /*request*/, FetchParameters const* /*range*/) noexcept { }

constexpr std::array callbacks {
    CallbackRegistration { CallbackType::FetchData, fetch_data_callback },
    CallbackRegistration { CallbackType::CancelFetchData, cancel_fetch_data_callback },
    CallbackRegistration { CallbackType::None, nullptr },
};

}

WindowsCloudFilterEngine::~WindowsCloudFilterEngine()
{
    std::ignore = disconnect();
}

WindowsCloudFilterEngine& WindowsCloudFilterEngine::the()
{
    static WindowsCloudFilterEngine engine(load_api());
    return engine;
}

bool WindowsCloudFilterEngine::is_registered(std::string_view root) const
{
    auto const path = to_system_path(root);
    int64_t root_id = 0;
    return path
        && m_api.get_sync_root_info_by_path(path->c_str(), RootInfoClass::Basic, &root_id, sizeof root_id, nullptr)
        == Status::Ok;
}

Result<> WindowsCloudFilterEngine::register_sync_root(std::string_view root) const
{
    auto const path = TRY(to_system_path(root));
    auto const name = to_utf16(cloud_provider_name);
    auto const version = to_utf16(cloud_provider_version);
    Registration const registration {
        .provider_name = name.c_str(),
        .provider_version = version.c_str(),
        .provider_id = provider_id,
    };
    // Under AlwaysFull hydration, placeholders could be neither created nor filled. Under any population but
    // AlwaysFull, the platform would ask for each folder's listing, which is created here in full beforehand.
    Policies const policies { .hydration = Hydration::Full, .population = Population::AlwaysFull };
    // A root registered by an earlier version, with other policies, would otherwise keep those.
    auto const flags = is_registered(root) ? register_update : no_flags;
    return check("CfRegisterSyncRoot", m_api.register_sync_root(path.c_str(), &registration, &policies, flags));
}

Result<> WindowsCloudFilterEngine::connect_sync_root(std::string_view root)
{
    if (is_connected())
        return {};

    constexpr auto flags = connect_require_process_info | connect_require_full_file_path;
    auto const path = TRY(to_system_path(root));
    ConnectionKey key {};
    TRY(check("CfConnectSyncRoot", m_api.connect_sync_root(path.c_str(), callbacks.data(), &m_api, flags, &key)));
    m_connection = Connection { std::string(root), key };
    return {};
}

Result<uint32_t> WindowsCloudFilterEngine::create_placeholders(
    std::string_view folder, std::span<PlaceholderItem const> items) const
{
    if (items.empty())
        return 0;

    TRY(to_system_path(folder));
    uint32_t processed_in_all = 0;
    // As the platform does within one batch, a failure does not stop the rest, and the first one is the answer.
    Result<> outcome;
    for (auto const& batch : TRY(sort_into_batches(folder, items))) {
        auto const path = TRY(to_system_path(batch.folder));
        std::vector<std::u16string> names(batch.names.size());
        std::vector<Placeholder> placeholders(batch.names.size());
        for (size_t index = 0; index < names.size(); ++index) {
            auto const& [name, item] = batch.names[index];
            names[index] = TRY(to_system_path(name));
            placeholders[index] = describe(*item, names[index]);
        }

        auto const count = static_cast<uint32_t>(placeholders.size());
        uint32_t processed = 0;
        auto const created = check("CfCreatePlaceholders",
            m_api.create_placeholders(path.c_str(), placeholders.data(), count, no_flags, &processed));
        processed_in_all += processed;
        if (outcome && !created)
            outcome = created;
    }
    TRY(outcome);
    return processed_in_all;
}

Result<> WindowsCloudFilterEngine::unregister_sync_root(std::string_view root)
{
    auto const path = TRY(to_system_path(root));
    if (m_connection && is_same_folder(m_connection->root, root))
        TRY(disconnect());
    return check("CfUnregisterSyncRoot", m_api.unregister_sync_root(path.c_str()));
}

Result<> WindowsCloudFilterEngine::disconnect()
{
    if (m_connection)
        TRY(check("CfDisconnectSyncRoot", m_api.disconnect_sync_root(m_connection->key)));
    m_connection.reset();
    return {};
}

}
