// "Interview": the identity, times, mode and progress of the interview that a script runs over.

#include <algorithm>

#include "foundation/crypter.h"
#include "interview-script/masque_call.h"
#include "interview/masque_saisie.h"
#include "model/language.h"
#include "model/question.h"
#include "model/version.h"
#include "questionnaire/questionnaire.h"
#include "quota/quota.h"
#include "quota/quota_question.h"
#include "web-pages/internet_page_state.h"

namespace velto {
namespace {

using Id = MasquePropertyId;
using Object = ObjectType;
using Takes = ParameterCode;

/// Stored scripts expect the offset, which is in seconds, times this.
constexpr double kUtcOffsetFactor = 24;
// Passing -1 as the third argument of "Duration" is the same as leaving it out. The match is
// exact: any other negative limit, such as -2, is a real limit that no positive duration is below,
// so the sum is 0.
constexpr double kNoDurationLimit = -1;

// Looks back from the entry before the active one for an entry where the interview stops. Finding
// none means that no page came earlier. With the active entry at 0 or below, or with no entries,
// the loop does not run and the answer is true.
bool IsFirstPage(const CMasqueSaisie& interview)
{
    // The active index may lie past the last entry, so the start is held to the entry count:
    // active 5 among 3 entries starts at entry 2.
    for (int entry = std::min(interview.GetReponseActive(), interview.GetNbreReponse()) - 1; entry >= 0; --entry) {
        if (interview.GetReponse(entry).EstArret())
            return false;
    }
    return true;
}

// Tells whether the entry would still bring up a page: it must be visible and waiting for an
// answer, for the first time or again, and the interview must be able to stop on it. The position
// must be that of an existing entry, which the loop of IsLastPage sees to.
bool IsPageToCome(const CMasqueSaisie& interview, int position)
{
    const CReponse& entry = interview.GetReponse(position);
    const EntryState state = entry.GetTypeReponse();
    if (!entry.EstVisible() || (state != EntryState::ToAsk && state != EntryState::AskAgain))
        return false;
    // How a page is found depends on the questionnaire. With DOM screens the position must be
    // stoppable and also have a page; otherwise the entry must have a screen, whose number is not
    // used here.
    if (interview.GetQuestionnaire()->IsUsingDOMScreens())
        return interview.IsStoppableOnPosition(position) && interview.GetPage(position);
    int screen = -1;
    return interview.EstEcranPourPosition(position, screen);
}

// Looks ahead from the active entry for one that still needs a page of its own. The answer is true
// when the active entry is the last one. It depends on the present entry states, so it can change
// when answers given on this page show or hide later questions.
bool IsLastPage(const CMasqueSaisie& interview, const CInternetPageState* page)
{
    for (int entry = interview.GetReponseActive() + 1; entry < interview.GetNbreReponse(); ++entry) {
        // Later entries shown together with the active one do not count as another page. With
        // active entry 4 and a page of 4, 5 and 6, the first entry that can make the answer false
        // is 7. Without a page state no entry is left out this way.
        const bool isOnThisPage = page && IndexOf(page->GetEntries(), entry) >= 0;
        if (!isOnThisPage && IsPageToCome(interview, entry))
            return false;
    }
    return true;
}

/// One entry for each quota line that is reached, so a question can come more than once.
std::vector<int> OutOfQuotaEntries(const CMasqueSaisie& interview)
{
    // The quota is taken only after this test. An interview without one gives an empty list, as
    // does one whose category or reached lines cannot be found.
    if (!interview.HasQuota())
        return {};
    const CQuota& quota = interview.GetQuota();
    CQuota::Category category;
    std::vector<int> reached;
    if (!quota.GetCategoryForInterview(interview, category, false) ||
        !quota.GetReached(true, true, false, false, category, &reached))
        return {};

    std::vector<int> entries;
    for (const int line : reached) {
        const CQuotaQuestion* question = quota.FindQuestionForResponse(line);
        // The search starts at entry 0, so a question that is asked several times is reported by
        // its first entry. A line without a question, or whose question has no entry here, is left
        // out, so the list may be shorter than the reached lines.
        const int entry =
            question ? interview.TrouverCodeQuestion(question->GetCodeQuestion(), SearchDirection::FromStart, 0) : -1;
        if (entry != -1)
            entries.push_back(entry);
    }
    return entries;
}

// Finds the version by its id, not by its place in the questionnaire. An id that matches no
// version gives an empty name.
CString ScenarioName(const CMasqueSaisie& interview)
{
    const CQuestionnaire& questionnaire = *interview.GetQuestionnaire();
    for (int index = 0; index < questionnaire.GetVersionCount(); ++index) {
        if (questionnaire.GetVersion(index).GetId() == interview.GetVersionId())
            return questionnaire.GetVersion(index).GetName();
    }
    return {};
}

// Adds up the time spent on the entries from the first argument's to the second's, both included;
// without a second argument that is the one entry. A negative first entry, or a last one before
// the first, gives 0.
double SumDurations(CMasqueCall& call)
{
    const int first = call.Entry(1);
    const int last = call.Has(2) ? call.Entry(2) : first;
    const double limit = call.Has(3) ? call.Number(3) : kNoDurationLimit;
    double sum = 0;
    for (int entry = first; first >= 0 && entry <= last; ++entry) {
        const double duration = call.Interview().GetReponse(entry).GetDuration();
        // A duration at or over the limit is dropped whole, not cut down to it: 10, 50 and 30 with
        // a limit of 50 give 40.
        if (duration > 0 && (limit == kNoDurationLimit || duration < limit))
            sum += duration;
    }
    return sum;
}

}  // namespace

// Each row ties a script name to an id, a result type and one of two run functions, which then
// choose the value by that id. A new row therefore needs a case in RunPropertyInterview or
// RunMethodInterview too; without it the call falls to the default branch, which sets no result
// and still reports success.
void CMasqueLanguage::AddInterviewMethodsAndProperties(CKeywordMap& keywords)
{
    constexpr auto property = [](const char16_t* name, Id id, Object result) {
        return KeywordRow{name, TokenType::Property, id, Object::Interview, {}, result, RunPropertyInterview};
    };
    // Both helpers leave the parameter list empty, so "Duration", which takes arguments, has its
    // row written out in full.
    constexpr auto method = [](const char16_t* name, MasqueMethodId id, Object result) {
        return KeywordRow{name, TokenType::Method, id, Object::Interview, {}, result, RunMethodInterview};
    };
    // clang-format off
    static constexpr KeywordRow kRows[] = {
        {u"Interview", TokenType::Interview},
        property(u"AgentID", Id::AgentID, Object::Number),
        property(u"AgentName", Id::AgentName, Object::String),
        property(u"Broker", Id::Broker, Object::String),
        property(u"BrokerPanelID", Id::BrokerPanelID, Object::String),
        property(u"CallId", Id::CallId, Object::Number),
        {u"Duration", TokenType::Method, MasqueMethodId::Duration, Object::Interview,
            {Takes::Question, Takes::OptionalQuestion, Takes::OptionalNumber}, Object::Number, RunMethodInterview},
        property(u"EndTime", Id::EndTime, Object::Date),
        property(u"EndTimeUTC", Id::EndTimeUTC, Object::Date),
        property(u"ApplicationName", Id::ApplicationName, Object::String),
        property(u"Errors", Id::Errors, Object::EntryErrorArray),
        method(u"GetFaceOS", MasqueMethodId::GetFaceOS, Object::String),
        property(u"GUID", Id::GUID, Object::String),
        property(u"Id", Id::Id, Object::Number),
        property(u"IPAddress", Id::IPAddress, Object::String),
        property(u"IsFace", Id::IsFace, Object::Number),
        property(u"IsFirstPage", Id::IsFirstPage, Object::Number),
        property(u"IsLastPage", Id::IsLastPage, Object::Number),
        method(u"IsSpeeder", MasqueMethodId::IsSpeeder, Object::Boolean),
        method(u"IsStraightliner", MasqueMethodId::IsStraightliner, Object::Boolean),
        property(u"IsVoice", Id::IsVoice, Object::Number),
        property(u"IsWeb", Id::IsWeb, Object::Number),
        property(u"IsTest", Id::IsTest, Object::Number),
        property(u"Key", Id::Key, Object::String),
        property(u"Language", Id::Language, Object::Language),
        property(u"Latitude", Id::Latitude, Object::Number),
        property(u"ListID", Id::ListID, Object::Number),
        property(u"Longitude", Id::Longitude, Object::Number),
        property(u"OutOfQuotaQuestions", Id::OutOfQuotaQuestions, Object::QuestionArray),
        property(u"OffsetToUTC", Id::OffsetToUTC, Object::Number),
        property(u"PanelID", Id::PanelID, Object::Number),
        property(u"PercentCompletion", Id::PercentCompletion, Object::Number),
        property(u"PercentPosition", Id::PercentPosition, Object::Number),
        property(u"Progress", Id::Progress, Object::Number),
        property(u"Quota", Id::Quota, Object::Quota),
        property(u"LastResultCode", Id::LastResultCode, Object::Number),
        property(u"LastSubResultCode", Id::LastSubResultCode, Object::Number),
        property(u"Scenario", Id::Scenario, Object::String),
        property(u"Seed", Id::Seed, Object::Number),
        property(u"StartTime", Id::StartTime, Object::Date),
        property(u"StartTimeUTC", Id::StartTimeUTC, Object::Date),
    };
    // clang-format on
    keywords.AddKeywords(kRows);
    AddLocaleProperties(keywords);
}

bool CMasqueLanguage::RunPropertyInterview(CVeltoLanguage* language, int index, const TokenList& tokens,
                                           SlotList& slots, int&)
{
    CMasqueCall call(language, index, tokens, slots);
    const CMasqueLanguage& dialect = call.Dialect();
    const CMasqueSaisie& interview = call.Interview();
    CTokenRunValue& result = call.Result();
    // The three percentages share one count over the entries, measured from the dialect's current
    // entry, and differ only in the mode.
    const auto percentage = [&](MasquePosition mode) {
        return GetMasquePercentageDone(interview, dialect.GetCurrentEntry(), mode);
    };
    switch (call.GetId<Id>()) {
    case Id::AgentID: result.SetValue(interview.GetAgentId()); break;
    case Id::AgentName: call.ReturnOutsideText(interview.GetAgentName()); break;
    case Id::ApplicationName: result.SetValue(interview.GetApplicationName()); break;
    case Id::Broker: call.ReturnOutsideText(interview.GetBroker()); break;
    case Id::BrokerPanelID: call.ReturnOutsideText(interview.GetBrokerPanelId()); break;
    case Id::CallId: result.SetValue(interview.GetCallId()); break;
    case Id::EndTime: result.SetValue(interview.GetEndTime()); break;
    case Id::EndTimeUTC: result.SetValue(interview.GetEndTimeUTC()); break;
    // The errors come from the dialect, which holds those of the page, and not from the interview.
    case Id::Errors: result.SetValue(ValueType::EntryError, dialect.GetAllPageErrors()); break;
    case Id::GUID: result.SetValue(interview.GetGUID().ToString()); break;
    case Id::Id: result.SetValue(interview.GetLastId()); break;
    case Id::IPAddress: call.ReturnOutsideText(interview.GetIPAddress()); break;
    // "IsFace", "IsVoice" and "IsWeb" compare the same mode with different values, so at most one
    // of them holds.
    case Id::IsFace: result.SetValue(interview.GetMode() == InterviewMode::WindowsCE); break;
    case Id::IsFirstPage: result.SetValue(IsFirstPage(interview)); break;
    case Id::IsLastPage: result.SetValue(IsLastPage(interview, dialect.GetPageState())); break;
    case Id::IsTest: result.SetValue(interview.IsTest()); break;
    case Id::IsVoice: result.SetValue(interview.GetMode() == InterviewMode::Windows); break;
    case Id::IsWeb: result.SetValue(interview.GetMode() == InterviewMode::Web); break;
    case Id::Key: result.SetValue(CCrypter::CodeNumber16(interview.GetSeed(), 0)); break;
    case Id::Language:
        result.SetValue(ValueType::Language, std::make_shared<CLanguage>(interview.GetLanguageId()));
        break;
    case Id::LastResultCode: result.SetValue(interview.GetMainInterviewCode()); break;
    case Id::LastSubResultCode: result.SetValue(interview.GetSecondaryInterviewCode()); break;
    case Id::Latitude: result.SetValue(interview.GetLatitude()); break;
    case Id::ListID: result.SetValue(interview.GetListId()); break;
    case Id::Longitude: result.SetValue(interview.GetLongitude()); break;
    // An offset of 3600 seconds is given as 86400.
    case Id::OffsetToUTC: result.SetValue(interview.GetCurrentUTCOffset() * kUtcOffsetFactor); break;
    case Id::OutOfQuotaQuestions: call.ReturnQuestions(OutOfQuotaEntries(interview)); break;
    case Id::PanelID: result.SetValue(interview.GetPanelId()); break;
    case Id::PercentCompletion: result.SetValue(percentage(MasquePosition::Completion)); break;
    case Id::PercentPosition: result.SetValue(percentage(MasquePosition::Position)); break;
    case Id::Progress: result.SetValue(percentage(MasquePosition::Progress)); break;
    // The value is 0 whatever the interview holds, even when it has no quota; the type alone marks
    // it as the quota object.
    case Id::Quota: result.SetScalar(ValueType::Quota, 0); break;
    case Id::Scenario: result.SetValue(ScenarioName(interview)); break;
    case Id::Seed: result.SetValue(interview.GetSeed()); break;
    case Id::StartTime: result.SetValue(interview.GetStartTime()); break;
    case Id::StartTimeUTC: result.SetValue(interview.GetStartTimeUTC()); break;
    default: break;
    }
    return true;
}

bool CMasqueLanguage::RunMethodInterview(CVeltoLanguage* language, int index, const TokenList& tokens, SlotList& slots,
                                         int&)
{
    CMasqueCall call(language, index, tokens, slots);
    switch (call.GetId<MasqueMethodId>()) {
    case MasqueMethodId::Duration: call.Result().SetValue(SumDurations(call)); break;
    case MasqueMethodId::GetFaceOS: call.Result().SetValue(CString()); break;
    case MasqueMethodId::IsSpeeder: call.Result().SetBoolean(call.Interview().IsSpeeder()); break;
    case MasqueMethodId::IsStraightliner: call.Result().SetBoolean(call.Interview().IsStraightliner()); break;
    default: break;
    }
    return true;
}

// Take four visible entries, answered, to ask, to ask and answered, with position 2. Completion
// counts answers anywhere: 2 of 4, or 50. Progress counts only answers before the position: 1 of
// 4, or 25. Position also leaves out the unanswered entry 1, which was passed over: 1 of 3, or
// about 33.3. Entries in other states count in no mode.
double CMasqueLanguage::GetMasquePercentageDone(const CMasqueSaisie& interview, int position, MasquePosition mode)
{
    int done = 0;
    int total = 0;
    for (int index = 0; index < interview.GetNbreReponse(); ++index) {
        const CReponse& entry = interview.GetReponse(index);
        const EntryState state = entry.GetTypeReponse();
        const CQuestion* question = interview.GetQuestionParNroReponse(index);
        if (question && !question->EstVisible()) {
            // A hidden question takes its sub-entries with it: at index 3 with 2 of them, the loop
            // goes on at 6. The lower bound matters, since a negative count would move the index
            // back and the loop might never end.
            index += std::clamp(entry.GetNbSousReponse(), 0, interview.GetNbreReponse());
        } else if (state == EntryState::ToAsk) {
            total += mode != MasquePosition::Position || index >= position;
        } else if (state == EntryState::Answered || state == EntryState::AskAgain) {
            ++total;
            // An entry to be asked again counts as done here just as an answered one does.
            done += mode == MasquePosition::Completion || index < position;
        }
    }
    // With nothing to count the result is 0, which avoids dividing by zero. The cast must come
    // before the division, or whole-number division would give 0 for anything short of complete.
    return total == 0 ? 0 : static_cast<double>(done) / total * 100;
}

}  // namespace velto
