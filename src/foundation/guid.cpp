/*
 * Converts GUIDs between their value and the bare, braced, Access and SQL texts, and archives them
 * in braces. The readers cut off the wrapping that their form has, let ParseBareGuid judge the
 * rest and store through Take, which writes only on success. The writers put their wrapping round
 * the text from FormatBareGuid.
 */
#include "foundation/guid.h"

#include "platform/archive.h"

namespace velto {

namespace {

// The length of "{guid " and of "{guid'" alike, so both literal readers can use it.
constexpr int kLiteralPrefixLength = 6;

bool Take(const std::optional<GUID>& source, GUID& guid)
{
    if (source)
        guid = *source;
    return source.has_value();
}

}  // namespace

CGuid& CGuid::operator=(const CString& text)
{
    Convert(text, m_guid);
    return *this;
}

CGuid& CGuid::operator=(const char16_t* text)
{
    Convert(text, m_guid);
    return *this;
}

CGuid& CGuid::operator=(char16_t* text)
{
    return *this = CString(text);
}

CString CGuid::ToString() const
{
    return u'{' + FormatBareGuid(m_guid) + u'}';
}

bool CGuid::Create(GUID& guid)
{
    return Take(NewGuid(), guid);
}

bool CGuid::Create(CString& text)
{
    GUID guid;
    return Create(guid) && Convert(guid, text);
}

bool CGuid::Convert(const GUID& guid, CString& text)
{
    text = CGuid(guid).ToString();
    return true;
}

bool CGuid::Convert(const CString& text, GUID& guid)
{
    // Of the 38 characters of the registry form, the 36 between the braces are parsed.
    return Take(ParseBareGuid(text.StartsWith(u"{") ? text.Mid(1, text.GetLength() - 2) : text), guid);
}

bool CGuid::Convert(char16_t* text, GUID& guid)
{
    return Convert(CString(text), guid);
}

bool CGuid::Convert(const char16_t* text, GUID& guid)
{
    return Take(ParseBareGuid(CString(text)), guid);
}

CString CGuid::ToAccessDB() const
{
    return Formatted(u"{guid %s}", ToString());
}

// Of 45 characters, 6 go at the front and the closing brace at the end; the 38 left are the
// registry form, which the assignment accepts.
void CGuid::FromAccessDB(const CString& text)
{
    *this = text.Mid(kLiteralPrefixLength, text.GetLength() - kLiteralPrefixLength - 1);
}

CString CGuid::ToSqlDB() const
{
    return Formatted(u"{guid'%s'}", FormatBareGuid(m_guid));
}

void CGuid::FromSqlDB(const CString& text)
{
    // The quote and the brace go at the end: 44 - 6 - 2 leaves the 36 of the bare form.
    Take(ParseBareGuid(text.Mid(kLiteralPrefixLength, text.GetLength() - kLiteralPrefixLength - 2)), m_guid);
}

int CGuid::ProgID(CString& progId) const
{
    progId.Empty();
    return 0;
}

CArchive& operator<<(CArchive& archive, const GUID& guid)
{
    return archive << CGuid(guid);
}

CArchive& operator<<(CArchive& archive, const CGuid& guid)
{
    return archive << guid.ToString();
}

CArchive& operator>>(CArchive& archive, GUID& guid)
{
    // Starts out null and stays so when the text does not parse, so the target does not keep its
    // earlier value.
    CGuid value;
    archive >> value;
    guid = static_cast<const GUID&>(value);
    return archive;
}

CArchive& operator>>(CArchive& archive, CGuid& guid)
{
    CString text;
    // The text is taken from the archive whether or not it parses, so the next read starts behind
    // it.
    archive >> text;
    guid = text;
    return archive;
}

}  // namespace velto
