/*
 * Plays the Windows cloud files functions in memory, so that a provider can be tested without
 * them. api() hands out the functions, which check their arguments and keep roots, connections and
 * placeholders in state(). fetch() then takes the system's part: it calls the connected callbacks
 * from several threads, and CfExecute tallies what they transfer. A root has to be registered and
 * connected, and the file's placeholder created, before fetch() can work.
 */
#include "replacement_layer.hpp"
#include "../support/latch.hpp"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include <thread>

namespace velto::replacement_layer {

namespace {

constexpr Status path_not_found { 0x80070003 };
constexpr Status already_exists { 0x800700B7 };

// One range that fetch() asks for, with the tally of what has arrived for it.
struct Request {
    ConnectionKey connection;
    Range range;
    int64_t file_size;
    Fetched fetched;
};

/// A request's transfer key is its index, and its request key is that plus this.
constexpr int64_t first_request_key = 1000;
// Filled by fetch() before its threads start and not resized while they run, because they hold
// references to its elements.
std::vector<Request> open_requests;

// Notes the call and looks up the answer that a test may have forced on this function. The call is
// noted first, so a forced failure is counted too. Callers must ask before they change anything.
std::optional<Status> enter(std::string const& function)
{
    state().calls.push_back(function);
    auto const forced = state().forced_answers.find(function);
    return forced == state().forced_answers.end() ? std::nullopt : std::optional(forced->second);
}

// Brings a path to the form used as key, so that "C:\Sync\" and "c:/sync" find the same root. Only
// the letters A to Z are folded.
std::u16string one_spelling(std::u16string path)
{
    std::ranges::replace(path, u'\\', u'/');
    for (auto& unit : path)
        unit = unit >= u'A' && unit <= u'Z' ? static_cast<char16_t>(unit - u'A' + u'a') : unit;
    return path.erase(path.find_last_not_of(u'/') + 1);
}

Root* find_root(Text path)
{
    auto const found = state().roots.find(one_spelling(path));
    return found == state().roots.end() ? nullptr : &found->second;
}

/// The root that a folder is in, and the folder's path inside it, which is empty for the root itself.
std::pair<Root*, std::u16string> find_folder(Text path)
{
    auto const folder = one_spelling(path);
    for (auto& [root_path, root] : state().roots) {
        if (folder == root_path)
            return { &root, u"" };
        // The added slash keeps "c:/sync2" from passing for a folder inside "c:/sync".
        if (folder.starts_with(root_path + u'/'))
            return { &root, folder.substr(root_path.size() + 1) };
    }
    return { nullptr, u"" };
}

// Adds one entry, or says why not. The name must be a single one without separators or a colon. An
// identity may have up to 4096 bytes; a directory can do without, a file cannot.
Status create_one(Root& root, std::u16string const& folder, Placeholder const& placeholder)
{
    std::u16string const name = placeholder.name;
    bool const is_bare_name = !name.empty() && name.find_first_of(u"\\/:") == std::u16string::npos;
    bool const has_identity = placeholder.identity != nullptr && placeholder.identity_length > 0;
    if (!is_bare_name || placeholder.identity_length > 4096
        || (!has_identity && placeholder.metadata.attributes != Attributes::Directory))
        return invalid_request;

    Entry entry { placeholder.metadata, placeholder.flags };
    // Copied by length, since an identity is bytes that may include zeros and the caller's buffer
    // need not last.
    if (has_identity)
        entry.identity.assign(static_cast<char const*>(placeholder.identity), placeholder.identity_length);
    auto const path = folder.empty() ? one_spelling(name) : folder + u'/' + one_spelling(name);
    // An entry that exists is not overwritten: emplace leaves it and the answer says so.
    return root.entries.emplace(path, entry).second ? Status::Ok : already_exists;
}

bool is_folder(Root const& root, std::u16string const& path)
{
    auto const found = root.entries.find(path);
    // The empty path is the root itself, which has no entry of its own.
    return path.empty() || (found != root.entries.end() && found->second.metadata.attributes == Attributes::Directory);
}

bool is_valid_transfer(Request const& request, OperationInfo const& operation, TransferParameters const& piece)
{
    // The sizes are written as numbers and not as sizeof, so a struct whose layout changes by
    // mistake is noticed here. The request key must belong to the transfer key: 1002 goes with 2.
    bool const is_addressed = operation.struct_size == 48 && operation.type == OperationType::TransferData
        && operation.connection_key == request.connection
        && operation.request_key == operation.transfer_key + first_request_key;
    // A piece starts at a multiple of 4096 and has such a length too, unless it reaches the end of
    // the file. In a file of 10000 bytes, 1808 bytes at 8192 pass, and 1000 bytes at 4096 do not.
    bool const is_aligned
        = piece.offset % 4096 == 0 && (piece.length % 4096 == 0 || piece.offset + piece.length >= request.file_size);
    return is_addressed && is_aligned && piece.param_size == 40 && piece.completion_status == 0 && piece.length >= 0;
}

}

extern "C" {

Status CfRegisterSyncRoot(Text path, Registration const* registration, Policies const* policies, uint32_t flags)
{
    if (auto const forced = enter(__func__))
        return *forced;
    // As with transfers, the sizes are fixed numbers. A flag other than the one for updating is
    // refused.
    if (registration->struct_size != 72 || policies->struct_size != 24 || (flags & ~register_update) != 0)
        return invalid_request;
    if (std::error_code error; !std::filesystem::is_directory(path, error))
        return path_not_found;
    bool const is_update = (flags & register_update) != 0;
    auto* root = find_root(path);
    if (root == nullptr && is_update)
        return not_under_sync_root;
    // Without the flag, a registration that exists stays as it was.
    if (root != nullptr && !is_update)
        return Status::Ok;
    if (root == nullptr)
        root = &state().roots[one_spelling(path)];
    root->provider_name = registration->provider_name;
    root->provider_version = registration->provider_version;
    root->provider_id = registration->provider_id;
    root->policies = *policies;
    return Status::Ok;
}

Status CfUnregisterSyncRoot(Text path)
{
    if (auto const forced = enter(__func__))
        return *forced;
    auto const* const root = find_root(path);
    if (root == nullptr)
        return not_under_sync_root;
    // A connected root must be disconnected first.
    if (root->connection)
        return invalid_request;
    state().roots.erase(one_spelling(path));
    return Status::Ok;
}

Status CfConnectSyncRoot(
    Text path, CallbackRegistration const* table, void const* context, uint32_t flags, ConnectionKey* key)
{
    if (auto const forced = enter(__func__))
        return *forced;
    auto* const root = find_root(path);
    if (root == nullptr)
        return not_under_sync_root;
    if (root->connection)
        return invalid_request;
    // Only under AlwaysFull are listings never asked for.
    bool lists_folders = false;
    // The table has no length and ends at the entry of type None. An entry without a function does
    // not count as listing folders.
    for (auto const* entry = table; entry->type != CallbackType::None; ++entry)
        lists_folders = lists_folders || (entry->type == CallbackType::FetchPlaceholders && entry->callback != nullptr);
    if (root->policies.population != Population::AlwaysFull && !lists_folders)
        return invalid_request;

    // Never the same twice, and too large for 32 bits.
    *key = ConnectionKey { (int64_t { 1 } << 40) + std::ssize(state().calls) };
    root->connection = *key;
    root->connect_flags = flags;
    // The context is kept as a pointer and handed back with each callback, so what it points to
    // must last as long as the connection.
    root->context = context;
    for (; table->type != CallbackType::None; ++table)
        root->callbacks[table->type] = table->callback;
    return Status::Ok;
}

Status CfDisconnectSyncRoot(ConnectionKey key)
{
    if (auto const forced = enter(__func__))
        return *forced;
    for (auto& [path, root] : state().roots) {
        if (root.connection == key) {
            // Without its callbacks, the root cannot serve fetch() until it is connected again:
            // the lookup there would throw.
            root.connection.reset();
            root.callbacks.clear();
            return Status::Ok;
        }
    }
    return invalid_request;
}

Status CfGetSyncRootInfoByPath(Text path, RootInfoClass info_class, void* info, uint32_t size, uint32_t* /*filled*/)
{
    if (auto const forced = enter(__func__))
        return *forced;
    if (info_class != RootInfoClass::Basic || size < 8)
        return invalid_request;
    // Filler, written whether or not there is a root. The status is what tells the caller.
    std::memset(info, 1, 8);
    return find_root(path) != nullptr ? Status::Ok : not_under_sync_root;
}

Status CfCreatePlaceholders(Text folder, Placeholder* placeholders, uint32_t count, uint32_t flags, uint32_t* processed)
{
    if (auto const forced = enter(__func__))
        return *forced;
    auto const [root, path] = find_folder(folder);
    if (root == nullptr)
        return not_under_sync_root;
    if (!is_folder(*root, path))
        return path_not_found;
    // A root whose files are hydrated always in full takes no placeholders, so one left from an
    // earlier registration has to be updated first.
    if (root->policies.hydration == Hydration::AlwaysFull || flags != 0)
        return invalid_request;

    auto first_failure = Status::Ok;
    // Goes on after a failure, so that every placeholder gets its own result. If the second of
    // three exists already, all three count as processed and the answer is already_exists.
    for (*processed = 0; *processed < count; ++*processed) {
        auto& placeholder = placeholders[*processed];
        placeholder.result = create_one(*root, path, placeholder);
        if (first_failure == Status::Ok)
            first_failure = placeholder.result;
    }
    return first_failure;
}

// Takes one piece of a file. Unlike the other functions it is not noted in the calls, a list that
// has no lock, because fetch() causes it to run on several threads. The tally has no lock either,
// so the pieces of one request must come one at a time.
Status CfExecute(OperationInfo const* operation, TransferParameters* piece)
{
    auto& request = open_requests.at(operation->transfer_key);
    auto& fetched = request.fetched;
    // With a cancel_after of 2, two pieces are taken and the third is refused. So are all later
    // ones, since a refusal does not raise the number of transfers.
    if (!is_valid_transfer(request, *operation, *piece) || fetched.transfers == request.range.cancel_after) {
        ++fetched.refused;
        return invalid_request;
    }

    ++fetched.transfers;
    fetched.largest_piece = std::max(fetched.largest_piece, piece->length);
    // Only a piece that continues where the last one ended adds to the bytes. After a gap or a
    // repetition the sum falls short of the range, which is how a test can tell.
    if (piece->offset == request.range.offset + fetched.bytes)
        fetched.bytes += piece->length;
    // Every byte equals the next, and the first is zero.
    auto const* const bytes = static_cast<char const*>(piece->buffer);
    if (piece->length > 0 && (bytes[0] != 0 || std::memcmp(bytes, bytes + 1, piece->length - 1) != 0))
        fetched.is_all_zero = false;
    return Status::Ok;
}
}

/// A test of a whole program can have a root there from the start, as an earlier version registered it: files are
/// hydrated always in full, which leaves no placeholder to be created, and listings are asked for.
State initial_state()
{
    State state;
    if (char const* const path = std::getenv("VELTO_TEST_EARLIER_SYNC_ROOT")) {
        Policies const earlier { .hydration = Hydration::AlwaysFull, .population = Population::Partial };
        // The key has to go through one_spelling, as every lookup does.
        state.roots[one_spelling(std::filesystem::path(path).u16string())]
            = { .provider_name = u"Velto", .provider_version = u"0.9.0", .policies = earlier };
    }
    return state;
}

State& state()
{
    // Built at the first call, so the environment variable has to be set before that; a later
    // change has no effect.
    static State state = initial_state();
    return state;
}

Api api()
{
    return { true, CfRegisterSyncRoot, CfUnregisterSyncRoot, CfConnectSyncRoot, CfDisconnectSyncRoot,
        CfGetSyncRootInfoByPath, CfCreatePlaceholders, CfExecute };
}

// Asks for several ranges of one file at once and returns a tally for each, in the order of the
// ranges. It uses the first root, and the name must be given as it is stored, in lower case with
// forward slashes, or the lookup throws.
std::vector<Fetched> fetch(std::u16string const& name, std::vector<Range> const& ranges)
{
    auto const& root = state().roots.begin()->second;
    auto const file_size = root.entries.at(name).metadata.file_size;
    open_requests.clear();
    for (auto const& range : ranges)
        open_requests.push_back({ root.connection.value_or(ConnectionKey {}), range, file_size });

    Latch all_ready(std::ssize(ranges));
    auto const ask = [&](int64_t index) {
        auto const& request = open_requests[index];
        CallbackInfo const info {
            .connection_key = request.connection,
            .context = root.context,
            .transfer_key = index,
            .request_key = index + first_request_key,
        };
        FetchParameters const parameters {
            .param_size = sizeof parameters,
            .required_offset = request.range.offset,
            .required_length = request.range.length,
            .optional_length = file_size,
        };
        // Holds every thread until all have arrived, so that the callbacks overlap as much as
        // possible.
        all_ready.arrive_and_wait();
        root.callbacks.at(CallbackType::FetchData)(&info, &parameters);
        // The cancellation is announced after the fetch callback has returned. Until then, a
        // provider notices it by the refused transfers.
        if (request.range.cancel_after)
            root.callbacks.at(CallbackType::CancelFetchData)(&info, &parameters);
    };

    std::vector<std::jthread> threads(ranges.size());
    for (size_t index = 0; index < ranges.size(); ++index)
        threads[index] = std::jthread(ask, index);
    // Destroying the threads joins them, so the tallies are final before they are read below.
    threads.clear();

    std::vector<Fetched> results(ranges.size());
    std::ranges::transform(open_requests, results.begin(), &Request::fetched);
    return results;
}

}
