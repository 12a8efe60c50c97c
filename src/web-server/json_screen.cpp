// Screens and final pages as JSON objects.

#include "foundation/data_object.h"
#include "interview-script/masque_language.h"
#include "interview/entry_error.h"
#include "model/question.h"
#include "model/survey_tag.h"
#include "screens/ecran_virtual.h"
#include "web-pages/internet_options.h"
#include "web-server/http_masque_server_virtual.h"

namespace velto {
namespace {

/// What the client must send back to reach the interview.
CDataObject AddressOf(const CHttpMasqueSaisie& interview)
{
    // The keys "survey" and "interview" are the ones that the NextPage and PreviousPage actions
    // read from the body, so both sides must change together.
    CDataObject json;
    json[u"survey"] = interview.GetHttpQuestionnaire().GetSurveyUrlValue();
    json[u"interview"] = CInternetOptions::RemoveCrossScriptAttackInValue(interview.GetPassword());
    return json;
}

CDataObject ErrorObject(const CMasqueEntryError& error)
{
    CDataObject json;
    json[u"response"] = error.GetPosition();
    json[u"error"] = error.GetMessage();
    json[u"code"] = int{error.GetCode()};
    json[u"blocking"] = error.IsBlocking();
    return json;
}

CDataObject TagNames(const std::vector<int32_t>& tagIds, const CQuestionnaire& questionnaire)
{
    // Starts as an array so that a question without tags yields an empty list rather than a null.
    CDataObject names = CDataObject::MakeEmptyArray();
    for (const int32_t id : tagIds) {
        // An id that the questionnaire does not know is passed over. The list can thus be shorter
        // than the ids, and its places do not correspond to theirs.
        if (int index = -1; questionnaire.FindTagById(id, index))
            names.PushLast(questionnaire.GetTag(index).GetName());
    }
    return names;
}

/// Captions carry the author's markup, so a client shows them as HTML.
CString TranslateCaption(const CMasqueSaisie& interview, CMixedText caption, int entry, int32_t responseCode = -1)
{
    // The context that guides the translation also supplies the target for the escaping, so the
    // two cannot disagree. A response code of -1 means that the caption belongs to the question
    // itself.
    const TranslateContext context{.position = entry, .responseCode = responseCode, .target = TextTarget::Html};
    return interview.TranslateMixed(std::move(caption), context).Escaped(context.target);
}

CDataObject ResponseObject(const CMasqueSaisie& interview, int entry, const CMasqueModality& item, bool hasOwnInput)
{
    CDataObject json;
    json[u"id"] = item.GetCode();
    json[u"index"] = item.GetIndex();
    json[u"entryCode"] = item.GetEntryCode();
    json[u"caption"] =
        TranslateCaption(interview, item.GetMixedLongCaption(interview.GetLanguageId()), entry, item.GetCode());
    json[u"isExclusive"] = item.IsExclusive();
    json[u"resourceUrl"] = item.GetResourceUrl();
    json[u"factor"] = item.GetValue();
    json[u"isSelected"] = item.IsSelected();
    json[u"rank"] = item.GetRank();
    json[u"tags"] = TagNames(item.GetTags(), *interview.GetQuestionnaire());
    // Present only where each response has an input of its own, named with the response's code.
    // Otherwise QuestionObject gives one name for the whole question, so a client finds the name
    // in one place or the other, never in both.
    if (hasOwnInput)
        json[u"inputName"] = CInternetOptions::GetInputName(entry, interview, item.GetCode(), {});
    return json;
}

CDataObject ResponseObjects(const CMasqueSaisie& interview, int entry, const CQuestion& question)
{
    CDataObject responses = CDataObject::MakeEmptyArray();
    ResponseItems items;
    if (!interview.CreateResponsesArray(entry, items, true, true, -1, -1))
        return responses;
    // Must come before the loop, because ResponseObject copies the selection and rank that each
    // item holds at that moment.
    interview.ReadDataForResponsesArray(entry, items, entry, true, nullptr);
    for (const auto& item : items)
        responses.PushLast(ResponseObject(interview, entry, *item, question.EstCommeUneMultiple()));
    return responses;
}

void AddLimits(CDataObject& json, const CQuestion& question)
{
    // The same two keys change meaning with the kind of question. For a free number they bound the
    // value itself. For a question with responses they bound how many may be chosen: 1 and 3 mean
    // one to three responses, not codes 1 to 3. An open question gets a maximum only, and any
    // other kind gets neither key, so a client must look at the type first.
    if (question.EstNumeriqueLibre()) {
        json[u"minValue"] = question.GetBorneMin();
        json[u"maxValue"] = question.GetBorneMax();
    } else if (question.EstAModalite()) {
        json[u"minValue"] = int{question.GetNbMinReponse()};
        json[u"maxValue"] = int{question.GetNbMaxReponse()};
    } else if (question.EstOuverte()) {
        json[u"maxValue"] = int{question.GetNbreDecimal()};
    }
}

CDataObject QuestionObject(const CMasqueSaisie& interview, int entry, const CQuestion& question)
{
    const int32_t language = interview.GetLanguageId();
    CDataObject json;
    json[u"shortcut"] = question.GetShortcut();
    json[u"shortCaption"] = TranslateCaption(interview, CMixedText(question.GetShortCaption(language)), entry);
    json[u"longCaption"] = TranslateCaption(interview, CMixedText(question.GetLongCaption(language)), entry);
    json[u"type"] = CMasqueLanguage::GetQuestionType(question);
    json[u"userData"] = question.GetUserData();
    json[u"tags"] = TagNames(question.GetTags(), *interview.GetQuestionnaire());
    json[u"isAllowDK"] = question.EstNonReponse();
    AddLimits(json, question);
    if (!question.EstCommeUneMultiple())
        json[u"inputName"] = CInternetOptions::GetInputName(entry, interview, {});
    // A client must expect these three keys to be absent for a question without responses.
    if (question.EstAModalite()) {
        json[u"isMultiple"] = question.EstCommeUneMultiple();
        json[u"isOrdered"] = question.EstClasse();
        json[u"responses"] = ResponseObjects(interview, entry, question);
    }
    return json;
}

CDataObject QuestionObjects(const CMasqueSaisie& interview, const CEcranVirtual& screen)
{
    // The set puts the questions in ascending order of entry and holds each entry once.
    std::set<int> entries;
    screen.FindEntryPositions(entries, interview);
    CDataObject questions = CDataObject::MakeEmptyArray();
    for (const int entry : entries) {
        // A position to which no question belongs is left out of the list.
        if (const CQuestion* question = interview.GetQuestionParNroReponse(entry))
            questions.PushLast(QuestionObject(interview, entry, *question));
    }
    return questions;
}

}  // namespace

void CHttpMasqueServerVirtual::ShowScreenInJson(CHttpInputVirtual& /*request*/, CHttpOutputVirtual& response,
                                                const WebInterviewPtr& interview, CEcranVirtual* screen,
                                                const EntryErrorList& errors)
{
    // The attempt is counted on each call, including when the same screen is shown again with
    // errors.
    interview->AddAttemptForScreen();
    CDataObject json = AddressOf(*interview);
    // The client sends this back as "position" with its next action, where it tells which page is
    // being committed.
    json[u"position"] = interview->GetReponseActive();
    // The key is created by the first error, so a screen without errors has no "error" key at all,
    // not an empty list.
    for (const auto& error : errors)
        json[u"error"].PushLast(ErrorObject(*error));
    // The screen is dereferenced without a test, so the caller must have found one.
    json[u"questions"] = QuestionObjects(*interview, *screen);
    response.SendJson(json.ToJson());
}

void CHttpMasqueServerVirtual::ShowJsonFinalPage(CHttpOutputVirtual& response, const WebInterviewPtr& interview,
                                                 const CString& page)
{
    // A final page carries "page" but neither "position" nor "questions", which lets a client tell
    // it from a screen.
    CDataObject json = AddressOf(*interview);
    json[u"page"] = page;
    response.SendJson(json.ToJson());
}

}  // namespace velto
