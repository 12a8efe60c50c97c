/*
 * Turns archive contents into byte strings and back, so that tests can state stored data as
 * readable text. Storing and loading both run a caller's action on an archive over a memory file,
 * with the version set before the action starts. The archive is closed before the file is looked
 * at, so that its work on the file is finished.
 */
#include "support/archives.h"

#include <gtest/gtest.h>

#include "platform/encoding.h"
#include "platform/file.h"

namespace velto {
namespace {

/// Gives the number of bytes left unread.
uint64_t Load(std::string_view bytes, int32_t version, const ArchiveAction& load)
{
    CMemFile file{std::string(bytes)};
    CArchiveVersion archive(&file, CArchive::Mode::Load);
    archive.SetVersion(version);
    load(archive);
    archive.Close();
    return file.GetLength() - file.GetPosition();
}

}  // namespace

// Reads pairs of hex digits, skips spaces between them and copies quoted text as it stands: 0A
// 'Hi' gives the bytes 0A 48 69. A quote cannot itself be quoted. Each pair moves i twice, once in
// substr and once in the loop.
std::string Bytes(std::string_view hex)
{
    std::string bytes;
    bool quoted = false;
    for (size_t i = 0; i < hex.size(); ++i) {
        if (hex[i] == '\'')
            quoted = !quoted;
        else if (quoted)
            bytes += hex[i];
        else if (hex[i] != ' ')
            bytes += static_cast<char>(std::stoi(std::string(hex.substr(i++, 2)), nullptr, 16));
    }
    return bytes;
}

// The hh in the format cuts a negative char back to one byte, so that FF does not print as
// FFFFFFFF.
std::string Hex(std::string_view bytes)
{
    CString hex;
    for (const char byte : bytes)
        hex.AppendFormat(u"%02hhX ", byte);
    return ToUtf8(hex.TrimRight());
}

std::string StoredBytes(int32_t version, const ArchiveAction& store)
{
    CMemFile file;
    CArchiveVersion archive(&file, CArchive::Mode::Store);
    archive.SetVersion(version);
    store(archive);
    archive.Close();
    return file.Detach();
}

std::string ArchivedText(std::u16string_view text)
{
    return StoredBytes(0, [&](CArchiveVersion& archive) { archive << text; });
}

// Replaces the whole stored form, not just the letters, so the new text may differ in length. If
// the text is missing, at + 1 wraps to 0, the second search finds nothing either, and the bytes
// return unchanged.
std::string WithArchivedText(std::string bytes, std::u16string_view from, std::u16string_view to)
{
    const std::string stored = ArchivedText(from);
    const size_t at = bytes.find(stored);
    EXPECT_NE(at, std::string::npos) << "the text is not stored";
    EXPECT_EQ(bytes.find(stored, at + 1), std::string::npos) << "the text is stored twice";
    return at == std::string::npos ? bytes : bytes.replace(at, stored.size(), ArchivedText(to));
}

void LoadBytes(std::string_view bytes, int32_t version, const ArchiveAction& load)
{
    EXPECT_EQ(Load(bytes, version, load), 0u) << "bytes were left unread";
}

// Gives None when loading succeeds, even if bytes are left over. Exceptions of other types pass
// through to the test.
CArchiveException::Cause LoadFailure(std::string_view bytes, int32_t version, const ArchiveAction& load)
{
    try {
        Load(bytes, version, load);
    } catch (const CArchiveException& error) {
        return error.GetCause();
    }
    return CArchiveException::Cause::None;
}

}  // namespace velto
