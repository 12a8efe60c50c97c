// The codes by which data entry and exports name the responses of a question.

#include <algorithm>
#include <optional>

#include "foundation/static_tools.h"
#include "model/question.h"
#include "platform/numbers.h"

namespace velto {
namespace {

std::optional<int32_t> NumberOf(const CString& code)
{
    int32_t number = 0;
    return CStaticTools::EstLong(code, number) ? std::optional(number) : std::nullopt;
}

/// The responses' own codes, some of them empty, and what the codes that follow them have to avoid.
struct OwnCodes {
    template <class Responses>
    explicit OwnCodes(const Responses& responses)
    {
        for (const auto& response : responses) {
            codes.push_back(response->GetEntryCode());
            if (codes.back().IsEmpty())
                highest = std::max<int64_t>(highest, CountOf(codes));
            else if (const auto number = NumberOf(codes.back()))
                highest = std::max<int64_t>(highest, numbers.emplace_back(*number));
            else
                allNumeric = false;
        }
    }

    CStringArray codes;
    std::vector<int32_t> numbers;
    int64_t highest = 0;  ///< An empty code counts as its position.
    bool allNumeric = true;
};

/// Whether an export has to replace the don't-know code by a free number.
bool IsExportCodeTaken(const OwnCodes& own, const CString& code)
{
    if (code.IsEmpty())
        return true;
    if (!own.allNumeric)
        return false;
    const auto number = NumberOf(code);
    return std::ranges::any_of(own.codes, [&](const CString& other) {
        return number ? !other.IsEmpty() && CStaticTools::ToLong(other) == *number : other == code;
    });
}

void NumberEmptyCodes(CStringArray& codes)
{
    for (int i = 0; i < CountOf(codes); ++i) {
        if (codes[i].IsEmpty())
            codes[i] = IntegerText(i + 1);
    }
}

bool IsEmptyOrCanonical(const CString& code)
{
    const auto number = NumberOf(code);
    return code.IsEmpty() || (number && IntegerText(*number).GetLength() == code.GetLength());
}

/// The ids of all responses and their codes, paired by position. Both are empty without a response list.
struct CodesByPosition {
    explicit CodesByPosition(const CQuestion& question)
    {
        if (question.EstAModalite()) {
            question.GetStandardEntryCodes(codes, {}, {}, true);
            question.DonnerCodeModalites(ids, true);
        }
    }

    CStringArray codes;
    CDWordArray ids;
};

}  // namespace

bool CQuestion::GetStandardEntryCodes(CStringArray& codes, const CString& dontKnowCode, const CString& semiOpenCode,
                                      bool withDeleted) const
{
    if (!EstAModalite())
        return false;

    std::vector<const CModalite*> responses;
    GetAdrModalities(responses, withDeleted);
    OwnCodes own(responses);

    const auto append = [&own](const CString& wanted) {
        const auto number = NumberOf(wanted);
        const bool taken = wanted.IsEmpty() || (number && IndexOf(own.numbers, *number) >= 0);
        own.codes.push_back(taken ? IntegerText(++own.highest) : wanted);
        if (!taken && !number)
            own.allNumeric = false;
    };
    if (EstSemiOuverte())
        append(semiOpenCode);
    if (EstNonReponse())
        append(dontKnowCode);

    NumberEmptyCodes(own.codes);
    codes = std::move(own.codes);
    return own.allNumeric;
}

bool CQuestion::GetExportEntryCodes(CStringArray& codes, int& width, const CString& dontKnowCode,
                                    const CString& semiOpenCode, bool withDeleted) const
{
    if (!EstAModalite())
        return false;

    std::vector<std::unique_ptr<CModalite>> responses;
    DonnerModalites(responses, withDeleted);
    OwnCodes own(responses);
    if (EstSemiOuverte())
        own.codes.push_back(semiOpenCode.IsEmpty() ? IntegerText(++own.highest) : semiOpenCode);
    if (EstNonReponse())
        own.codes.push_back(IsExportCodeTaken(own, dontKnowCode) ? IntegerText(own.highest + 1) : dontKnowCode);

    NumberEmptyCodes(own.codes);
    for (const CString& code : own.codes)
        width = std::max(width, code.GetLength());

    bool allNumeric = true;
    for (CString& code : own.codes) {
        const auto number = NumberOf(code);
        code = number ? Formatted(u"%0*ld", width, *number) : Formatted(u"%*s", width, code);
        allNumeric = allNumeric && number;
    }
    codes = std::move(own.codes);
    return allNumeric;
}

bool CQuestion::AreAllEntryCodesNumeric(const CString& dontKnowCode, const CString& semiOpenCode,
                                        bool withDeleted) const
{
    if (!EstAModalite())
        return false;

    std::vector<const CModalite*> responses;
    GetAdrModalities(responses, withDeleted);
    return std::ranges::all_of(responses, IsEmptyOrCanonical, &CModalite::GetEntryCode) &&
           (!EstSemiOuverte() || IsEmptyOrCanonical(semiOpenCode)) &&
           (!EstNonReponse() || IsEmptyOrCanonical(dontKnowCode));
}

CString CQuestion::GetEntryCodeFromResponseID(int32_t id) const
{
    const CodesByPosition all(*this);
    const int position = IndexOf(all.ids, static_cast<uint32_t>(id));
    return position >= 0 ? At(all.codes, position) : CString();
}

int32_t CQuestion::GetResponseIDFromEntryCode(const CString& code) const
{
    const CodesByPosition all(*this);
    for (size_t i = 0; i < all.ids.size(); ++i) {
        if (At(all.codes, i) == code)
            return static_cast<int32_t>(all.ids[i]);
    }
    return -1;
}

}  // namespace velto
