// "Survey": the questionnaire of the interview that a script runs over.

#include <algorithm>
#include <numeric>

#include "interview-script/masque_call.h"
#include "interview/masque_saisie.h"
#include "model/language.h"
#include "model/question.h"
#include "model/survey_tag.h"
#include "model/version.h"
#include "questionnaire/questionnaire.h"

namespace velto {
namespace {

using Id = MasquePropertyId;

// Gives the entries that stand under no other. An entry is followed by its sub-entries, so each
// step jumps over the whole block. With 6 entries of which entry 1 has 2 sub-entries, the walk
// goes 0, 1, 4, 5.
std::vector<int> TopLevelEntries(const CMasqueSaisie& interview)
{
    // The clamp below keeps a count of sub-entries between 0 and this number. With the 1 added to
    // it, each step moves forward even on a negative count, and a count that is too large just
    // ends the walk.
    const int count = interview.GetNbreReponse();
    std::vector<int> entries;
    for (int entry = 0; entry < count;
         entry += std::clamp(interview.GetReponse(entry).GetNbSousReponse(), 0, count) + 1)
        entries.push_back(entry);
    return entries;
}

// A question value is the number of its entry, so the list of all questions is simply 0, 1, 2 and
// so on, sub-entries included. It is built as a shared constant because the caller keeps it and
// hands out copies.
std::shared_ptr<const CTokenRunValue> AllEntries(const CMasqueSaisie& interview)
{
    std::vector<double> entries(static_cast<size_t>(interview.GetNbreReponse()));
    std::iota(entries.begin(), entries.end(), 0);
    auto value = std::make_shared<CTokenRunValue>();
    value->SetNumbers(ValueType::Question, std::move(entries));
    return value;
}

/// The results of `item` for the indexes below `count`.
template <class Getter>
auto ListOf(int count, Getter item)
{
    // The getter decides what the list holds: pointers into the questionnaire for languages, texts
    // for scenarios and tags. The call inside decltype is never run, so a count of 0 is fine and
    // gives an empty list.
    std::vector<decltype(item(0))> items;
    for (int index = 0; index < count; ++index)
        items.push_back(item(index));
    return items;
}

/// A survey that has no statistics yet gives a median of 0.
double KnownMedian(double median)
{
    return median == 0 ? CTokenRunValue::kEmpty : median;
}

}  // namespace

// Every property row leads to RunPropertySurvey, which tells them apart by id alone. A new row
// therefore needs a case in that switch as well, or the script gets a result that nobody has set.
void CMasqueLanguage::AddSurveyMethodsAndProperties(CKeywordMap& keywords)
{
    using Object = ObjectType;
    // It has to be constexpr, since the table below is built from it at compile time.
    constexpr auto property = [](const char16_t* name, Id id, Object result) {
        return KeywordRow{name, TokenType::Property, id, Object::Survey, {}, result, RunPropertySurvey};
    };
    static constexpr KeywordRow kRows[] = {
        {u"Survey", TokenType::Survey},
        property(u"ChildQuestions", Id::ChildQuestions, Object::QuestionArray),
        property(u"DurationMedian", Id::DurationMedian, Object::Number),
        property(u"FileName", Id::FileName, Object::String),
        property(u"ID", Id::Id, Object::Number),
        property(u"Languages", Id::Languages, Object::LanguageArray),
        property(u"Name", Id::Name, Object::String),
        property(u"Questions", Id::Questions, Object::QuestionArray),
        property(u"ResourcePath", Id::ResourcePath, Object::String),
        property(u"ResourceURL", Id::ResourceURL, Object::String),
        property(u"Revision", Id::Revision, Object::Number),
        property(u"Scenarios", Id::Scenarios, Object::StringArray),
        property(u"Speeder", Id::Speeder, Object::Number),
        property(u"SpeedMedian", Id::SpeedMedian, Object::Number),
        property(u"Straightliner", Id::Straightliner, Object::Number),
        property(u"Tags", Id::Tags, Object::StringArray),
    };
    keywords.AddKeywords(kRows);
}

bool CMasqueLanguage::RunPropertySurvey(CVeltoLanguage* language, int index, const TokenList& tokens, SlotList& slots,
                                        int&)
{
    CMasqueCall call(language, index, tokens, slots);
    const CMasqueSaisie& interview = call.Interview();
    const CQuestionnaire& survey = call.Questionnaire();
    CTokenRunValue& result = call.Result();
    // Takes the address of the questionnaire's own language, so the result refers to that object
    // and depends on the questionnaire staying alive.
    const auto languageAt = [&](int place) { return &survey.GetLanguage(place); };
    const auto scenarioAt = [&](int place) { return survey.GetVersion(place).GetName(); };
    const auto tagAt = [&](int place) { return survey.GetTag(place).GetName(); };
    switch (call.GetId<Id>()) {
    // Unlike Questions, this list is worked out anew at each read.
    case Id::ChildQuestions: call.ReturnQuestions(TopLevelEntries(interview)); break;
    case Id::DurationMedian: result.SetValue(KnownMedian(interview.GetInterviewDurationMedian())); break;
    case Id::FileName: result.SetValue(interview.GetSurveyFileName()); break;
    case Id::Id: result.SetValue(survey.GetSurveyID()); break;
    case Id::Languages: result.SetValue(ValueType::Language, ListOf(survey.GetLanguageCount(), languageAt)); break;
    case Id::Name: result.SetValue(interview.GetSurveyName()); break;
    case Id::Questions: {
        // The full list is made at the first read and kept in the dialect, so a script that reads
        // Questions inside a loop does not pay for it each time. It has the number of entries that
        // the interview had at that first read.
        auto& cached = call.Dialect().m_allQuestions;
        if (!cached)
            cached = AllEntries(interview);
        // A copy, so that what the script does with its result leaves the kept list alone.
        result = *cached;
        break;
    }
    case Id::ResourcePath: {
        CString folder;
        // The folder comes back through the last argument, and depends on the internet options of
        // the survey.
        interview.RetrieveResourcePath(&survey.GetInternetOptions(), folder);
        result.SetValue(std::move(folder));
        break;
    }
    case Id::ResourceURL: result.SetValue(interview.GetResourcePathForCaption()); break;
    case Id::Revision: result.SetValue(survey.GetRevisionID()); break;
    case Id::Scenarios: result.SetValue(ListOf(survey.GetVersionCount(), scenarioAt)); break;
    case Id::Speeder: result.SetValue(interview.GetSpeederBehaviour()); break;
    case Id::SpeedMedian: result.SetValue(KnownMedian(interview.GetInterviewSpeedMedian())); break;
    case Id::Straightliner: result.SetValue(interview.GetStraightliningBehaviour()); break;
    case Id::Tags: result.SetValue(ListOf(survey.GetTagCount(), tagAt)); break;
    default: break;
    }
    return true;
}

bool CMasqueLanguage::RunMethodSurvey(CVeltoLanguage* language, int index, const TokenList& tokens, SlotList& slots,
                                      int&)
{
    CMasqueCall call(language, index, tokens, slots);
    // Stays -1 when no question bears the shortcut, and is passed on as such to ReturnQuestion.
    int entry = -1;
    // Goes from the shortcut to the question's index in the questionnaire, then to its code, and
    // from the code to an entry of the interview. The index and the entry are different numberings
    // and can't stand in for each other.
    if (int question = -1; call.Questionnaire().FindQuestionByShortcut(call.Text(1), question, false)) {
        const int32_t id = call.Questionnaire().GetQuestion(question).GetCodeQuestion();
        // The search begins at entry 0, so of several entries with this code the first one is
        // taken.
        entry = call.Interview().TrouverCodeQuestion(id, SearchDirection::FromStart, 0);
    }
    call.ReturnQuestion(entry);
    return true;
}

}  // namespace velto
