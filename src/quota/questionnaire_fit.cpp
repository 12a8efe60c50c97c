/*
 * Compares a quota tree with a questionnaire in two ways: VerifyInternal repairs the tree, sets
 * flags and writes logs, while IsQuestionnaireCompatible only lists findings. Both go through the
 * distinct question ids and look each one up in the questionnaire and in the tree. Both then pair
 * lines with response options through a ResponseMatch built from the first place of the question.
 * QuotaRepair holds references to the caller's flags and logs, so what one question sets is still
 * there for the next.
 */
#include <algorithm>

#include "foundation/static_tools.h"
#include "model/modalite.h"
#include "model/question.h"
#include "questionnaire/check_result.h"
#include "questionnaire/questionnaire.h"
#include "quota/quota.h"

namespace velto {
namespace {

using Finding = CompatibilityCheckResultType;
using Type = CQuotaQuestion::Type;

/// The lines of a quota question set against the response options of its question, deleted ones included.
struct ResponseMatch {
    ResponseMatch(const CQuotaQuestion& question, const CQuestion& surveyQuestion)
    {
        question.GetResponses(lines, false, true);
        CDWordArray ids;
        surveyQuestion.DonnerCodeModalites(ids, true);
        for (const CQuotaResponse* line : lines) {
            // Codes are signed and ids unsigned, hence the cast. The search runs from the back,
            // and base() of a reverse iterator points one element past it, so the erase below
            // steps on by one first.
            const auto id = std::find(ids.rbegin(), ids.rend(), static_cast<uint32_t>(line->GetCodeResponse()));
            if (id == ids.rend())
                unknownLines.push_back(line);
            else
                ids.erase(std::next(id).base());
        }
        // Recorded before the lookup, because an id that FindModaliteById cannot resolve is
        // missing from newResponses but still counts as left over.
        hasIdsLeft = !ids.empty();
        for (const uint32_t id : ids) {
            const CModalite* response = nullptr;
            if (surveyQuestion.FindModaliteById(static_cast<int32_t>(id), response))
                newResponses.push_back(response);
        }
    }

    CQuota::Lines lines;
    CQuota::Lines unknownLines;
    std::vector<const CModalite*> newResponses;
    bool hasIdsLeft = false;
};

/// Brings a quota into line with its questionnaire, one question id at a time.
struct QuotaRepair {
    // When the questionnaire or the tree cannot supply the question, the id is logged and flagged
    // and the tree stays as it is. Past those tests `places` has at least one node, which both
    // repair methods need for front().
    void Repair(int32_t id)
    {
        const CQuestion* surveyQuestion = nullptr;
        std::vector<CQuotaQuestion*> places;
        if (!questionnaire.FindQuestionById(id, surveyQuestion)) {
            questionLog.AppendFormat(u"contains unknown question %ld\n", id);
            differs = error = true;
        } else if (!quota.FindAllQuestionsByCode(id, places)) {
            questionLog.AppendFormat(u"contains corrupt quota tree question %ld\n", id);
            differs = error = true;
        } else {
            RepairSettings(places, *surveyQuestion);
            if (surveyQuestion->GetTypeQuestion() != QuestionType::Numeric)
                RepairLines(places, *surveyQuestion);
        }
    }

    void RepairSettings(const std::vector<CQuotaQuestion*>& places, const CQuestion& surveyQuestion)
    {
        // The first place stands for all of them. Its type is saved because the loop may change
        // that node before the others are compared with it.
        const Type oldType = places.front()->GetQuestionType();
        const Type newType = CQuota::GetQuotaQuestionTypeFromSurveyQuestion(&surveyQuestion);
        // Only a switch between closed types is adopted, such as ClosedSingle to ClosedMultiple. A
        // closed question that became numeric keeps its old type. The mismatch is flagged as an
        // error either way.
        const bool adoptsType = oldType != newType && places.front()->IsClosed() &&
                                (newType == Type::ClosedSingle || newType == Type::ClosedMultiple);
        if (oldType != newType)
            differs = error = true;
        if (!places.front()->HasImportSettingsOf(surveyQuestion))
            differs = true;
        for (CQuotaQuestion* question : places) {
            if (question->GetQuestionType() != oldType) {
                questionLog.AppendFormat(u"contains question %ld which has multiple question types\n",
                                         question->GetCodeQuestion());
            } else if (adoptsType) {
                question->SetQuestionType(newType);
                changed = true;
            }
            // `|=` does not short-circuit, so the settings are copied for every place even when
            // `changed` is already true.
            changed |= question->CopySettingsOf(surveyQuestion);
        }
    }

    void RepairLines(const std::vector<CQuotaQuestion*>& places, const CQuestion& surveyQuestion)
    {
        const ResponseMatch match(*places.front(), surveyQuestion);
        for (const CQuotaResponse* line : match.lines)
            RepairCaption(const_cast<CQuotaResponse&>(*line), surveyQuestion);
        if (!match.unknownLines.empty())
            LogUnknownLines(match.unknownLines, surveyQuestion.GetCodeQuestion());
        if (match.hasIdsLeft)
            changed = differs = error = true;

        // Additions come after the captions and the log, which use line pointers that last only
        // until the next edit. Each place gets its own line for a new response, and with both
        // targets at 0 it asks for no interviews yet.
        for (const CModalite* response : match.newResponses) {
            CQuotaResponse line;
            line.SetCodeResponse(response->GetCode());
            line.SetMinimumTargetCount(0);
            line.SetMaximumTargetCount(0);
            line.SetAllowOverQuota(quota.GetDefaultAllowOverQuota());
            for (const CQuotaQuestion* question : places)
                quota.AddResponse(question->GetToken(), line, false);
        }
    }

    void RepairCaption(CQuotaResponse& line, const CQuestion& surveyQuestion)
    {
        const CModalite* response = nullptr;
        if (!surveyQuestion.FindModaliteById(line.GetCodeResponse(), response))
            return;
        const CString& caption = response->GetLongCaption(questionnaire.GetDefaultLanguageId());
        if (line.GetResponseShortCaption() != caption) {
            line.SetResponseShortCaption(caption);
            changed = true;
        }
    }

    void LogUnknownLines(const CQuota::Lines& lines, int32_t questionId)
    {
        std::set<int32_t> codes;
        for (const CQuotaResponse* line : lines)
            codes.insert(line->GetCodeResponse());
        CString list;
        CStaticTools::WriteTokensLong(list, u',', codes);
        responseLog.AppendFormat(u"contains unknown responses %s for question %ld", list, questionId);
        differs = error = true;
    }

    CQuota& quota;
    const CQuestionnaire& questionnaire;
    bool& changed;
    bool& differs;
    bool& error;
    CString& questionLog;
    CString& responseLog;
};

void AddFindings(const CQuotaQuestion& question, const CQuestion& surveyQuestion, int32_t languageId,
                 CQuestionnaireCompatibilityCheckResultList& results)
{
    const int32_t id = question.GetCodeQuestion();
    const CString& shortcut = surveyQuestion.GetShortcut();
    if (question.GetQuestionType() != CQuota::GetQuotaQuestionTypeFromSurveyQuestion(&surveyQuestion))
        results.Add(Finding::QuotaQuestionTypeChanged, id, shortcut);
    // Most formats leave the import settings out, and a question that lacks them must not be
    // reported as changed. Both types have to be known before the comparison counts.
    const bool knowsImport = question.GetQuestionImportType() != CQuotaQuestion::kNoImportType &&
                             question.GetQuestionClosedImportType() != CQuotaQuestion::kNoImportType;
    if (knowsImport && !question.HasImportSettingsOf(surveyQuestion))
        results.Add(Finding::QuotaQuestionImportChanged, id, shortcut);

    const ResponseMatch match(question, surveyQuestion);
    for (const CQuotaResponse* line : match.unknownLines) {
        // Groups and ranges have no code of their own, so only a positive code is reported.
        if (line->GetCodeResponse() > 0)
            results.Add(Finding::QuotaResponseMissing, line->GetCodeResponse(), line->GetResponseShortCaption(), id,
                        shortcut);
    }
    for (const CModalite* response : match.newResponses)
        results.Add(Finding::QuotaResponseNew, response->GetCode(), response->GetLongCaption(languageId), id, shortcut);
}

}  // namespace

bool CQuota::VerifyInternal(const CQuestionnaire& questionnaire, bool& changed, bool& differs, bool& error,
                            CString& questionLog, CString& responseLog)
{
    QuotaRepair repair{*this, questionnaire, changed, differs, error, questionLog, responseLog};
    // A copy, since adding a line drops the cached list.
    const std::vector<int32_t> ids = QuestionIds();
    for (const int32_t id : ids)
        repair.Repair(id);
    // The flags belong to the caller and are not cleared here, so one that was already set on
    // entry also gives false.
    return !changed && !differs && !error;
}

bool CQuota::IsQuestionnaireCompatible(const CQuestionnaire& questionnaire,
                                       CQuestionnaireCompatibilityCheckResultList& results) const
{
    const int countBefore = results.GetCount();
    std::vector<CQuotaQuestion*> places;
    for (const int32_t id : QuestionIds()) {
        // Looked up before the questionnaire, because a missing question is reported with the
        // shortcut of its first node when it has one.
        const bool isInTree = FindAllQuestionsByCode(id, places);
        const CQuestion* surveyQuestion = nullptr;
        if (!questionnaire.FindQuestionById(id, surveyQuestion))
            results.Add(Finding::QuotaQuestionMissing, id, isInTree ? places.front()->m_shortcut : CString());
        else if (!isInTree)
            results.Add(Finding::QuotaQuestionUnavailable, id, surveyQuestion->GetShortcut());
        else
            AddFindings(*places.front(), *surveyQuestion, questionnaire.GetDefaultLanguageId(), results);
    }
    return results.GetCount() == countBefore;
}

}  // namespace velto
