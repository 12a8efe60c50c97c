// The actions of live routing in the two forms in which a page receives them.

#include "foundation/data_object.h"
#include "foundation/json_parser.h"
#include "foundation/static_tools.h"
#include "interview/masque_saisie.h"
#include "model/question.h"
#include "platform/numbers.h"
#include "questionnaire/questionnaire.h"
#include "web-pages/internet_options.h"
#include "web-pages/masque_ajax_impact.h"

namespace velto {
namespace {

using Action = CMasqueAjaxImpact::StructAction;
using ActionType = CMasqueAjaxImpact::ActionType;

/// Null for an entry without a question. A position that is no entry throws.
const CQuestion* QuestionAt(const CMasqueSaisie& interview, int entry)
{
    // Minus one is the one index that means no question; other values go on to GetQuestion.
    const int index = interview.GetReponse(entry).GetNroQuestion();
    return index == -1 ? nullptr : &interview.GetQuestionnaire()->GetQuestion(index);
}

CString Quoted(const CString& text)
{
    return u'"' + CInternetOptions::FormatStringForXHTML(text, false) + u'"';
}

CString IdsArgument(const std::vector<int32_t>& ids)
{
    CString list;
    for (const int32_t id : ids) {
        if (!list.IsEmpty())
            list += u", ";
        AppendInteger(list, id);
    }
    // One id stays bare and several become an array: 5 gives 5, while 5 and 7 give [5, 7]. An
    // empty list gives an empty argument, so Statement then writes setValuesById().
    return ids.size() > 1 ? u'[' + list + u']' : list;
}

/// As the entry's field holds it, so that it reads the same when it is posted back.
CString FieldText(const Action& action, const CMasqueSaisie& interview)
{
    // Tested before the type, since number or dateTime then holds no real value. The empty text
    // makes Statement write setValue with an empty string.
    if (action.noAnswer)
        return {};
    if (action.type == ActionType::SetValueNumeric)
        return CStaticTools::ToStringForPrint(action.number, true);
    // The format follows the language of the interview, unlike the fixed one that
    // BuildJsonQuestionValue sends. VAR_DATEVALUEONLY leaves the time out.
    if (action.type == ActionType::SetValueDateTime)
        return action.dateTime.Format(VAR_DATEVALUEONLY, static_cast<LCID>(interview.GetLanguageId()));
    return action.text;
}

/// Empty for an action that has no statement.
CString Statement(const Action& action, const CMasqueSaisie& interview)
{
    CString call;
    switch (action.type) {
    case ActionType::ShowQuestion: call = u"show()"; break;
    case ActionType::HideQuestion: call = u"hide()"; break;
    case ActionType::SetValueClosed: call = Formatted(u"setValuesById(%s)", IdsArgument(action.responseIds)); break;
    case ActionType::SetValueNumeric:
    case ActionType::SetValueOpen:
    case ActionType::SetValueDateTime: call = Formatted(u"setValue(%s)", Quoted(FieldText(action, interview))); break;
    // Returns at once because an alert belongs to the page, so the check on the entry's question
    // below must not drop it.
    case ActionType::Message: return Formatted(u"alert(%s);", Quoted(action.text));
    // Reorderings, reloads, captions and custom events are among the types that exist only as
    // JSON; the empty text tells CreateAjaxCalls to skip them.
    default: return {};
    }
    // The entry position is the index on the page: showing entry 4 gives
    // QuestionHandler.all[4].show(); and an entry without a question gives no statement.
    return QuestionAt(interview, action.entry) ? Formatted(u"QuestionHandler.all[%d].%s;", action.entry, call)
                                               : CString();
}

CDataObject BuildJsonQuestion(const CQuestion& question, int entry)
{
    CDataObject json;
    json[u"id"] = question.GetCodeQuestion();
    json[u"inputCode"] = entry;
    json[u"shortcut"] = question.GetShortcut();
    return json;
}

/// Null when the question has no such response.
CDataObject BuildJsonResponse(const CQuestion& question, int32_t id)
{
    CDataObject json;
    // The object is filled only when the lookup succeeds, so an unknown id leaves it null and
    // BuildJsonResponses can skip it.
    if (const CModalite* response = nullptr; question.FindModaliteById(id, response)) {
        json[u"id"] = response->GetCode();
        json[u"inputCode"] = id;
        json[u"entryCode"] = response->GetEntryCode();
    }
    return json;
}

CDataObject BuildJsonResponses(const CQuestion& question, const std::vector<int32_t>& ids)
{
    // Starts as an array and not as null, so that a list without a known response is still an
    // array. Ids 3 and 99, with only 3 known, give an array of one.
    CDataObject responses = CDataObject::MakeEmptyArray();
    for (const int32_t id : ids) {
        if (CDataObject response = BuildJsonResponse(question, id); !response.IsNull())
            responses.PushLast(std::move(response));
    }
    return responses;
}

CDataObject BuildJsonQuestionValue(const CQuestion& question, const Action& action)
{
    // Covers the empty number and the dates recorded by AddSetValueDateTimeNR. A closed question
    // shows its missing answer through an empty list instead.
    if (action.noAnswer)
        return nullptr;
    switch (action.type) {
    case ActionType::SetValueNumeric: return action.number;
    case ActionType::SetValueOpen: return action.text;
    case ActionType::SetValueClosed: {
        CDataObject responses = BuildJsonResponses(question, action.responseIds);
        // Null stands for no answer here as well, so an empty array is not sent.
        return responses.GetArray().empty() ? CDataObject() : std::move(responses);
    }
    case ActionType::SetValueDateTime:
        // Fixed formats, whatever the language of the interview: a quarter past two in the
        // afternoon gives 14:15:00 as the time.
        return CDataObject(CDataObject::ObjectMap{{u"date", action.dateTime.Format(u"%Y-%m-%d")},
                                                  {u"time", action.dateTime.Format(u"%H:%M:%S")}});
    default: return nullptr;
    }
}

CString GetRoutingName(ActionType type)
{
    switch (type) {
    case ActionType::StartRecording: return u"startRecording";
    case ActionType::StopRecording: return u"stopRecording";
    case ActionType::ExecuteSQLQuery: return u"startSQLQuery";
    case ActionType::StartProgram: return u"startProgram";
    case ActionType::SendEmail: return u"sendEmail";
    case ActionType::StartPredictive: return u"startPredictive";
    default: return {};
    }
}

CDataObject ActionObject(const char16_t* name, CDataObject::ObjectMap members = {})
{
    members[u"action"] = name;
    return CDataObject(std::move(members));
}

/// An action on the question of an entry; null when the entry has none.
CDataObject QuestionActionObject(const Action& action, const CMasqueSaisie& interview)
{
    const CQuestion* question = QuestionAt(interview, action.entry);
    if (!question)
        return nullptr;
    CDataObject json;
    switch (action.type) {
    case ActionType::ShowQuestion: json = ActionObject(u"showQuestion"); break;
    case ActionType::HideQuestion: json = ActionObject(u"hideQuestion"); break;
    case ActionType::ChangeResponsesOrder:
        json = ActionObject(u"changeResponsesOrder", {{u"order", BuildJsonResponses(*question, action.order)}});
        break;
    case ActionType::IgnoreResponses:
        json = ActionObject(u"showResponses", {{u"order", BuildJsonResponses(*question, action.responseIds)}});
        break;
    default: json = ActionObject(u"setValue", {{u"value", BuildJsonQuestionValue(*question, action)}});
    }
    json[u"question"] = BuildJsonQuestion(*question, action.entry);
    return json;
}

CDataObject QuestionOrderObject(const Action& action, const CMasqueSaisie& interview)
{
    CDataObject order = CDataObject::MakeEmptyArray();
    for (const int entry : action.order) {
        // An entry without a question is skipped, and the rest keep their order.
        if (const CQuestion* question = QuestionAt(interview, entry))
            order.PushLast(BuildJsonQuestion(*question, entry));
    }
    return ActionObject(u"changeQuestionsOrder", {{u"order", std::move(order)}});
}

CDataObject InfoObject(const Action& action)
{
    // Only AddExecuteSQLQuery sets the error flag, so the other routings report success.
    CDataObject json = ActionObject(
        u"info", {{u"routing", GetRoutingName(action.type)}, {u"state", action.error ? u"error" : u"success"}});
    if (!action.text.IsEmpty())
        json[u"message"] = action.text;
    return json;
}

CDataObject CustomObject(const Action& action)
{
    // Holds the plain text until the parser stores its result here, so that text which parses is
    // sent as a JSON structure and not as one string.
    CDataObject response = action.text;
    CJSONParser().Parse(action.text, response);
    return ActionObject(u"custom", {{u"response", std::move(response)}});
}

CDataObject ToJson(const Action& action, const CMasqueSaisie& interview)
{
    using enum CMasqueAjaxImpact::ActionType;
    // Without a default, compilers that check switches over an enumeration can point out a type
    // that has no case yet.
    switch (action.type) {
    case ShowQuestion:
    case HideQuestion:
    case SetValueNumeric:
    case SetValueClosed:
    case SetValueOpen:
    case SetValueDateTime:
    case ChangeResponsesOrder:
    case IgnoreResponses: return QuestionActionObject(action, interview);
    case Message: return ActionObject(u"showMessage", {{u"message", action.text}, {u"blocking", action.blocking}});
    case ChangeQuestionsOrder: return QuestionOrderObject(action, interview);
    case SetLanguage:
    case SetScenario:
    case SetScreenGroup:
    // The page is loaded anew, so the number kept in numberValue is not sent.
    case SetNextConjointCard: return ActionObject(u"reload");
    case StartRecording:
    case StopRecording:
    case ExecuteSQLQuery:
    case StartProgram:
    case SendEmail:
    case StartPredictive: return InfoObject(action);
    case LiveCaption:
        return ActionObject(u"updateCaption", {{u"selector", action.selector}, {u"caption", action.text}});
    case CustomEvent: return CustomObject(action);
    }
    return nullptr;
}

}  // namespace

// Types without a statement fall away, and the others are added behind what the array already
// holds. The list is thinned in place first, so a second call finds nothing more to drop.
void CMasqueAjaxImpact::CreateAjaxCalls(const CMasqueSaisie& interview, CStringArray& statements)
{
    RemoveSuperfluousCalls();
    for (const Action& action : m_actions) {
        if (CString statement = Statement(action, interview); !statement.IsEmpty())
            statements.push_back(std::move(statement));
    }
}

CDataObject CMasqueAjaxImpact::GetJsonObject(const CMasqueSaisie& interview)
{
    RemoveSuperfluousCalls();
    // Stays null when no action yields an object, so a caller must expect null and not an empty
    // array.
    CDataObject actions;
    for (const Action& action : m_actions) {
        if (CDataObject json = ToJson(action, interview); !json.IsNull())
            actions.PushLast(std::move(json));
    }
    return actions;
}

}  // namespace velto
