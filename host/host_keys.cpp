/*
 * Makes, stores and reloads the host's keys, and turns interview numbers into texts that cannot be
 * made without the secret. LoadOrCreate takes one of two paths: without a file it draws keys,
 * writes them and returns them; with one it narrows the permissions and parses it. InterviewTicket
 * then works from a secret alone: For appends a code to the number, and Read computes that code
 * again and compares. Codes are kept in a map under a lock, shared by both directions.
 */
#include "host_keys.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <charconv>
#include <fstream>
#include <sstream>
#include <vector>

#include "foundation/coder_keys.h"
#include "platform/crypto.h"
#include "platform/encoding.h"

namespace velto::host {
namespace {

constexpr std::string_view kAlphabet = "abcdefghijklmnopqrstuvwxyz0123456789";
constexpr size_t kSecretLength = 64;
/// Of the HMAC, in bytes: 128 bits are far beyond guessing.
constexpr size_t kCodeBytes = 16;
/// Codes kept at most; beyond, they are all forgotten and computed again as they are asked for.
constexpr size_t kMostCodesKept = 1 << 16;

// Draws 64 bytes a round and goes on until enough have been accepted; what is left of the last
// round is dropped. Gives nothing at all, rather than a shorter text, when the random source
// fails.
std::optional<std::string> RandomText(size_t length)
{
    std::string text;
    while (text.size() < length) {
        std::array<uint8_t, 64> bytes{};
        if (!FillRandom(bytes))
            return std::nullopt;
        // Bytes beyond the last whole multiple of the alphabet would favour its first letters.
        for (const uint8_t byte : bytes) {
            // The alphabet has 36 characters and 256 / 36 is 7, so bytes below 252 are taken and
            // 252 to 255 are skipped. Taken as well, those four would make "a" to "d" likelier
            // than the rest.
            if (byte < 256 / kAlphabet.size() * kAlphabet.size() && text.size() < length)
                text += kAlphabet[byte % kAlphabet.size()];
        }
    }
    return text;
}

std::optional<HostKeys> Make()
{
    HostKeys keys;
    auto secret = RandomText(kSecretLength);
    auto interviewKey = RandomText(kInterviewKeyBaseLength);
    auto qorKey = RandomText(kQorKeyLength);
    if (!secret || !interviewKey || !qorKey)
        return std::nullopt;
    keys.secret = std::move(*secret);
    keys.interviewKeyBase = std::move(*interviewKey);
    keys.qorKey = std::move(*qorKey);
    return keys;
}

// Needs no escaping, because RandomText's alphabet has neither "=" nor a line break. Parse must
// know the same three names.
std::string Text(const HostKeys& keys)
{
    return "secret=" + keys.secret + "\ninterview-key=" + keys.interviewKeyBase + "\nqor-key=" + keys.qorKey + "\n";
}

// Lines without "=" and unknown names are passed over, and the last of two equal names wins. A
// value is all that follows the first "=", so a space or carriage return at its end counts towards
// its length.
std::optional<HostKeys> Parse(const std::string& text)
{
    HostKeys keys;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        const size_t equals = line.find('=');
        if (equals == std::string::npos)
            continue;
        const std::string name = line.substr(0, equals);
        std::string value = line.substr(equals + 1);
        if (name == "secret")
            keys.secret = std::move(value);
        else if (name == "interview-key")
            keys.interviewKeyBase = std::move(value);
        else if (name == "qor-key")
            keys.qorKey = std::move(value);
    }
    // The secret may be shorter than the 64 characters that Make draws, down to 32, but the two
    // coder keys must have their exact length. A name that was not found leaves an empty value,
    // which fails here too.
    if (keys.secret.size() < 32 || keys.interviewKeyBase.size() != kInterviewKeyBaseLength ||
        keys.qorKey.size() != kQorKeyLength)
        return std::nullopt;
    return keys;
}

/// Creates the file for the owner alone, whatever the umask; it must not exist yet.
bool WriteNew(const std::filesystem::path& path, const std::string& text)
{
    const int descriptor = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, S_IRUSR | S_IWUSR);
    if (descriptor < 0)
        return false;
    // A short write counts as a failure, and the text is flushed before success is reported, so
    // keys are not used before they are on the disk.
    const bool written =
        ::write(descriptor, text.data(), text.size()) == static_cast<ssize_t>(text.size()) && ::fsync(descriptor) == 0;
    // The close stands first so that the descriptor is released even when the write failed.
    return ::close(descriptor) == 0 && written;
}

}  // namespace

std::optional<HostKeys> HostKeys::LoadOrCreate(const std::filesystem::path& dataFolder, std::string& error)
{
    const std::filesystem::path path = dataFolder / kFileName;
    if (!std::filesystem::exists(path)) {
        std::optional<HostKeys> keys = Make();
        if (!keys) {
            error = "no random bytes for the keys";
            return std::nullopt;
        }
        if (!WriteNew(path, Text(*keys))) {
            error = "cannot write " + path.string();
            return std::nullopt;
        }
        return keys;
    }

    // A copy that others can read is closed again; the keys in it are still the ones in use.
    std::error_code ignored;
    std::filesystem::permissions(path, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write,
                                 ignored);
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    // A file that exists but cannot be parsed is an error and is not replaced, since a new secret
    // would change the code of each interview.
    std::optional<HostKeys> keys = file ? Parse(text.str()) : std::nullopt;
    if (!keys)
        error = "cannot read the keys in " + path.string();
    return keys;
}

// For 42 this is "42-" and 22 characters of code.
CString InterviewTicket::For(int32_t number) const
{
    return FromUtf8(std::to_string(number) + "-" + CodeOf(number));
}

std::optional<int32_t> InterviewTicket::Read(const CString& text) const
{
    const std::string bytes = ToUtf8(text);
    // The first dash, not the last: the code's own alphabet contains "-", while a positive number
    // has none.
    const size_t dash = bytes.find('-');
    if (dash == std::string::npos || dash == 0)
        return std::nullopt;
    int32_t number = 0;
    const auto [end, status] = std::from_chars(bytes.data(), bytes.data() + dash, number);
    // The digits must fill the whole text before the dash, so "12x-" fails on the end pointer, and
    // a number too large for 32 bits fails on the status.
    if (status != std::errc() || end != bytes.data() + dash || number <= 0)
        return std::nullopt;
    const std::string expected = CodeOf(number);
    if (!SecretsEqual(AsBytes(expected), AsBytes(std::string_view(bytes).substr(dash + 1))))
        return std::nullopt;
    return number;
}

// The lock is released while the HMAC is computed, so other threads are not held up by it. Two
// threads may then compute the same code; the results are equal, and emplace keeps the first.
std::string InterviewTicket::CodeOf(int32_t number) const
{
    {
        const std::lock_guard lock(m_codesLock);
        if (const auto found = m_codes.find(number); found != m_codes.end())
            return found->second;
    }
    std::string code = ComputedCodeOf(number);
    const std::lock_guard lock(m_codesLock);
    if (m_codes.size() >= kMostCodesKept)
        m_codes.clear();
    m_codes.emplace(number, code);
    return code;
}

std::string InterviewTicket::ComputedCodeOf(int32_t number) const
{
    // This text, the digest and the length kept all shape the code: changing one of them makes the
    // addresses already given out unreadable.
    const std::string message = "Intvw " + std::to_string(number);
    const Sha256Digest digest = HmacSha256(AsBytes(m_secret), AsBytes(message));
    // Base64 of the URL-safe alphabet, which no form or address needs to escape.
    std::string code = Base64Encode(ByteView(digest.data(), kCodeBytes));
    // 16 bytes make 24 characters of Base64, of which two are padding, hence a code of 22.
    std::erase(code, '=');
    for (char& character : code) {
        if (character == '+')
            character = '-';
        else if (character == '/')
            character = '_';
    }
    return code;
}

}  // namespace velto::host
