// Answers that are exchanged with a panel or a web link, as named values.

#include <algorithm>
#include <optional>

#include "foundation/data_object.h"
#include "foundation/property_list.h"
#include "foundation/static_tools.h"
#include "interview/masque_saisie.h"
#include "interview/response_names.h"
#include "model/language.h"
#include "model/question.h"
#include "platform/numbers.h"
#include "questionnaire/questionnaire.h"

namespace velto {
namespace {

constexpr std::u16string_view kLocalFileMarker = u"lurl:";

using Origins = std::initializer_list<ImportType>;

const CQuestion* FindExchangedQuestion(const CMasqueSaisie& interview, int position, Origins origins)
{
    const CQuestion* question = interview.GetQuestionParNroReponse(position);
    const bool exchanged = question && question->IsQuestion() && IndexOf(origins, question->GetTypeImportation()) >= 0;
    return exchanged ? question : nullptr;
}

/// The name of an entry's value; empty when it has none. Inside a loop, the import text lists one for each item.
CString ImportKey(const CMasqueSaisie& interview, int position, const CQuestion& question)
{
    std::vector<int> loops;
    if (!interview.IsResponseInsideLoop(position, loops))
        return question.GetChaineImportation();
    if (loops.size() > 1)
        return {};
    const int32_t item = interview.GetReponse(loops.front()).GetReponseAModalite();
    return CPropertyList(question.GetChaineImportation(), false).GetPropertyString(Formatted(u"N%ld", item));
}

bool IsClosed(const CQuestion& question)
{
    return question.Is(QuestionType::Closed) || question.Is(QuestionType::ClosedValues) ||
           question.Is(QuestionType::ClosedRanges);
}

std::optional<CString> NameResponse(const CQuestion& question, const CResponseNames& names, int32_t id,
                                    int32_t languageId)
{
    const int position = names.GetPosition(id);
    if (position == 0)
        return std::nullopt;
    switch (question.GetClosedImportationType()) {
    case ClosedImportType::ByCaption:
        if (const CModalite* response = nullptr; question.FindModaliteById(id, response))
            return response->GetLongCaption(languageId);
        break;
    case ClosedImportType::ByPosition: return IntegerText(position);
    case ClosedImportType::ByEntryCode: return names.GetEntryCode(position);
    }
    return std::nullopt;
}

/// The export joins the names of the responses of an answer with this.
constexpr std::u16string_view kNameSeparator = u", ";

/// The interview's language, the default one, then the others.
std::vector<int32_t> CaptionLanguages(const CQuestionnaire& questionnaire, int32_t interviewLanguageId)
{
    std::vector<int32_t> languages = {interviewLanguageId, questionnaire.GetDefaultLanguageId()};
    for (int index = 0; index < questionnaire.GetLanguageCount(); ++index)
        languages.push_back(static_cast<int32_t>(questionnaire.GetLanguage(index).GetId()));
    return languages;
}

/// The responses that an exported list of captions names. The export gives each response's caption in the language of
/// the interview, which is its caption in the default language where it has none there; the value may come back to an
/// interview in another language, so each piece is looked up in the languages in the order given. A caption may hold
/// the separator itself, so the longest run of pieces that is a caption is taken first, from the left; a piece that
/// begins none is passed over. No run is tried beyond the longest caption, whatever the length of the value.
std::vector<int32_t> FindByCaptions(const CQuestion& question, const CResponseNames& names, std::u16string_view value,
                                    const std::vector<int32_t>& languageIds)
{
    size_t longest = 0;
    for (int index = 0; index < question.GetNbreModalite(); ++index) {
        for (const int32_t languageId : languageIds)
            longest = std::max(longest, question.GetModalite(index).GetLocalisedLongCaption(languageId).View().size());
    }
    // A response without a caption in a language would match an empty piece there.
    const auto find = [&](std::u16string_view caption) -> std::optional<int32_t> {
        for (const int32_t languageId : languageIds) {
            if (caption.empty())
                break;
            if (const auto id = names.FindByCaption(caption, languageId))
                return id;
        }
        return std::nullopt;
    };
    std::vector<size_t> ends;
    for (size_t at = value.find(kNameSeparator); at != std::u16string_view::npos;
         at = value.find(kNameSeparator, at + kNameSeparator.size()))
        ends.push_back(at);
    ends.push_back(value.size());

    std::vector<int32_t> ids;
    size_t start = 0;
    for (size_t first = 0; first < ends.size();) {
        std::optional<int32_t> found;
        size_t next = first + 1;
        for (size_t last = first; last < ends.size() && ends[last] - start <= longest; ++last) {
            if (const auto id = find(value.substr(start, ends[last] - start))) {
                found = id;
                next = last + 1;
            }
        }
        if (found)
            ids.push_back(*found);
        start = ends[next - 1] + kNameSeparator.size();
        first = next;
    }
    return ids;
}

CString ExportedValue(const CMasqueSaisie& interview, int position, const CQuestion& question)
{
    if (question.EstDate() || question.EstOuverte() || question.EstNumeriqueLibre())
        return interview.DonnerReponseClair(position);
    if (!IsClosed(question))
        return {};

    std::vector<int32_t> ids;
    interview.GetReponse(position).GetReponseAModalite(ids);
    const CResponseNames names(question);
    CString value;
    std::u16string_view separator;
    for (const int32_t id : ids) {
        if (const std::optional<CString> name = NameResponse(question, names, id, interview.GetLanguageId())) {
            value += separator;
            value += *name;
            separator = kNameSeparator;
        }
    }
    return value;
}

CString AsJsonObject(const CPropertyList& list)
{
    CDataObject object = CDataObject::MakeEmptyObject();
    for (const auto& [name, value] : list.GetMap())
        object[name] = value;
    return object.ToJson();
}

}  // namespace

void CMasqueSaisie::GetPanelData(CPropertyList& list) const
{
    GetData(list, {ImportType::Panel, ImportType::PanelOnly});
}

void CMasqueSaisie::SetPanelData(const CPropertyList& list)
{
    SetData(list, {ImportType::Panel, ImportType::PanelOnly});
}

void CMasqueSaisie::SetImportedDataWeb(const CPropertyList& list)
{
    SetData(list, {ImportType::Panel, ImportType::WebParameter, ImportType::WebStartData, ImportType::WebStartDataOther,
                   ImportType::AllWebParameters});
}

void CMasqueSaisie::GetData(CPropertyList& list, Origins origins) const
{
    for (int position = 0; position < GetNbreReponse(); ++position) {
        const CQuestion* question = FindExchangedQuestion(*this, position, origins);
        if (!question)
            continue;
        if (const CString key = ImportKey(*this, position, *question); !key.IsEmpty())
            list.SetProperty(key, ExportedValue(*this, position, *question));
    }
}

void CMasqueSaisie::SetData(const CPropertyList& list, Origins origins)
{
    for (int position = 0; position < GetNbreReponse(); ++position) {
        const CQuestion* question = FindExchangedQuestion(*this, position, origins);
        if (!question)
            continue;
        if (question->GetTypeImportation() == ImportType::AllWebParameters) {
            ErrorPtr ignored;
            StockerReponseOuverte(position, AsJsonObject(list), false, ignored);
            RunRoutingsAfterImport(position);
            continue;
        }
        const CString key = ImportKey(*this, position, *question);
        if (key.IsEmpty() || !list.HasProperty(key))
            continue;
        if (ImportValue(position, *question, list, key) && question->IsInvisibleWhenImported())
            m_entries.Edit(position).SetVisible(false);
    }
}

bool CMasqueSaisie::ImportValue(int position, const CQuestion& question, const CPropertyList& list, const CString& key)
{
    const CString value = list.GetPropertyString(key);
    ErrorPtr error;
    if (question.EstDate()) {
        // Only a time of day can be 0.
        const COleDateTime date(list.GetPropertyDouble(key, 0));
        if (date.m_dt == 0 && question.GetDateType() != DateType::TimeOnly)
            return false;
        StockerReponseDate(position, question.FormatDateTime(date, m_languageId), false, error);
    } else if (question.EstOuverte()) {
        StockerReponseOuverte(position, value, false, error);
    } else if (question.EstNumeriqueLibre()) {
        StockerReponseNumerique(position, value, false, error);
    } else {
        return IsClosed(question) && ImportClosedValue(position, question, value);
    }
    RunRoutingsAfterImport(position);
    return question.EstOuverte() ? !value.IsEmpty() : !error;
}

bool CMasqueSaisie::ImportClosedValue(int position, const CQuestion& question, const CString& value)
{
    const CResponseNames names(question);
    std::vector<int32_t> ids;
    const auto select = [&ids](std::optional<int32_t> id) {
        if (id)
            ids.push_back(*id);
    };
    switch (question.GetClosedImportationType()) {
    case ClosedImportType::ByCaption:
        ids = FindByCaptions(question, names, value.View(), CaptionLanguages(*m_questionnaire, m_languageId));
        break;
    case ClosedImportType::ByPosition: {
        std::vector<int32_t> numbers;
        CStaticTools::FindTokensLong(value, u',', numbers);
        for (const int32_t number : numbers)
            select(names.FindByPosition(number));
        if (ids.empty() || ids.size() < numbers.size())
            SetReponseTypeForDKNAOnInternetParams(position);
        break;
    }
    case ClosedImportType::ByEntryCode: {
        CStringArray codes;
        CStaticTools::LireChaineSeparateurString(value, u',', codes);
        // The export joins the codes with the separator and a blank.
        for (CString& code : codes)
            select(names.FindByExchangedEntryCode(code.Trim()));
        break;
    }
    }
    if (ids.empty())
        return false;

    ErrorPtr ignored;
    StockerReponseModalite(position, false, ids, ignored);
    RunRoutingsAfterImport(position);
    return true;
}

void CMasqueSaisie::RunRoutingsAfterImport(int position)
{
    IntegrerFiltre(position, true, RoutingTiming::After, false, nullptr, nullptr);
}

void CMasqueSaisie::FindLocalFilesToUpload(std::map<int, CString>& files) const
{
    for (int position = 0; position < GetNbreReponse(); ++position) {
        const CQuestion* question = GetQuestionParNroReponse(position);
        const CReponse& entry = m_entries[position];
        if (question && question->EstOuverte() && entry.EstTypeReponseLisible() &&
            entry.GetReponse().StartsWith(kLocalFileMarker))
            files[position] = entry.GetReponse().Mid(CountOf(kLocalFileMarker));
    }
}

}  // namespace velto
