#pragma once

#include <map>
#include <string_view>

#include "platform/collections.h"
#include "platform/string.h"

namespace velto {

/// The parameters of one HTTP request, sorted by name. Names are compared with case. A name that is repeated is stored
/// as name_1, name_2 and so on. Every value is outside text.
class CIsapiParameter {
public:
    using Map = std::map<CString, CString>;

    CIsapiParameter() = default;
    /// `stripAngleBrackets` removes "<" and ">", and their character references, from whatever Parse decodes.
    explicit CIsapiParameter(bool stripAngleBrackets) : m_stripAngleBrackets(stripAngleBrackets) {}
    CIsapiParameter(const CIsapiParameter&) = default;
    CIsapiParameter& operator=(const CIsapiParameter&) = default;
    virtual ~CIsapiParameter() = default;

    /// Adds the parameters of a query or of a URL-encoded form, given as one byte to a character. Malformed pieces are
    /// passed over. True when anything was stored.
    bool Parse(std::u16string_view text);
    /// These two decode nothing. The first stores an empty value over any other; the second finds a free name.
    void ParseIndividualComponent(const CString& name) { m_values[name].Empty(); }
    void ParseIndividualComponents(const CString& name, const CString& value);

    /// Empty for a name that is absent.
    const CString& Get(const CString& name) const;
    /// Leaves `value` alone for a name that is absent.
    bool Lookup(const CString& name, CString& value) const;
    bool Contains(const CString& name) const { return m_values.contains(name); }
    int GetCount() const { return static_cast<int>(m_values.size()); }
    const Map& GetMap() const { return m_values; }
    Map& GetMap() { return m_values; }

protected:
    /// Undoes the URL encoding and the UTF-8. A text that holds no byte leaves `decoded` as it is.
    void ConvertIsapiString(CString& decoded, std::u16string_view encoded) const;
    /// "Read separated text". Keeps empty pieces, except after the last separator.
    static void LireChaineSeparateurString(std::u16string_view text, char16_t separator, CStringArray& pieces);

private:
    /// `lastSuffixes` holds, for each repeated name, a number up to which its numbered names are known to be taken.
    void StoreUnderFreeName(CString name, CString value, std::map<CString, int>& lastSuffixes);

    Map m_values;
    bool m_stripAngleBrackets = true;
};

}  // namespace velto
