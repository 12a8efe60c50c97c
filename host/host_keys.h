#pragma once

#include <cstdint>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>

#include "platform/string.h"

namespace velto::host {

/// The host's secret and the library's two coder keys. They are made on the first start and kept in the data folder,
/// readable by the owner only, so that the addresses of interviews stay valid across restarts. None is ever logged.
struct HostKeys {
    std::string secret;
    std::string interviewKeyBase;
    std::string qorKey;

    static constexpr const char* kFileName = "host-keys";

    /// Reads the keys of the folder, or makes and stores them. Nothing, with the reason, when neither works.
    static std::optional<HostKeys> LoadOrCreate(const std::filesystem::path& dataFolder, std::string& error);
};

/// The "Intvw" text of an interview: its number, "-", and a code of it under the secret. It is the only proof of a
/// request's right to an interview, so it must not be guessable from the number. Any thread.
class InterviewTicket {
public:
    explicit InterviewTicket(std::string secret) : m_secret(std::move(secret)) {}

    CString For(int32_t number) const;
    /// The number, when the text is one that For gave.
    std::optional<int32_t> Read(const CString& text) const;

private:
    std::string CodeOf(int32_t number) const;
    std::string ComputedCodeOf(int32_t number) const;

    std::string m_secret;
    /// The codes of the interviews lately in use: a page asks for its interview's code several times, and each HMAC
    /// costs more than the rest of the host's own work on the request.
    mutable std::mutex m_codesLock;
    mutable std::unordered_map<int32_t, std::string> m_codes;
};

}  // namespace velto::host
