// Bringing the quota tree of one questionnaire over to the questions and responses of another.

#include <memory>
#include <unordered_map>
#include <vector>

#include "merge/merge_questionnaire.h"
#include "model/question.h"
#include "questionnaire/questionnaire.h"
#include "quota/quota.h"
#include "quota/quota_constants.h"
#include "quota/quota_question.h"
#include "quota/quota_response.h"

namespace velto {
namespace {

using ResponseCodes = std::unordered_map<int32_t, int32_t>;

/// Pairs the responses of a source question with those of its target question by entry code. Only the positions of
/// real responses take part: the generated codes of the semi-open and don't-know entries have no response id.
ResponseCodes MatchByEntryCode(const CQuestion& source, const CQuestion& target)
{
    CStringArray sourceCodes;
    CStringArray targetCodes;
    source.GetStandardEntryCodes(sourceCodes, CString(), CString(), true);
    target.GetStandardEntryCodes(targetCodes, CString(), CString(), true);
    std::vector<int32_t> sourceIds;
    std::vector<int32_t> targetIds;
    source.GetAllModalityCodes(sourceIds, true);
    target.GetAllModalityCodes(targetIds, true);

    std::unordered_map<CString, int32_t> targetByCode;
    // When two target responses share an entry code, emplace keeps the first one, so the later
    // response is not reachable through this table.
    for (size_t position = 0; position < targetIds.size() && position < targetCodes.size(); ++position)
        targetByCode.emplace(targetCodes[position], targetIds[position]);
    ResponseCodes codes;
    // A source response whose code has no counterpart is left out rather than reported;
    // TranslateLines fails later, and only if a quota line names it. With source id 3 coded "A"
    // and target id 8 coded "A", the result holds 3 → 8.
    for (size_t position = 0; position < sourceIds.size() && position < sourceCodes.size(); ++position) {
        if (const auto found = targetByCode.find(sourceCodes[position]); found != targetByCode.end())
            codes.emplace(sourceIds[position], found->second);
    }
    return codes;
}

/// Lines for no answer, for "other", for a range and for a group name no response of their own.
bool NamesAResponse(const CQuotaResponse& line)
{
    const int32_t code = line.GetCodeResponse();
    return code != CQuotaConstants::kNoAnswerCode && code != CQuotaConstants::kOtherCode && line.HasUniqueCode();
}

/// The lines of a question, and the members of its groups.
bool TranslateLines(CQuotaResponseSet& lines, const ResponseCodes& codes)
{
    for (const auto& line : lines.GetResponseList()) {
        if (NamesAResponse(*line)) {
            const auto found = codes.find(line->GetCodeResponse());
            // One line without a counterpart fails the whole translation, leaving the lines before
            // it already rewritten, so callers have to work on a quota they can discard.
            if (found == codes.end())
                return false;
            // Each line is looked up once by its source id and then overwritten, so crossed ids
            // work: with 1 → 2 and 2 → 1, the two lines simply swap codes.
            line->SetCodeResponse(found->second);
        }
        // This runs for lines that name no response too, since a group is skipped above while its
        // members still need translating.
        if (!TranslateLines(*line, codes))
            return false;
    }
    return true;
}

}  // namespace

// Completes a mapping whose index is a source position and whose value is a target position, -1
// meaning unmatched. Only questions used by the source quota are looked up, and entries found
// before a failure stay in the mapping.
int CMergeQuestionnaire::FindUnmatchedQuotaQuestions(const CQuestionnaire& target, const CQuestionnaire& source,
                                                     QuestionMapping& mapping)
{
    const CQuota* quota = source.GetQuota();
    if (!quota)
        return QuotaMergeResult::NoSourceQuota;
    // The mapping may be shorter than the source. With 3 entries for 5 questions, two entries of
    // -1 are added, which keeps the indexing by source position below within range.
    if (mapping.size() < static_cast<size_t>(source.GetNbreQuestion()))
        mapping.resize(static_cast<size_t>(source.GetNbreQuestion()), -1);
    std::vector<int32_t> ids;
    quota->GetAllQuestions(ids);
    for (const int32_t id : ids) {
        int sourceIndex = 0;
        if (!source.FindQuestionById(id, sourceIndex))
            return QuotaMergeResult::QuestionNotInSource;
        int& mapped = mapping[static_cast<size_t>(sourceIndex)];
        // A pairing that the caller already made takes precedence over a match by shortcut.
        if (mapped != -1)
            continue;
        int targetIndex = 0;
        if (!target.FindQuestionByShortcut(source.GetQuestion(sourceIndex).GetShortcut(), targetIndex, true))
            return QuotaMergeResult::QuestionNotInTarget;
        mapped = targetIndex;
    }
    return QuotaMergeResult::Done;
}

// Rewrites the quota tree in place from source to target references, descending from each question
// through its lines to the questions beneath them. A false result leaves the tree partly
// translated.
bool CMergeQuestionnaire::MergeSubQuota(CQuotaQuestionSet* questions, const CQuestionnaire& target,
                                        const CQuestionnaire& source, const QuestionMapping& mapping)
{
    for (int index = 0; index < questions->GetQuestionCount(); ++index) {
        CQuotaQuestion& question = *questions->GetQuestion(index);
        int sourceIndex = 0;
        if (!source.FindQuestionById(question.GetCodeQuestion(), sourceIndex))
            continue;
        const size_t position = static_cast<size_t>(sourceIndex);
        // The mapping is checked at both ends: the source position must have an entry, and that
        // entry must be an existing target position. An unmatched -1 fails here.
        if (position >= mapping.size() || mapping[position] < 0 || mapping[position] >= target.GetNbreQuestion())
            return false;
        const CQuestion& sourceQuestion = source.GetQuestion(sourceIndex);
        const CQuestion& targetQuestion = target.GetQuestion(mapping[position]);
        // The source position must be resolved before this point, because afterwards the code
        // refers to the target questionnaire and would no longer find the source question.
        question.SetCodeQuestion(targetQuestion.GetCodeQuestion());
        question.SetQuestionShortcut(targetQuestion.GetShortcut());
        // The response table is built afresh for each question, as it pairs the responses of just
        // these two questions.
        if (!TranslateLines(question, MatchByEntryCode(sourceQuestion, targetQuestion)))
            return false;
        for (const auto& line : question.GetResponseList()) {
            if (!MergeSubQuota(line.get(), target, source, mapping))
                return false;
        }
    }
    return true;
}

// Works on copies of both the mapping and the quota, so neither the caller's mapping nor the
// source changes. AppendQuota and UpdateQuota share it and touch the target only once it has
// returned Done.
int CMergeQuestionnaire::TranslatedQuota(const CQuestionnaire& target, const CQuestionnaire& source,
                                         const QuestionMapping& mapping, std::unique_ptr<CQuota>& copy)
{
    QuestionMapping completed = mapping;
    if (const int result = FindUnmatchedQuotaQuestions(target, source, completed); result != QuotaMergeResult::Done)
        return result;
    // GetQuota is not null here, since FindUnmatchedQuotaQuestions would have returned
    // NoSourceQuota.
    copy = std::make_unique<CQuota>(*source.GetQuota());
    if (!MergeSubQuota(copy.get(), target, source, completed)) {
        // Drops the half-translated tree so that the caller receives no quota along with the
        // failure.
        copy.reset();
        return QuotaMergeResult::NotTranslatable;
    }
    return QuotaMergeResult::Done;
}

int CMergeQuestionnaire::AppendQuota(CQuestionnaire& target, const CQuestionnaire& source,
                                     const QuestionMapping& mapping)
{
    // Having nothing to append counts as success, whereas UpdateQuota reports the same situation
    // as NothingToUpdate.
    if (!source.GetQuota())
        return QuotaMergeResult::Done;
    std::unique_ptr<CQuota> copy;
    if (const int result = TranslatedQuota(target, source, mapping, copy); result != QuotaMergeResult::Done)
        return result;

    CQuota* present = target.GetAdrQuota();
    // A quota without questions is treated like none at all: the translated copy replaces it
    // whole.
    if (!present || present->GetQuestionCount() == 0) {
        target.SetQuota(std::move(copy));
        return QuotaMergeResult::Done;
    }
    // All top-level questions are compared before the first is added, so a question already
    // present leaves the target's quota as it was. The codes compared are target codes, as the
    // copy is already translated.
    for (int index = 0; index < copy->GetQuestionCount(); ++index) {
        if (present->FindQuestionByCode(copy->GetQuestion(index)->GetCodeQuestion(), false))
            return QuotaMergeResult::CannotAppend;
    }
    for (int index = 0; index < copy->GetQuestionCount(); ++index) {
        if (present->AddQuestion(CQuotaConstants::kRootToken, *copy->GetQuestion(index), false, -1, true) < 0)
            return QuotaMergeResult::CannotAppend;
    }
    return QuotaMergeResult::Done;
}

// Replaces the target's quota whole, whatever it held. Translation comes first, so on failure the
// target keeps its present quota.
int CMergeQuestionnaire::UpdateQuota(CQuestionnaire& target, const CQuestionnaire& source,
                                     const QuestionMapping& mapping)
{
    if (!source.GetQuota())
        return QuotaMergeResult::NothingToUpdate;
    std::unique_ptr<CQuota> copy;
    if (const int result = TranslatedQuota(target, source, mapping, copy); result != QuotaMergeResult::Done)
        return result;
    target.SetQuota(std::move(copy));
    return QuotaMergeResult::Done;
}

}  // namespace velto
