// The names of the form fields that answer an entry, and the values that they show.

#include "web-pages/field_names.h"

#include <optional>
#include <unordered_set>

#include "interview-script/masque_language_context.h"
#include "interview/masque_saisie.h"
#include "model/question.h"
#include "platform/numbers.h"
#include "web-pages/internet_options.h"

namespace velto {
namespace {

std::optional<FieldKind> DateFieldKind(const CQuestion& question, const CString& controlType)
{
    if (EqualsNoCase(controlType, u"date"))
        return FieldKind::Date;
    if (EqualsNoCase(controlType, u"time"))
        return FieldKind::Time;
    switch (question.GetDateType()) {
    case DateType::DateAndTime:
    case DateType::DateOnly: return FieldKind::Date;
    case DateType::TimeOnly: return FieldKind::Time;
    }
    return std::nullopt;
}

std::optional<FieldKind> FindFieldKind(const CQuestion* question, const CString& controlType)
{
    if (!question)
        return std::nullopt;
    if (question->EstAModalite()) {
        if (EqualsNoCase(controlType, u"list"))
            return FieldKind::List;
        return question->EstCommeUneMultiple() ? FieldKind::Multiple : FieldKind::Single;
    }
    if (question->EstNumeriqueLibre())
        return FieldKind::Numeric;
    if (question->EstOuverte())
        return FieldKind::Open;
    return question->EstDate() ? DateFieldKind(*question, controlType) : std::nullopt;
}

ResponseItems GetAvailableResponses(int entry, const CMasqueSaisie& interview, CMasqueLanguageContext* context)
{
    ResponseItems items;
    if (context && context->FindCachedAvailableResponses(entry, true, items))
        return items;
    const bool built = interview.CreateResponsesArray(entry, items, true, true, -1, -1);
    if (context) {
        if (built)
            interview.ReadDataForResponsesArray(entry, items, entry, true, nullptr);
        context->SetCachedAvailableResponses(entry, true, items);
    }
    return items;
}

/// The codes of the answer that can still be chosen, in the order of the answer.
CString JoinAvailableCodes(int entry, const CMasqueSaisie& interview, CMasqueLanguageContext* context)
{
    std::unordered_set<int32_t> available;
    for (const auto& item : GetAvailableResponses(entry, interview, context))
        available.insert(item->GetCode());
    std::vector<int32_t> codes;
    interview.GetReponse(entry).GetReponseAModalite(codes);

    CString text;
    for (const int32_t code : codes) {
        if (!available.contains(code))
            continue;
        if (!text.IsEmpty())
            text += u',';
        AppendInteger(text, code);
    }
    return text;
}

}  // namespace

CString FieldName(FieldKind kind, int entry)
{
    CString name(static_cast<char16_t>(kind));
    AppendInteger(name, entry);
    return name;
}

CString FieldName(FieldKind kind, int entry, int32_t responseCode)
{
    CString name = FieldName(kind, entry) + u' ';
    AppendInteger(name, responseCode);
    return name;
}

CString CInternetOptions::GetInputName(int entry, const CMasqueSaisie& interview, const CString& controlType)
{
    const std::optional<FieldKind> kind = FindFieldKind(interview.GetQuestionParNroReponse(entry), controlType);
    return kind ? FieldName(*kind, entry) : CString();
}

CString CInternetOptions::GetInputName(int entry, const CMasqueSaisie& interview, int32_t responseCode,
                                       const CString& controlType)
{
    const CQuestion* question = interview.GetQuestionParNroReponse(entry);
    if (!question)
        return {};
    if (EqualsNoCase(controlType, u"ranking"))
        return FieldName(FieldKind::Rank, entry, responseCode);
    return question->EstCommeUneMultiple() ? FieldName(FieldKind::Multiple, entry, responseCode)
                                           : FieldName(FieldKind::Single, entry);
}

void CInternetOptions::GetInputNamePrefixesForClosed(int entry, CString& single, CString& multiple, CString& ranking)
{
    single = FieldName(FieldKind::Single, entry);
    multiple = FieldName(FieldKind::Multiple, entry) + u' ';
    ranking = FieldName(FieldKind::Rank, entry) + u' ';
}

CString CInternetOptions::GetInputValue(int entry, const CMasqueSaisie& interview, const CString& controlType,
                                        CMasqueLanguageContext* context)
{
    const std::optional<FieldKind> kind = FindFieldKind(interview.GetQuestionParNroReponse(entry), controlType);
    if (!kind)
        return {};
    switch (*kind) {
    case FieldKind::Numeric: return interview.GetNumericValueFromEntry(entry, true);
    case FieldKind::Date: return interview.GetDateValueFromEntry(entry);
    case FieldKind::Time: return interview.GetTimeValueFromEntry(entry);
    case FieldKind::Open: return interview.GetReponse(entry).GetReponse();
    default: return JoinAvailableCodes(entry, interview, context);
    }
}

}  // namespace velto
