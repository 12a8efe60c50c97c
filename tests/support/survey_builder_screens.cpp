/*
 * Adds classic screens and pages to the questionnaire that the builder holds. Screen and
 * BlockScreen start from EmptyScreen and fill it through Element, while Page hangs a tree of DOM
 * elements together through Node. EmptyScreen and Page record their questions in m_placed, and
 * UnplacedQuestions reads that record to tell Screens and Pages what is left to place, one
 * question at a time.
 */
#include "support/survey_builder.h"

#include <algorithm>
#include <functional>

namespace velto {
namespace {

constexpr double kLineWidth = 3000;
constexpr double kLineHeight = 300;

void AddControls(CEcran& screen, const CQuestion& question)
{
    using enum ScreenElementType;
    if (question.EstNumeriqueLibre())
        SurveyBuilder::Element(screen, Numeric, &question);
    else if (question.EstOuverte())
        SurveyBuilder::Element(screen, Open, &question);
    else if (question.EstDate())
        SurveyBuilder::Element(screen, question.GetDateType() == DateType::TimeOnly ? Time : Date, &question);
    // A table loop gets no response controls, even when it has responses.
    if (!question.EstAModalite() || question.Is(LoopType::Table))
        return;

    std::vector<const CModalite*> responses;
    question.GetAdrModalities(responses, false);
    for (const CModalite* response : responses) {
        // In a multiple question an exclusive response gets an option button but keeps the
        // Multiple selection type: of three responses with the last exclusive, two become check
        // boxes and one an option button, all three Multiple.
        const bool multiple = question.EstCommeUneMultiple();
        SurveyBuilder::Element(screen, multiple && !response->IsExclusive() ? CheckBox : OptionButton, &question,
                               response->GetCode())
            .SetTypeSelection(multiple ? SelectionType::Multiple : SelectionType::Single);
    }
}

}  // namespace

CScreenGroup& SurveyBuilder::ScreenGroup(const CString& name)
{
    const int index = m_questionnaire->AddScreenGroupFromSettings(std::make_unique<CGenerationSettings>(), true);
    CScreenGroup& group = *m_questionnaire->GetAdrScreenGroup(index);
    group.SetName(name);
    // Each group starts with nothing placed, so Screens can place the same questions again in a
    // second group.
    m_placed.clear();
    return group;
}

CEcran& SurveyBuilder::EmptyScreen(const std::vector<const CQuestion*>& questions)
{
    // This has to come before the questions are recorded, because ScreenGroup clears m_placed and
    // would drop them.
    if (m_questionnaire->GetScreenGroupCount() == 0)
        ScreenGroup(u"Screens");
    m_placed.insert(m_placed.end(), questions.begin(), questions.end());

    // Screens go to the group added last. The link is kept on both sides: the group lists the
    // screen's index and the screen holds the group's.
    const int group = m_questionnaire->GetScreenGroupCount() - 1;
    const int index = m_questionnaire->AddEcran(std::make_unique<CEcran>());
    m_questionnaire->GetAdrScreenGroup(group)->AddScreen(index);
    CEcran& screen = *m_questionnaire->GetAdrEcran(index);
    screen.SetGroup(group);
    return screen;
}

CElement& SurveyBuilder::Element(CEcran& screen, ScreenElementType type, const CQuestion* question,
                                 int32_t responseCode)
{
    auto element = std::make_unique<CElement>();
    element->SetType(type);
    element->SetCodeQuestion(question ? question->GetCodeQuestion() : 0);
    element->SetCodeModalite(responseCode);
    element->SetDynamicCaption(question != nullptr);
    // The count is read before the element is added, so the first element lies at 0 and the third
    // at 300 * 2 = 600.
    element->SetPosition({0, kLineHeight * screen.GetNbreElement(), kLineWidth, kLineHeight});
    return *screen.GetAdrElement(screen.AddElement(std::move(element)));
}

CEcran& SurveyBuilder::Screen(const std::vector<const CQuestion*>& questions)
{
    CEcran& screen = EmptyScreen(questions);
    for (const CQuestion* question : questions) {
        Element(screen, ScreenElementType::Caption, question);
        AddControls(screen, *question);
    }
    return screen;
}

CEcran& SurveyBuilder::BlockScreen(const std::vector<const CQuestion*>& questions)
{
    CEcran& screen = EmptyScreen(questions);
    for (const CQuestion* question : questions) {
        Element(screen, ScreenElementType::Caption, question);
        Element(screen, ScreenElementType::ResponseBlock, question);
    }
    return screen;
}

CDOMElement& SurveyBuilder::Node(CDOMElement::Type type, int32_t questionId, CDOMElement* parent)
{
    auto element = std::make_unique<CDOMElement>();
    element->SetType(type);
    element->SetQuestionId(questionId);
    CDOMElement& added = *m_questionnaire->GetAdrDOMElement(m_questionnaire->AppendDOMElement(std::move(element)));
    // Without a parent the element is appended to the questionnaire but adopted by no other
    // element.
    if (parent)
        parent->RawAdoptChild(-1, &added);
    return added;
}

CDOMElement& SurveyBuilder::Page(const std::vector<const CQuestion*>& questions)
{
    int major = 0;
    int minor = 0;
    CQuestionnaire::GetNewestFileVersion6(major, minor);
    m_questionnaire->SetMajorVersion(major);
    m_questionnaire->SetMinorVersion(minor);
    m_placed.insert(m_placed.end(), questions.begin(), questions.end());

    using Type = CDOMElement::Type;
    // One question gives a plain page. Any other number gives a merging page with a page for each
    // question below it; an empty list thus returns an empty merging page, and `page` is never
    // dereferenced while null.
    CDOMElement* merging = questions.size() == 1 ? nullptr : &Node(Type::MergingPage, -1, nullptr);
    CDOMElement* page = nullptr;
    for (const CQuestion* question : questions) {
        const int32_t id = question->GetCodeQuestion();
        page = &Node(Type::Page, id, merging);
        CDOMElement& container = Node(Type::Question, id, page);
        Node(Type::Caption, id, &container);
        if (!question->IsChapter())
            Node(Type::Control, id, &container);
        // The questions come in as const, so the questionnaire's own object is looked up by id to
        // be changed.
        if (CQuestion* own = nullptr; merging && m_questionnaire->FindQuestionById(id, own))
            own->SetMergingPageElementId(merging->GetId());
    }
    return merging ? *merging : *page;
}

std::vector<const CQuestion*> SurveyBuilder::UnplacedQuestions() const
{
    // A sorted copy serves the binary search and leaves m_placed in order of placing; duplicates
    // in it do no harm. Questions are matched by address, so a copy of a question would not count
    // as placed.
    std::vector<const CQuestion*> placed = m_placed;
    // Pointers to separate objects are ordered only by std::less.
    std::sort(placed.begin(), placed.end(), std::less<>());
    std::vector<const CQuestion*> questions;
    for (int index = 0; index < m_questionnaire->GetNbreQuestion(); ++index) {
        const CQuestion& question = m_questionnaire->GetQuestion(index);
        if ((question.IsQuestion() || question.EstArret()) &&
            !std::binary_search(placed.begin(), placed.end(), &question, std::less<>()))
            questions.push_back(&question);
    }
    return questions;
}

void SurveyBuilder::Screens()
{
    // The list is complete before the first screen is made, so the loop is not disturbed as Screen
    // adds to m_placed.
    for (const CQuestion* question : UnplacedQuestions())
        Screen({question});
}

void SurveyBuilder::Pages()
{
    for (const CQuestion* question : UnplacedQuestions())
        Page({question});
}

}  // namespace velto
