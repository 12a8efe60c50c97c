#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "foundation/archive_version.h"

namespace velto {

using ArchiveAction = std::function<void(CArchiveVersion&)>;

/// The bytes of a text of hexadecimal pairs, in which blanks are skipped and 'quoted' characters stand for themselves:
/// "FFFF 0100 0600 'CEcran'".
std::string Bytes(std::string_view hex);
/// "FF FE FF 01": for comparisons that show where two byte strings differ.
std::string Hex(std::string_view bytes);

/// The bytes that an archive writes for a text, to find it in a stored file.
std::string ArchivedText(std::u16string_view text);
/// The bytes with the one stored text `from` replaced by `to`; fails the test when they do not hold `from` once.
std::string WithArchivedText(std::string bytes, std::u16string_view from, std::u16string_view to);

/// What `store` writes to an archive of that version.
std::string StoredBytes(int32_t version, const ArchiveAction& store);
/// Lets `load` read the bytes, and fails the test when it leaves any unread.
void LoadBytes(std::string_view bytes, int32_t version, const ArchiveAction& load);
/// The cause of the CArchiveException that `load` raises on the bytes; None when it raises none.
CArchiveException::Cause LoadFailure(std::string_view bytes, int32_t version, const ArchiveAction& load);

/// Stores `from` and loads it into `to` through their Serialize, with `parent` as the parent object of both archives.
template <class T>
void RoundTrip(T& from, T& to, int32_t version, CObject* parent = nullptr)
{
    const auto serialize = [parent](T& object) {
        return [parent, &object](CArchiveVersion& archive) {
            archive.SetParentObject(parent);
            object.Serialize(archive);
        };
    };
    LoadBytes(StoredBytes(version, serialize(from)), version, serialize(to));
}

}  // namespace velto
