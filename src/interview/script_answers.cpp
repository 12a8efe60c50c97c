#include <ctime>
#include <unordered_set>

#include "foundation/static_tools.h"
#include "interview-script/masque_language.h"
#include "interview-script/masque_language_context.h"
#include "interview/masque_saisie.h"
#include "model/question.h"
#include "platform/numbers.h"
#include "questionnaire/questionnaire.h"
#include "routing/filtre.h"
#include "web-pages/masque_ajax_impact.h"

namespace velto {

namespace {

void AppendCodesOfEntryCodes(const CTokenRunValue& value, const CQuestion& question, std::vector<int32_t>& codes)
{
    CStringArray entryCodes;
    question.GetStandardEntryCodes(entryCodes, {}, {}, true);
    CDWordArray ids;
    question.DonnerCodeModalites(ids, true);
    for (const CTokenRunValue* item : value.PrepareValuesForOperation()) {
        const CString& text = item->GetRunStringValue();
        // The entry codes of "other" and "don't know" lie past the ids.
        if (const int index = IndexOf(entryCodes, text); !text.IsEmpty() && IsValidIndex(ids, index))
            codes.push_back(static_cast<int32_t>(ids[index]));
    }
}

}  // namespace

std::vector<int32_t> CMasqueSaisie::GetResponseCodesFromToken(const CTokenRunValue& value,
                                                              const CQuestion& question) const
{
    std::vector<int32_t> codes;
    const ValueType type = value.GetRunType();
    if (type == ValueType::Number || type == ValueType::Boolean) {
        TransformReponseOrderIntoCode(question, value.GetNumbers(), codes);
    } else if (type == ValueType::String) {
        AppendCodesOfEntryCodes(value, question, codes);
    } else if (value.IsArray() && (type == ValueType::Variant || type == ValueType::Null)) {
        for (const CTokenRunValue* item : value.PrepareValuesForOperation()) {
            const std::vector<int32_t> itemCodes = GetResponseCodesFromToken(*item, question);
            codes.insert(codes.end(), itemCodes.begin(), itemCodes.end());
        }
    }
    if (codes.size() > 1) {
        std::unordered_set<int32_t> seen;
        std::erase_if(codes, [&seen](int32_t code) { return !seen.insert(code).second; });
    }
    return codes;
}

void CMasqueSaisie::StoreScriptAnswer(int position, const CQuestion& question, const CTokenRunValue& value,
                                      CMasqueAjaxImpact* impact)
{
    CReponse& entry = *GetAdrReponse(position);
    switch (question.GetTypeQuestion()) {
    case QuestionType::Closed:
    case QuestionType::ClosedValues:
    case QuestionType::ClosedRanges: {
        const std::vector<int32_t> codes = GetResponseCodesFromToken(value, question);
        if (question.EstMultiple() || codes.empty())
            entry.SetReponseAModalite(codes, m_modified);
        else
            entry.SetReponseAModalite(codes.front(), m_modified);
        NoteQuotaAnswer(question);
        if (impact)
            impact->AddSetValueClosed(position, codes);
        break;
    }
    case QuestionType::Date: {
        const bool given = value.IsPlainDate() && value.GetValue() != kEmptyNumber;
        entry.SetReponse(given ? DoubleText(value.GetValue()) : CString(), m_modified);
        if (impact && given)
            impact->AddSetValueDateTime(position, COleDateTime(value.GetValue()));
        else if (impact)
            impact->AddSetValueDateTimeNR(position);
        break;
    }
    case QuestionType::Open:
        entry.SetReponse(value.GetValueAsString(0), m_modified);
        if (impact)
            impact->AddSetValueOpen(position, entry.GetReponse());
        break;
    case QuestionType::Numeric: {
        const double number = value.IsPlainNumberOrBoolean() ? value.GetValue() : kEmptyNumber;
        entry.SetReponse(number == kEmptyNumber ? CString() : CStaticTools::ToStringForPrint(number, true), m_modified);
        NoteQuotaAnswer(question);
        if (impact)
            impact->AddSetValueNumeric(position, number);
        break;
    }
    default: break;
    }
}

void CMasqueSaisie::StoreScriptIterations(int fromPosition, int position, const CQuestion& loop,
                                          const std::vector<int32_t>& codes, CMasqueAjaxImpact* impact)
{
    const int first = GetFirstLoopItemResponse(position);
    // An empty iteration after the last item ends the loop.
    const int count = CountOf(codes) + (CountOf(codes) < loop.GetNbMaxReponse() ? 1 : 0);
    int found = 0;
    for (int iteration = 0; iteration < count && DonnerPositionItemBoucle(first, iteration, found); ++iteration) {
        CReponse& entry = *GetAdrReponse(found);
        entry.SetReponse(iteration < CountOf(codes) ? IntegerText(codes[iteration]) : CString(), m_modified);
        if (entry.EstTypeReponseModifiable() && !GetReponse(position).EstTypeReponseSautee())
            entry.SetTypeReponse(fromPosition <= found ? EntryState::AskAgain : EntryState::Answered);
        if (found > fromPosition)
            IntegrerFiltre(found, true, RoutingTiming::During, false, nullptr, impact);
        StockerBoucle(loop, position);
    }
}

int CMasqueSaisie::StoreScriptLoopAnswer(int fromPosition, int position, const CQuestion& loop,
                                         const CTokenRunValue& value, CMasqueAjaxImpact* impact)
{
    const int first = GetFirstLoopItemResponse(position);
    if (loop.Is(LoopType::Counter)) {
        const bool inRange =
            value.IsPlainNumber() && value.GetValue() > 0 && value.GetValue() <= loop.GetNbMaxReponse();
        const int32_t count = inRange ? TruncateTo(value.GetValue()) : 0;
        GetAdrReponse(first)->SetReponse(IntegerText(count), m_modified);
        StockerBoucle(loop, first);
        if (impact)
            impact->AddSetValueNumeric(first, count);
        return first;
    }
    if (!loop.Is(LoopType::Iteration) && !loop.Is(LoopType::Preliminary))
        return position;

    const std::vector<int32_t> codes = GetResponseCodesFromToken(value, loop);
    if (loop.Is(LoopType::Iteration)) {
        StoreScriptIterations(fromPosition, position, loop, codes, impact);
    } else {
        CReponse& entry = *GetAdrReponse(first);
        if (entry.GetReponseAModalite() != (codes.empty() ? kNoResponseCode : codes.front()))
            m_modified = true;
        bool changed = false;
        entry.SetReponseAModalite(codes, changed);
        StockerBoucle(loop, first);
    }
    if (impact)
        impact->AddSetValueClosed(first, codes);
    return loop.Is(LoopType::Iteration) ? position : first;
}

void CMasqueSaisie::SetQuestionValueFromToken(int fromPosition, int position, const CTokenRunValue& value,
                                              CMasqueLanguageContext* cache, CMasqueAjaxImpact* impact)
{
    const int questionIndex = GetReponse(position).GetNroQuestion();
    const CQuestion* question = GetQuestionParNroReponse(position);
    if (!question || !(question->IsQuestion() || question->IsLoop()))
        return;

    int written = position;
    if (question->IsLoop())
        written = StoreScriptLoopAnswer(fromPosition, position, *question, value, impact);
    else
        StoreScriptAnswer(position, *question, value, impact);

    if (cache) {
        const int last =
            questionIndex + (question->IsLoop() ? m_questionnaire->DonnerNbreSousQuestion(questionIndex) : 0);
        for (int index = questionIndex; index <= last; ++index)
            cache->RemoveQuestionValue(*this, index);
    }

    CReponse& entry = *GetAdrReponse(written);
    if (!entry.EstTypeReponseModifiable() || entry.EstTypeReponseSautee())
        return;
    if (entry.GetTypeReponse() == EntryState::ToAsk)
        entry.SetTypeReponse(written < fromPosition ? EntryState::Answered : EntryState::AskAgain);
    if (written > fromPosition)
        IntegrerFiltre(written, true, RoutingTiming::During, false, nullptr, impact);
}

bool CMasqueSaisie::SetValueFromScript(int position, const CString& script)
{
    const EntryState state = GetReponse(position).GetTypeReponse();
    const CQuestion* question = GetQuestionParNroReponse(position);
    if (state == EntryState::Skipped || state == EntryState::ReadOnly || !question)
        return false;

    CPrecompiledScript compiled;
    int error = 0;
    int start = 0;
    int length = 0;
    if (!CFiltre::GetCompiledStackFromExpression(script, compiled, *m_questionnaire, question->GetCodeQuestion(), true,
                                                 true, error, start, length)) {
        SendScriptErrorToDebug(script, error, start, length);
        return false;
    }

    CMasqueLanguageContext cache;
    CMasqueLanguage language(*this, position, static_cast<int32_t>(std::time(nullptr)), &cache, nullptr);
    CTokenRunValue value;
    if (!language.Run(compiled, value, error, 0)) {
        SendScriptRunTimeErrorToDebug({}, error);
        return false;
    }
    SetQuestionValueFromToken(m_position, position, value, nullptr, nullptr);
    return true;
}

}  // namespace velto
