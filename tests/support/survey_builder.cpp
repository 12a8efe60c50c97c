/*
 * Builds a questionnaire by appending items, responses and routings in the order of the calls, and
 * makes the conditions that routings test. The item methods all go through Add, which places an
 * item by the current indent; the Begin methods raise that indent and End lowers it. Response
 * numbers the responses across the whole questionnaire, and the condition functions turn positions
 * within a question into those numbers. The builder owns the questionnaire until Release hands it
 * over.
 */
#include "support/survey_builder.h"

#include "model/language.h"

namespace velto {
namespace {

std::unique_ptr<CCondition> Leaf(ConditionType type, int32_t questionId)
{
    auto leaf = std::make_unique<CCondition>();
    leaf->SetConditionType(type);
    leaf->SetQuestionId(questionId);
    return leaf;
}

}  // namespace

// Captions are stored under the default language, so one has to exist before the first item is
// added.
SurveyBuilder::SurveyBuilder() : m_questionnaire(std::make_unique<CQuestionnaire>())
{
    Language(kEnglish);
}

void SurveyBuilder::Language(int32_t id)
{
    auto language = std::make_unique<CLanguage>(static_cast<uint32_t>(id));
    // Only the first language becomes the default; later ones leave it as it is.
    language->SetDefault(m_questionnaire->GetLanguageCount() == 0);
    m_questionnaire->AddLanguage(std::move(language));
}

CQuestion& SurveyBuilder::Add(ElementKind kind, QuestionType type, const CString& shortcut,
                              const CStringArray& responses)
{
    // The questionnaire takes ownership, and the question is then fetched back by its index and
    // filled in place.
    CQuestion& question =
        *m_questionnaire->GetAdrQuestion(m_questionnaire->AppendQuestion(std::make_unique<CQuestion>()));
    question.SetTypeElement(kind);
    question.SetTypeQuestion(type);
    question.SetShortcut(shortcut);
    question.SetIndent(m_indent);
    question.SetCurrentlyMoving(false);
    question.SetLongCaption(m_questionnaire->GetDefaultLanguageId(), shortcut);
    // Responses come after the kind and type, because Response asks the question whether it is a
    // loop.
    for (const CString& caption : responses)
        Response(question, caption);
    return question;
}

// Codes come from a counter of the questionnaire, not of the question. After a first question with
// two responses, coded 1 and 2, the next question's responses start at 3.
CModalite& SurveyBuilder::Response(CQuestion& question, const CString& caption)
{
    m_questionnaire->SetCodeModaliteMax(m_questionnaire->GetCodeModaliteMax() + 1);
    auto response = std::make_unique<CModalite>();
    response->SetCode(m_questionnaire->GetCodeModaliteMax());
    response->SetLocalisedLongCaption(m_questionnaire->GetDefaultLanguageId(), caption);
    const int index = question.AddModalite(std::move(response));
    // The limit follows the number of responses, so a lower limit set by a test is overwritten
    // when another response is added. Set it after the last one.
    if (question.EstMultiple() || question.IsLoop())
        question.SetNbMaxReponse(static_cast<int16_t>(question.GetNbreModalite()));
    return *question.GetAdrModalite(index);
}

CQuestion& SurveyBuilder::Single(const CString& shortcut, const CStringArray& responses)
{
    return Add(ElementKind::Question, QuestionType::Closed, shortcut, responses);
}

CQuestion& SurveyBuilder::Multiple(const CString& shortcut, const CStringArray& responses)
{
    CQuestion& question = Single(shortcut, responses);
    question.SetMultiple(true);
    // The responses were added while the question was still single choice, when Response leaves
    // the limit alone, so it is set here.
    question.SetNbMaxReponse(static_cast<int16_t>(responses.size()));
    return question;
}

CQuestion& SurveyBuilder::Numeric(const CString& shortcut, double min, double max)
{
    CQuestion& question = Add(ElementKind::Question, QuestionType::Numeric, shortcut);
    question.SetBorneMin(min);
    question.SetBorneMax(max);
    return question;
}

CQuestion& SurveyBuilder::Open(const CString& shortcut)
{
    return Add(ElementKind::Question, QuestionType::Open, shortcut);
}

CQuestion& SurveyBuilder::Date(const CString& shortcut, DateType type)
{
    CQuestion& question = Add(ElementKind::Question, QuestionType::Date, shortcut);
    question.SetDateType(type);
    return question;
}

CQuestion& SurveyBuilder::BeginChapter(const CString& shortcut)
{
    CQuestion& chapter = Add(ElementKind::Chapter, QuestionType::Unset, shortcut);
    chapter.SetArret(false);
    // Raised only after the chapter is added, so the chapter stays on the outer level and what
    // follows lies one deeper.
    ++m_indent;
    return chapter;
}

CQuestion& SurveyBuilder::BeginLoop(const CString& shortcut, LoopType type, const CStringArray& items)
{
    CQuestion& loop = Add(ElementKind::Loop, QuestionType::Unset, shortcut, items);
    loop.SetTypeQuestion(type);
    loop.SetArret(type != LoopType::Table);
    // "Don't know" is how a respondent leaves an iteration loop early.
    loop.SetNonReponse(type == LoopType::Iteration);
    ++m_indent;
    return loop;
}

CQuestion& SurveyBuilder::BeginCounterLoop(const CString& shortcut, int16_t maxIterations)
{
    CQuestion& loop = BeginLoop(shortcut, LoopType::Counter, {});
    // A counter loop has no items from which Response could derive a limit, so the limit is given
    // directly.
    loop.SetNbMaxReponse(maxIterations);
    return loop;
}

// Nothing checks the balance: each Begin needs exactly one End, or later items land on the wrong
// level.
void SurveyBuilder::End()
{
    --m_indent;
}

// The text question is appended at the end of the questionnaire, so it lies directly below its
// parent only if nothing was added in between. The link is kept on both sides: the text question
// holds the response's code, and the response holds the question's id.
CQuestion& SurveyBuilder::SemiOpen(CQuestion& question, const CString& caption, const CString& shortcut)
{
    CModalite& response = Response(question, caption);
    CQuestion& text = Open(shortcut);
    // The level comes from the parent and not from the current indent, which stays as it was. With
    // a parent on level 1 the text is on level 2, and the next item is back on level 1.
    text.SetIndent(static_cast<int16_t>(question.GetIndent() + 1));
    text.SetCurrentlyMoving(false);
    text.SetSemiOpenResponseId(response.GetCode());
    response.SetSemiOpen(true);
    response.SetSemiOpenQuestionID(text.GetCodeQuestion());
    return text;
}

CFiltre& SurveyBuilder::Routing(RoutingType type, const CQuestion& start, std::unique_ptr<CConditionVirtual> condition,
                                const CQuestion* target)
{
    return Routing(type, start.GetCodeQuestion(), std::move(condition), target);
}

CFiltre& SurveyBuilder::Routing(RoutingType type, int32_t startId, std::unique_ptr<CConditionVirtual> condition,
                                const CQuestion* target)
{
    auto routing = std::make_unique<CFiltre>();
    routing->SetTypeFiltre(type);
    routing->SetCodeQuestionDepart(startId);
    // A routing without a target stores -1.
    routing->SetCodeQuestionArrivee(target ? target->GetCodeQuestion() : -1);
    // The count is read before the routing is added, so the first gets order 0 and the second 1.
    routing->SetRoutingOrder(m_questionnaire->GetNbreFiltre());
    routing->SetConditionObject(condition ? std::move(condition) : Leaf(ConditionType::Always, startId));
    return *m_questionnaire->GetAdrFiltre(m_questionnaire->AddFiltre(std::move(routing)));
}

CQuestionnaire& SurveyBuilder::Prepare()
{
    m_questionnaire->PrepareSurveyForCollection(true);
    return *m_questionnaire;
}

// Positions start at 1 and the list at 0, so position 2 reads index 1. Position 0 is not valid.
int32_t ResponseId(const CQuestion& question, int position)
{
    return question.GetModalite(position - 1).GetCode();
}

std::unique_ptr<CCondition> ClosedTest(const CQuestion& question, ConditionType type, const std::vector<int>& responses)
{
    auto leaf = Leaf(type, question.GetCodeQuestion());
    // A negative number is a special code and is stored unchanged; any other is a position. For a
    // question whose responses have the codes 6 to 10, position 2 is stored as 7.
    for (const int response : responses)
        leaf->AddResponseId(response < 0 ? response : ResponseId(question, response));
    return leaf;
}

std::unique_ptr<CCondition> Has(const CQuestion& question, const std::vector<int>& responses)
{
    return ClosedTest(question, ConditionType::Has, responses);
}

// Both bounds are stored whatever the type; a test that needs fewer leaves the rest at
// kEmptyNumber.
std::unique_ptr<CCondition> NumericTest(const CQuestion& question, ConditionType type, double first, double second)
{
    auto leaf = Leaf(type, question.GetCodeQuestion());
    leaf->SetValueMin(first);
    leaf->SetValueMax(second);
    return leaf;
}

// The script names its own questions, so the leaf carries kNoStartQuestion in place of a question
// id.
std::unique_ptr<CCondition> ScriptTest(const CString& script)
{
    auto leaf = Leaf(ConditionType::Script, kNoStartQuestion);
    leaf->SetScript(script);
    return leaf;
}

}  // namespace velto
