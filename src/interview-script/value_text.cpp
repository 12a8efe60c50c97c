// The dialect's values as text, the names of their types, and their copies.

#include <algorithm>

#include "design-packages/qmc_control.h"
#include "design-packages/qmx_page.h"
#include "foundation/crypter.h"
#include "foundation/data_object.h"
#include "interview-script/masque_language.h"
#include "interview/masque_saisie.h"
#include "model/question.h"
#include "questionnaire/questionnaire.h"
#include "quota/quota.h"
#include "web-pages/internet_options.h"

namespace velto {
namespace {

// One row of the name tables. The type and the dimension together are the key, so a scalar and an
// array of the same type can bear different names.
struct TypeName {
    ValueType type;
    int16_t dimension;
    const char16_t* name;
};

// Names for RunObjectType. A pair that is missing here, such as an array of questions, is left to
// the base language.
constexpr TypeName kObjectTypeNames[] = {
    {ValueType::Question, kScalar, u"question"},
    {ValueType::Response, kScalar, u"response"},
    {ValueType::Response, kArray, u"responses"},
    {ValueType::Qmc, kScalar, u"qmc"},
    {ValueType::Qmp, kScalar, u"qmp"},
    {ValueType::QmxContent, kScalar, u"qmx-content"},
    {ValueType::QmxContent, kArray, u"qmx-contents"},
    {ValueType::QmxProperty, kScalar, u"qmx-property"},
    {ValueType::QmxProperty, kArray, u"qmx-properties"},
    {ValueType::Interview, kScalar, u"interview"},
    {ValueType::Theme, kScalar, u"theme"},
    {ValueType::Language, kScalar, u"language"},
    {ValueType::EntryError, kScalar, u"entryerror"},
    {ValueType::Assert, kScalar, u"assert"},
    {ValueType::Survey, kScalar, u"survey"},
};

// Names for the declared type of a script variable. A pair that is missing here, such as a single
// response or an array of dates, is reported as "anything".
constexpr TypeName kVariableTypeNames[] = {
    {ValueType::Number, kScalar, u"number"},     {ValueType::Number, kArray, u"numberarray"},
    {ValueType::String, kScalar, u"string"},     {ValueType::String, kArray, u"stringarray"},
    {ValueType::Date, kScalar, u"date"},         {ValueType::Question, kArray, u"questions"},
    {ValueType::Response, kArray, u"responses"},
};

// Gives nullptr when no row matches, so that each caller can choose its own fallback.
const char16_t* FindTypeName(std::span<const TypeName> names, ValueType type, int16_t dimension)
{
    const auto row = std::ranges::find_if(
        names, [&](const TypeName& name) { return name.type == type && name.dimension == dimension; });
    return row != names.end() ? row->name : nullptr;
}

// Joins the items as they are, without quoting or escaping, so each must already be valid JSON.
// The items 1 and 2 in square brackets give [1,2], and an empty list gives just the two brackets.
CString Bracketed(char16_t open, const CStringArray& items, char16_t close)
{
    CString text(open);
    for (const CString& item : items) {
        // Compares addresses, not texts, so a later item that equals the first still gets its
        // comma. The loop must go by reference for this to work.
        if (&item != &items.front())
            text += u',';
        text += item;
    }
    return text + close;
}

CString JsonObject(const CStringArray& members)
{
    return Bracketed(u'{', members, u'}');
}

template <class Value>
CString Member(const CString& name, const Value& value)
{
    return CVeltoLanguage::AddJSONProperty(name, value);
}

/// `write` gives the text of a scalar, or of each element of an array.
template <class Write>
CString ScalarOrArray(const CTokenRunValue& value, Write write)
{
    if (!value.IsArray())
        return write(value);
    // An array without elements is written as [].
    CStringArray elements;
    for (const CTokenRunValue* element : value.PrepareValuesForOperation())
        elements.push_back(write(*element));
    return Bracketed(u'[', elements, u']');
}

CString PackageAsJson(const CQmxObject* package)
{
    // No current package gives an empty text, not an empty object.
    if (!package)
        return {};
    return JsonObject({
        Member(u"name", package->GetName()),
        Member(u"guid", CString(package->GetGuid())),
        Member(u"version", package->GetVersion()),
        Member(u"date", package->GetDate().Format(u"%Y-%m-%d")),
        Member(u"description", package->GetDescription()),
        Member(u"author", package->GetAuthor()),
        Member(u"company", package->GetCompany()),
        Member(u"helpURL", package->GetHelpURL()),
        Member(u"site", package->GetWebSite()),
    });
}

CString InterviewAsJson(const CMasqueSaisie& interview)
{
    // The key is computed from the seed, so the two always belong together. Both times are in UTC
    // and are written as the bare number of the date value.
    return JsonObject({
        Member(u"id", interview.GetLastId()),
        Member(u"key", CCrypter::CodeNumber16(interview.GetSeed(), 0)),
        Member(u"callId", interview.GetCallId()),
        Member(u"seed", interview.GetSeed()),
        Member(u"startTime", interview.GetStartTimeUTC().m_dt),
        Member(u"endTime", interview.GetEndTimeUTC().m_dt),
    });
}

CString SurveyAsJson(const CQuestionnaire& questionnaire)
{
    return JsonObject({
        Member(u"id", questionnaire.GetSurveyID()),
        Member(u"name", questionnaire.GetSurveyName()),
        Member(u"fileName", questionnaire.GetSurveyFileName()),
        Member(u"revision", questionnaire.GetRevisionID()),
    });
}

CString QuotaAsJson(const CQuota& quota)
{
    // The quota writes itself into a data object, so its members are decided there and not in this
    // file's helpers.
    CDataObject json;
    quota.ToJson(json);
    return json.ToJson();
}

CString ErrorAsJson(const CTokenRunValue& value)
{
    // The cast gives null for a missing object as well as for one of another class, and both end
    // as an empty text.
    const auto* error = dynamic_cast<const CMasqueEntryError*>(value.GetRunObject());
    return error ? error->ToJson() : CString();
}

}  // namespace

// Writes the dialect's own objects as JSON and leaves every other type to the base language.
CString CMasqueLanguage::GetRunValueAsString(const CToken& token, const CTokenRunValue& value)
{
    using Value = const CTokenRunValue&;
    // The value of a question is the number of its entry, held as a floating-point number. The
    // entry is looked up before its response is read; if it has no question, the index -1 makes
    // GetQuestionAsJSON return an empty object.
    const auto questionAsJson = [&](Value question) {
        const int entry = TruncateTo(question.GetValue());
        const bool hasQuestion = Interview().GetQuestionParNroReponse(entry) != nullptr;
        return GetQuestionAsJSON(hasQuestion ? Interview().GetReponse(entry).GetNroQuestion() : -1, entry);
    };

    switch (value.GetRunType()) {
    case ValueType::Question: return ScalarOrArray(value, questionAsJson);
    case ValueType::Response: return ScalarOrArray(value, [&](Value v) { return GetResponseAsJSON(v.GetRunObject()); });
    case ValueType::QmxContent: return ScalarOrArray(value, [](Value v) { return GetContentAsJson(v.GetRunObject()); });
    case ValueType::QmxProperty:
        return ScalarOrArray(value, [&](Value v) { return GetPropertyAsJson(v.GetRunObject()); });
    case ValueType::EntryError: return ScalarOrArray(value, ErrorAsJson);
    // From here on, apart from the default, the value itself is not read: it only says which kind
    // of object is meant, and the one that the interview or the dialect currently has is written.
    case ValueType::Qmc: return PackageAsJson(m_currentQmc);
    case ValueType::Qmp: return PackageAsJson(m_currentQmp);
    case ValueType::Interview: return InterviewAsJson(Interview());
    case ValueType::Survey: return SurveyAsJson(*m_questionnaire);
    case ValueType::Quota: return QuotaAsJson(Interview().GetQuota());
    default: return CVeltoLanguage::GetRunValueAsString(token, value);
    }
}

// Takes two numberings: `index` is the question's place in the questionnaire, `entry` its place in
// the interview. The first gives the properties that the author set, the second the loop position
// and the input field.
CString CMasqueLanguage::GetQuestionAsJSON(int index, int entry)
{
    // At a depth of 0 or 1 captions are translated; from 2 on they are given as written, which is
    // what ends the recursion.
    constexpr int kDeepestTranslatedCaptions = 1;
    if (index < 0)
        return JsonObject({});
    const CQuestion& question = m_questionnaire->GetQuestion(index);
    // A caption may write its own question, which would never end. It is given as the page shows it, the answers that
    // it pipes escaped in its markup, which a page's script may set as a part of the page.
    const auto caption = [&](const CString& text) {
        if (m_runContext > kDeepestTranslatedCaptions)
            return text;
        CMixedText translated = TranslateCaption(CMixedText(text), entry, m_runContext);
        // Must be read before the next line moves the text away. The flag is only ever added to,
        // so a caption without outside text doesn't clear what an earlier one has set.
        m_jsonShowsOutsideText |= translated.HasOutsideText();
        return std::move(translated).Escaped(GetCaptionTarget());
    };
    CStringArray members = {
        Member(u"shortcut", question.GetShortcut()),
        Member(u"shortCaption", caption(question.GetShortCaption(GetLanguageID()))),
        Member(u"longCaption", caption(question.GetLongCaption(GetLanguageID()))),
        Member(u"type", GetQuestionType(question)),
        Member(u"minValue", question.GetBorneMin()),
        Member(u"maxValue", GetMaxValue(question)),
        Member(u"isAllowDK", question.EstNonReponse()),
        Member(u"isOrdered", question.EstClasse()),
        Member(u"isInLoop", m_questionnaire->IsQuestionInLoop(index)),
    };

    const CMasqueSaisie& interview = Interview();
    // With no entry in the interview, such as -1, or 5 when there are 5 entries, only the author's
    // properties are given.
    if (entry < 0 || entry >= interview.GetNbreReponse())
        return JsonObject(members);
    if (std::vector<int> iterations; interview.IsResponseInsideLoop(entry, iterations)) {
        CStringArray positions;
        // Goes through the list from its end, so the loops appear in the opposite order to the one
        // in which IsResponseInsideLoop gave them.
        for (auto outer = iterations.rbegin(); outer != iterations.rend(); ++outer) {
            const CQuestion& loop = *interview.GetQuestionParNroReponse(*outer);
            // Each member bears the loop's shortcut. A counter loop gives the value that its entry
            // holds; the others give the order of the iteration, which counts from 0, so that the
            // first is written as 1.
            positions.push_back(Member(loop.GetShortcut(), loop.Is(LoopType::Counter)
                                                               ? interview.GetReponse(*outer).GetReponseAModalite()
                                                               : GetIterationOrder(*outer) + 1));
        }
        // Called with the name alone, as the value that follows is an object already written as
        // JSON.
        members.push_back(AddJSONProperty(u"iterations") + JsonObject(positions));
    }
    // Chapters get neither an input name nor an input value.
    if (!question.IsChapter()) {
        // Templates write this text into script elements, which the respondent's text must not end.
        const CString value = EscapeOutsideText(GetFieldValue(entry, {}, nullptr), TextTarget::JsonString);
        // Any value that isn't empty counts as outside text here, without a look at where its
        // characters came from.
        m_jsonShowsOutsideText |= !value.IsEmpty();
        members.push_back(Member(u"inputName", CInternetOptions::GetInputName(entry, interview, {})));
        // The quotes are added by hand because the value has already been escaped for the inside
        // of a JSON string.
        members.push_back(AddJSONProperty(u"inputValue") + u'"' + value + u'"');
    }
    return JsonObject(members);
}

CString CMasqueLanguage::RunObjectType(ValueType type, int16_t dimension)
{
    const char16_t* name = FindTypeName(kObjectTypeNames, type, dimension);
    return name ? CString(name) : CVeltoLanguage::RunObjectType(type, dimension);
}

// Uses the type and dimension that the token declares, not those of a value at run time.
CString CMasqueLanguage::GetScriptVariableType(const CToken& token)
{
    const char16_t* name = FindTypeName(kVariableTypeNames, token.GetValueType(), token.GetValueDimension());
    return name ? name : u"anything";
}

// The first test that holds decides, so the order matters for a question that would pass several:
// chapters and loops come before the kinds of answer. A question that passes none gives an empty
// text.
CString CMasqueLanguage::GetQuestionType(const CQuestion& question)
{
    if (question.IsChapter())
        return u"chapter";
    if (question.IsLoop()) {
        switch (question.GetLoopType()) {
        case LoopType::Table: return u"loop";
        case LoopType::Iteration: return u"single-loop";
        case LoopType::Preliminary: return u"multiple-loop";
        case LoopType::Counter: return u"numeric-loop";
        default: return {};
        }
    }
    if (question.EstAModalite())
        return question.EstMultiple() ? u"multiple" : u"single";
    if (question.EstNumeriqueLibre())
        return u"numeric";
    return question.EstOuverte() ? u"open" : question.EstDate() ? u"datetime" : u"";
}

// Types outside the cases below are copied by the base language.
void CMasqueLanguage::CopyRunValue(CTokenRunValue& target, const CTokenRunValue& source)
{
    switch (source.GetRunType()) {
    // No script can change these objects, so a copy shares them, and with a response the list that holds its parent.
    case ValueType::Response:
    case ValueType::QmxContent:
    case ValueType::QmxProperty:
    case ValueType::EntryError:
    case ValueType::Language: target = source; break;
    default: CVeltoLanguage::CopyRunValue(target, source);
    }
}

// Makes a new item with its own lifetime, separate from the object given. Null, or an object that
// is no CMasqueModality, gives null.
std::shared_ptr<const CObjet> CMasqueLanguage::CopyResponseObject(const CObjet* object)
{
    const auto* item = dynamic_cast<const CMasqueModality*>(object);
    return item ? std::make_shared<CMasqueModality>(*item) : nullptr;
}

}  // namespace velto
