/*
 * Stores maps as a count followed by key and value pairs, and passes nested objects to the
 * Serialize overload that fits them. The stream operators share two private templates, one for
 * writing and one for reading; whether a map is cleared first is decided in its operator, since
 * the reading template just merges.
 */
#include "foundation/archive_version.h"

#include "foundation/objet.h"
#include "platform/encoding.h"

namespace velto {
namespace {

template <class Map>
CArchive& WriteEntries(CArchive& archive, const Map& map)
{
    archive.WriteCount(map.size());
    for (const auto& [key, value] : map)
        archive << key << value;
    return archive;
}

template <class Map>
CArchive& AddEntries(CArchive& archive, Map& map)
{
    for (size_t left = archive.ReadCount(); left > 0; --left) {
        // The key gets its own statement because it comes first in the archive and C++ leaves the
        // evaluation order of call arguments open.
        auto key = archive.Read<typename Map::key_type>();
        // The end hint makes insertion cheap for keys in ascending order. A repeated key keeps its
        // last value.
        map.insert_or_assign(map.end(), std::move(key), archive.Read<typename Map::mapped_type>());
    }
    return archive;
}

}  // namespace

void CArchiveVersion::SerializeObject(CObject& object)
{
    if (auto* versioned = dynamic_cast<CObjet*>(&object))
        versioned->Serialize(*this);
    else
        object.Serialize(*this);
}

void CArchiveVersion::ReadSerializedCStringAsHTMLCompatibleText(CString& text)
{
    const bool wasWide = ReadText(text);
    // For example, U+00E9 has the UTF-8 bytes C3 A9 and becomes the two characters U+00C3 and
    // U+00A9.
    if (wasWide)
        text = FromWindows1252(ToUtf8(text));
}

CArchive& operator<<(CArchive& archive, const std::map<int32_t, double>& numbers)
{
    return WriteEntries(archive, numbers);
}

CArchive& operator>>(CArchive& archive, std::map<int32_t, double>& numbers)
{
    return AddEntries(archive, numbers);
}

CArchive& operator<<(CArchive& archive, const std::map<CString, CString>& texts)
{
    return WriteEntries(archive, texts);
}

CArchive& operator>>(CArchive& archive, std::map<CString, CString>& texts)
{
    texts.clear();
    return AddEntries(archive, texts);
}

CArchive& operator<<(CArchive& archive, const std::map<CString, std::map<CString, CString>>& maps)
{
    return WriteEntries(archive, maps);
}

CArchive& operator>>(CArchive& archive, std::map<CString, std::map<CString, CString>>& maps)
{
    maps.clear();
    return AddEntries(archive, maps);
}

}  // namespace velto
