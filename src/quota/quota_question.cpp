/*
 * Brings a quota question in line with its questionnaire question and asks its lines about their
 * minimums. FillMissingInfo updates the question first, then passes the same source to each line
 * directly below.
 */
#include "quota/quota_question.h"

#include <algorithm>

#include "model/question.h"
#include "quota/quota_response.h"

namespace velto {

bool CQuotaQuestion::HasImportSettingsOf(const CQuestion& question) const
{
    return m_import == question.GetChaineImportation() &&
           m_importType == static_cast<int16_t>(question.GetTypeImportation()) &&
           m_closedImportType == static_cast<int16_t>(question.GetClosedImportationType());
}

bool CQuotaQuestion::CopySettingsOf(const CQuestion& question)
{
    // Comparing first lets the result tell a caller whether anything really changed.
    if (m_shortcut == question.GetShortcut() && HasImportSettingsOf(question))
        return false;
    m_shortcut = question.GetShortcut();
    m_import = question.GetChaineImportation();
    m_importType = static_cast<int16_t>(question.GetTypeImportation());
    m_closedImportType = static_cast<int16_t>(question.GetClosedImportationType());
    return true;
}

void CQuotaQuestion::FillMissingInfo(const CQuestion& question)
{
    CopySettingsOf(question);
    for (const auto& line : GetResponseList())
        line->FillMissingInfo(question);
}

bool CQuotaQuestion::IsTargetMinimumReached() const
{
    // A question without lines counts as reached, since all_of is true for an empty range.
    return std::ranges::all_of(GetResponseList(), &CQuotaResponse::IsTargetMinimumReached);
}

}  // namespace velto
