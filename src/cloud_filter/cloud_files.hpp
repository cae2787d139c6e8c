#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

// As much of the Cloud Files API of 64-bit Windows as the engine uses, since MinGW has no header for it. These are
// plain types with the same layout on every system, which lets the engine be tested anywhere.
namespace velto::cloud_files {

enum class Status : uint32_t { Ok = 0, NotSupported = 0x8007017B }; ///< An HRESULT.
enum class ConnectionKey : int64_t { };
using Text = char16_t const*;

struct Guid {
    uint32_t first;
    uint16_t second;
    uint16_t third;
    std::array<uint8_t, 8> rest;
};

/// CF_SYNC_REGISTRATION
struct Registration {
    uint32_t struct_size = sizeof(Registration);
    Text provider_name {};
    Text provider_version {};
    void const* root_identity {};
    uint32_t root_identity_length {};
    void const* file_identity {};
    uint32_t file_identity_length {};
    Guid provider_id {};
};
static_assert(sizeof(Registration) == 72 && offsetof(Registration, provider_name) == 8
    && offsetof(Registration, provider_version) == 16 && offsetof(Registration, root_identity) == 24
    && offsetof(Registration, root_identity_length) == 32 && offsetof(Registration, file_identity) == 40
    && offsetof(Registration, file_identity_length) == 48 && offsetof(Registration, provider_id) == 52);

enum class Hydration : uint16_t { Full = 2, AlwaysFull = 3 };
enum class Population : uint16_t { Partial = 0, Full = 2, AlwaysFull = 3 };

/// CF_SYNC_POLICIES
struct Policies {
    uint32_t struct_size = sizeof(Policies);
    Hydration hydration {};
    uint16_t hydration_modifier {};
    Population population {};
    uint16_t population_modifier {};
    uint32_t in_sync {};
    uint32_t hard_link {};
    uint32_t placeholder_management {};
};
static_assert(sizeof(Policies) == 24 && offsetof(Policies, hydration) == 4
    && offsetof(Policies, hydration_modifier) == 6 && offsetof(Policies, population) == 8
    && offsetof(Policies, population_modifier) == 10 && offsetof(Policies, in_sync) == 12
    && offsetof(Policies, hard_link) == 16 && offsetof(Policies, placeholder_management) == 20);

/// CF_CALLBACK_INFO
struct CallbackInfo {
    uint32_t struct_size = sizeof(CallbackInfo);
    ConnectionKey connection_key {};
    void const* context {};
    std::array<std::byte, 88> about_the_file {};
    int64_t transfer_key {};
    std::array<std::byte, 24> about_the_reader {};
    int64_t request_key {};
};
static_assert(sizeof(CallbackInfo) == 152 && offsetof(CallbackInfo, connection_key) == 8
    && offsetof(CallbackInfo, context) == 16 && offsetof(CallbackInfo, transfer_key) == 112
    && offsetof(CallbackInfo, request_key) == 144);

/// CF_CALLBACK_PARAMETERS, with the FetchData member of its union.
struct FetchParameters {
    uint32_t param_size;
    alignas(8) uint32_t flags;
    int64_t required_offset;
    int64_t required_length;
    int64_t optional_offset;
    int64_t optional_length;
    int64_t last_dehydration_time;
    uint32_t last_dehydration_reason;
};
static_assert(sizeof(FetchParameters) == 64 && offsetof(FetchParameters, flags) == 8
    && offsetof(FetchParameters, required_offset) == 16 && offsetof(FetchParameters, required_length) == 24
    && offsetof(FetchParameters, optional_offset) == 32 && offsetof(FetchParameters, optional_length) == 40);

enum class CallbackType : uint32_t { FetchData = 0, CancelFetchData = 2, FetchPlaceholders = 3, None = 0xFFFFFFFF };

/// The caller is Windows, through which no exception can pass.
using Callback = void (*)(CallbackInfo const*, FetchParameters const*) noexcept;

/// CF_CALLBACK_REGISTRATION
struct CallbackRegistration {
    CallbackType type;
    Callback callback;
};
static_assert(sizeof(CallbackRegistration) == 16 && offsetof(CallbackRegistration, callback) == 8);

enum class OperationType : uint32_t { TransferData = 0 };

/// CF_OPERATION_INFO
struct OperationInfo {
    uint32_t struct_size = sizeof(OperationInfo);
    OperationType type {};
    ConnectionKey connection_key {};
    int64_t transfer_key {};
    void const* correlation_vector {};
    void const* sync_status {};
    int64_t request_key {};
};
static_assert(sizeof(OperationInfo) == 48 && offsetof(OperationInfo, type) == 4
    && offsetof(OperationInfo, connection_key) == 8 && offsetof(OperationInfo, transfer_key) == 16
    && offsetof(OperationInfo, correlation_vector) == 24 && offsetof(OperationInfo, sync_status) == 32
    && offsetof(OperationInfo, request_key) == 40);

/// CF_OPERATION_PARAMETERS, with the TransferData member of its union.
struct TransferParameters {
    uint32_t param_size = offsetof(TransferParameters, rest_of_union); ///< Only as far as the member in use reaches.
    alignas(8) uint32_t flags {};
    int32_t completion_status {};
    void const* buffer {};
    int64_t offset {};
    int64_t length {};
    std::array<std::byte, 8> rest_of_union {};
};
static_assert(sizeof(TransferParameters) == 48 && TransferParameters {}.param_size == 40
    && offsetof(TransferParameters, flags) == 8 && offsetof(TransferParameters, completion_status) == 12
    && offsetof(TransferParameters, buffer) == 16 && offsetof(TransferParameters, offset) == 24
    && offsetof(TransferParameters, length) == 32);

/// A transfer begins at a multiple of this, and ends at one or at the end of the file.
inline constexpr int64_t transfer_alignment = 4096;

enum class Attributes : uint32_t { Directory = 0x10, Normal = 0x80 };

/// CF_FS_METADATA
struct Metadata {
    std::array<int64_t, 4> times;
    Attributes attributes;
    int64_t file_size;
};
static_assert(sizeof(Metadata) == 48 && offsetof(Metadata, attributes) == 32 && offsetof(Metadata, file_size) == 40);

/// CF_PLACEHOLDER_CREATE_INFO
struct Placeholder {
    Text name;
    Metadata metadata;
    void const* identity;
    uint32_t identity_length;
    uint32_t flags;
    Status result;
    int64_t create_usn;
};
static_assert(sizeof(Placeholder) == 88 && offsetof(Placeholder, metadata) == 8 && offsetof(Placeholder, identity) == 56
    && offsetof(Placeholder, identity_length) == 64 && offsetof(Placeholder, flags) == 68
    && offsetof(Placeholder, result) == 72 && offsetof(Placeholder, create_usn) == 80);

enum class RootInfoClass : uint32_t { Basic = 0 }; ///< Gives the 64-bit file id of the root.

inline constexpr uint32_t no_flags = 0;
inline constexpr uint32_t register_update = 1; ///< Without it, a registration that exists keeps its policies.
inline constexpr uint32_t connect_require_process_info = 2;
inline constexpr uint32_t connect_require_full_file_path = 4;
inline constexpr uint32_t placeholder_mark_in_sync = 2;

/// The functions of cldapi.dll. Until it is given them, it stands for a system that refuses every call.
struct Api {
    static constexpr auto refuse = [](auto...) { return Status::NotSupported; };

    bool is_supported = false;
    Status (*register_sync_root)(Text root, Registration const*, Policies const*, uint32_t flags) = refuse;
    Status (*unregister_sync_root)(Text root) = refuse;
    Status (*connect_sync_root)(
        Text root, CallbackRegistration const*, void const* context, uint32_t flags, ConnectionKey*)
        = refuse;
    Status (*disconnect_sync_root)(ConnectionKey) = refuse;
    Status (*get_sync_root_info_by_path)(Text path, RootInfoClass, void* info, uint32_t size, uint32_t* filled)
        = refuse;
    Status (*create_placeholders)(Text folder, Placeholder*, uint32_t count, uint32_t flags, uint32_t* processed)
        = refuse;
    Status (*execute)(OperationInfo const*, TransferParameters*) = refuse;
};

/// What this system has: all of the functions, or none.
Api load_api();

}
