#include "interview/response_names.h"

#include <algorithm>

#include "foundation/static_tools.h"
#include "model/question.h"

namespace velto {

CResponseNames::CResponseNames(const CQuestion& question) : m_question(question)
{
    question.DonnerCodeModalites(m_ids, true);
    m_codesAreNumbers = question.GetStandardEntryCodes(m_entryCodes, {}, {}, true);
}

std::optional<int32_t> CResponseNames::FindByCaption(std::u16string_view caption, int32_t languageId) const
{
    std::vector<const CModalite*> responses;
    m_question.GetAdrModalities(responses, false);
    for (const CModalite* response : responses) {
        if (EqualsNoCase(response->GetLocalisedLongCaption(languageId), caption))
            return response->GetCode();
    }
    return std::nullopt;
}

std::optional<int32_t> CResponseNames::FindByPosition(int32_t position) const
{
    if (position < 1 || position > CountOf(m_ids))
        return std::nullopt;
    return static_cast<int32_t>(m_ids[position - 1]);
}

template <class Matches>
std::optional<int32_t> CResponseNames::FindEntryCode(Matches matches) const
{
    const auto found = std::ranges::find_if(m_entryCodes, matches);
    if (found == m_entryCodes.end())
        return std::nullopt;
    return FindByPosition(static_cast<int32_t>(found - m_entryCodes.begin()) + 1);
}

std::optional<int32_t> CResponseNames::FindByEntryCode(std::u16string_view code) const
{
    return FindEntryCode([code](const CString& each) { return EqualsNoCase(each, code); });
}

std::optional<int32_t> CResponseNames::FindByExchangedEntryCode(std::u16string_view code) const
{
    if (const auto id = FindEntryCode([code](const CString& each) { return TrimmedView(each) == code; }))
        return id;
    return FindEntryCode([code](const CString& each) { return EqualsNoCase(TrimmedView(each), code); });
}

std::optional<int32_t> CResponseNames::FindByEntryCodeValue(std::u16string_view code) const
{
    int32_t number = 0;
    if (!m_codesAreNumbers || !CStaticTools::EstLong(code, number))
        return FindByEntryCode(code);
    return FindEntryCode([number](const CString& each) { return CStaticTools::ToLong(each) == number; });
}

int CResponseNames::GetPosition(int32_t id) const
{
    return IndexOf(m_ids, static_cast<uint32_t>(id)) + 1;
}

}  // namespace velto
