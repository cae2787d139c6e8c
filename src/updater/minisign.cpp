/*
 * Reads minisign's public keys and signatures and verifies content against them with libsodium.
 * Both files arrive as Base64 of the whole file, and their binary lines are Base64 again, so
 * decoding happens twice. `parse` makes the key; `verify` then checks two signatures, one over the
 * content's hash and one that binds the trusted comment to the first.
 */
#include "updater/minisign.hpp"

#include "base/text.hpp"

#include <sodium.h>

#include <cstring>
#include <span>
#include <type_traits>

namespace velto {

namespace {

using Algorithm = std::array<char, 2>;
using Signature = std::array<uint8_t, crypto_sign_BYTES>;

constexpr Algorithm ed25519 { 'E', 'd' };
constexpr Algorithm ed25519_of_hash { 'E', 'D' };
constexpr std::string_view trusted_prefix = "trusted comment: ";

/// The second line of a key file.
struct KeyLine {
    // The members lie in the order of the file's bytes, 2 + 8 + 32 = 42, and `decode_line` copies
    // straight over them. Reordering them would break the format.
    Algorithm algorithm;
    MinisignKey::Id key_id;
    MinisignKey::Point point;
};

/// The second line of a signature file.
struct SignatureLine {
    Algorithm algorithm;
    MinisignKey::Id key_id;
    Signature signature;
};

struct SignatureFile {
    SignatureLine content;
    std::string trusted_comment;
    Signature comment_signature; ///< Of the content's signature followed by the comment, which ties the two together.
};

std::span<uint8_t const> bytes_of(std::string_view text)
{
    return { reinterpret_cast<uint8_t const*>(text.data()), text.size() };
}

Result<std::string> decode_base64(std::string_view text)
{
    // Decoding yields at most three bytes for four characters, so the text's own length is room
    // enough.
    std::string bytes(text.size(), '\0');
    size_t size = 0;
    // Line breaks are skipped. With no end pointer given, libsodium also refuses text that has
    // anything left over after the Base64.
    if (sodium_base642bin(reinterpret_cast<uint8_t*>(bytes.data()), bytes.size(), text.data(), text.size(), "\r\n",
            &size, nullptr, sodium_base64_VARIANT_ORIGINAL)
        != 0)
        return failure("it is not Base64");
    bytes.resize(size);
    return bytes;
}

template<typename Record>
Result<Record> decode_line(std::string_view line)
{
    static_assert(std::has_unique_object_representations_v<Record>, "A record is its bytes, without padding.");
    auto const bytes = TRY(decode_base64(line));
    // The size must match exactly: a SignatureLine takes 2 + 8 + 64 = 74 bytes, a bare Signature
    // 64.
    if (bytes.size() != sizeof(Record))
        return failure("a line has the wrong length");
    Record record {};
    std::memcpy(&record, bytes.data(), sizeof record);
    return record;
}

Result<SignatureFile> parse_signature(std::string_view encoded)
{
    auto const file = TRY(decode_base64(encoded));
    auto const lines = split_lines(file);
    // The count is tested first, so that the third line exists when its prefix is read. The first
    // line, an untrusted comment, is ignored.
    if (lines.size() != 4 || !lines[2].starts_with(trusted_prefix))
        return failure("it is not a minisign signature file");

    auto const content = TRY(decode_line<SignatureLine>(lines[1]));
    auto const comment_signature = TRY(decode_line<Signature>(lines[3]));
    // Nothing signs the algorithm's name. Were minisign's legacy form taken too, a signature of a build's hash could be
    // passed off as the signature of a build that consists of that hash.
    if (content.algorithm != ed25519_of_hash)
        return failure("it has minisign's legacy form, or an unknown one");
    return SignatureFile { content, std::string(lines[2].substr(trusted_prefix.size())), comment_signature };
}

std::array<uint8_t, 64> blake2b_512(std::span<uint8_t const> content)
{
    std::array<uint8_t, 64> hash {};
    crypto_generichash(hash.data(), hash.size(), content.data(), content.size(), nullptr, 0);
    return hash;
}

bool is_signed(std::span<uint8_t const> message, Signature const& signature, MinisignKey::Point const& key)
{
    // Zero means that the signature is good. The array types fix the lengths, which libsodium does
    // not ask for.
    return crypto_sign_verify_detached(signature.data(), message.data(), message.size(), key.data()) == 0;
}

}

Result<MinisignKey> MinisignKey::parse(std::string_view encoded_key)
{
    // A repeated call returns 1, which is no failure. As keys are made only here, `verify` can
    // rely on the library being ready.
    if (sodium_init() < 0)
        return failure("libsodium could not be initialised");

    auto const file = TRY(decode_base64(encoded_key));
    auto const lines = split_lines(file);
    if (lines.size() != 2)
        return failure("it is not a minisign public-key file");
    auto const key = TRY(decode_line<KeyLine>(lines[1]));
    // Keys carry `Ed` even when they sign hashes; only the signature's line says `ED`.
    if (key.algorithm != ed25519)
        return failure("its algorithm is unknown");
    return MinisignKey(key.key_id, key.point);
}

Result<std::string> MinisignKey::verify(std::string_view content, std::string_view encoded_signature) const
{
    auto const file = TRY(parse_signature(encoded_signature).or_explain("the signature cannot be read: {}"));
    auto const& signature = file.content.signature;
    // The identifier is not signed and proves nothing. It gives a clearer reason than a failed
    // signature would.
    if (file.content.key_id != m_id)
        return failure("the signature was made with another key");
    if (!is_signed(blake2b_512(bytes_of(content)), signature, m_point))
        return failure("the signature does not match the download");

    // The comment goes in without its prefix: for `velto 1.5.0 x` the message is 64 + 13 = 77
    // bytes.
    auto const signed_comment = std::string(signature.begin(), signature.end()) + file.trusted_comment;
    if (!is_signed(bytes_of(signed_comment), file.comment_signature, m_point))
        return failure("the signature does not match its trusted comment");
    return file.trusted_comment;
}

}
