#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "platform/collections.h"
#include "platform/string.h"

namespace velto {

class CQuestion;

/// The three ways in which a panel, a link or a database names the responses of a closed question. Deleted responses
/// keep their positions and entry codes. The semi-open and don't-know entry codes name no response.
class CResponseNames {
public:
    explicit CResponseNames(const CQuestion& question);

    /// Each gives the id of the first response that matches. Letter case does not count.
    std::optional<int32_t> FindByCaption(std::u16string_view caption, int32_t languageId) const;
    std::optional<int32_t> FindByPosition(int32_t position) const;
    std::optional<int32_t> FindByEntryCode(std::u16string_view code) const;
    /// For a code that a panel or an export gives, with the blanks around it dropped: the response whose entry code is
    /// that code without the blanks around it, the same letter case first, so that codes that differ in case alone
    /// each find their own response, then any case.
    std::optional<int32_t> FindByExchangedEntryCode(std::u16string_view code) const;
    /// Where all entry codes are numbers, compares by value, so that 7 finds "007".
    std::optional<int32_t> FindByEntryCodeValue(std::u16string_view code) const;

    /// From 1; 0 for an id that names no response.
    int GetPosition(int32_t id) const;
    const CString& GetEntryCode(int position) const { return At(m_entryCodes, position - 1); }

private:
    template <class Matches>
    std::optional<int32_t> FindEntryCode(Matches matches) const;

    const CQuestion& m_question;
    CDWordArray m_ids;
    CStringArray m_entryCodes;
    bool m_codesAreNumbers = false;
};

}  // namespace velto
