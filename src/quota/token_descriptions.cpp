/*
 * Turns quota tokens into text for people to read. Each token becomes a path of "question
 * (answer)" parts, gathered from the line upwards and joined by commas, and the paths are joined
 * by semicolons. WalkUpFromLine supplies each line with its question, and CaptionOf names the
 * answer or stops the walk when the questionnaire no longer has it.
 */
#include <optional>

#include "model/modalite.h"
#include "model/question.h"
#include "questionnaire/questionnaire.h"
#include "quota/quota.h"
#include "quota/tree_walk.h"

namespace velto {
namespace {

void AppendItem(CString& list, std::u16string_view separator, const CString& item)
{
    // Both sides must have text, so an empty item leaves no stray separator: "A", "" and "B" give
    // "A; B".
    if (!list.IsEmpty() && !item.IsEmpty())
        list += separator;
    list += item;
}

/// Nothing for a response option that the question has lost.
std::optional<CString> CaptionOf(const CQuotaResponse& line, const CQuestion& question,
                                 const CQuestionnaire& questionnaire, int32_t languageId)
{
    const int32_t code = line.GetCodeResponse();
    // Codes from 0 up are the question's own options. Only negative codes reach the checks below,
    // and whatever is neither the other code, a range nor a group gets the DK caption.
    if (code >= 0) {
        const CModalite* response = nullptr;
        if (!question.FindModaliteById(code, response))
            return std::nullopt;
        return response->GetLongCaption(languageId);
    }
    if (code == CQuotaConstants::kOtherCode)
        return questionnaire.GetOTHERCaption(questionnaire.GetDefaultLanguageId());
    if (const CQuotaResponseNumeric* range = line.AsRange())
        return questionnaire.GetRANGECaption(range->GetRangeMin(), range->GetRangeMax());
    if (const CQuotaResponseGroup* group = line.AsGroup())
        return group->GetName();
    return questionnaire.GetDKCaption(questionnaire.GetDefaultLanguageId());
}

/// Empty when a part of the path is missing.
CString DescribeLine(const CQuota& quota, int token, const CQuestionnaire& questionnaire, int32_t languageId)
{
    CString description;
    const bool complete = WalkUpFromLine(quota, token, [&](const CQuotaResponse& line, const CQuotaQuestion& owner) {
        const CQuestion* question = nullptr;
        if (!questionnaire.FindQuestionById(owner.GetCodeQuestion(), question))
            return false;
        const std::optional<CString> caption = CaptionOf(line, *question, questionnaire, languageId);
        const CString& shortCaption = question->GetShortCaption(languageId);
        const CString& name = shortCaption.IsEmpty() ? question->GetShortcut() : shortCaption;
        // An empty caption or name only leaves this part out, and the walk goes on. A missing
        // caption ends it through the return value below.
        if (caption && !caption->IsEmpty() && !name.IsEmpty())
            AppendItem(description, u", ", Formatted(u"%s (%s)", name, *caption));
        return caption.has_value();
    });
    // A broken path may already have produced some parts. They are discarded, because half a path
    // would describe a different cell.
    return complete ? description : CString();
}

}  // namespace

CString CQuota::GetDescriptionTokens(const std::vector<int>& tokens, const CQuestionnaire& questionnaire,
                                     int32_t languageId) const
{
    CString text;
    for (const int token : tokens) {
        // The root has no line to walk up from, so DescribeLine would return empty text for it and
        // the token would vanish from the list.
        const bool isRoot = token == CQuotaConstants::kRootToken;
        AppendItem(text, u"; ", isRoot ? u"(Survey Target)" : DescribeLine(*this, token, questionnaire, languageId));
    }
    return text;
}

}  // namespace velto
