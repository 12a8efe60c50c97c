#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "model/question.h"
#include "questionnaire/questionnaire.h"
#include "routing/filtre.h"
#include "screens/dom_element.h"
#include "screens/ecran.h"
#include "screens/screen_group.h"

namespace velto {

/// Builds a questionnaire, item by item in display order. Each step gives the object it made, to be adjusted further.
///
///     SurveyBuilder survey;
///     CQuestion& gender = survey.Single(u"Gender", {u"Man", u"Woman"});
///     survey.BeginLoop(u"Brands", LoopType::Table, {u"A", u"B"});
///     CQuestion& score = survey.Numeric(u"Score", 0, 10);
///     survey.End();
///     survey.Routing(RoutingType::DoNotAsk, gender, Has(gender, {1}), &score);
///     const CQuestionnaire& questionnaire = survey.Prepare();
///
/// Questions, responses and routings each get the ids 1, 2, 3 ... in the order in which they are made. The only
/// language is English, a question's caption is its shortcut, and "don't know" is not allowed, so an answer is
/// mandatory.
class SurveyBuilder {
public:
    static constexpr int32_t kEnglish = 2057;
    static constexpr int32_t kFrench = 1036;

    SurveyBuilder();

    CQuestion& Single(const CString& shortcut, const CStringArray& responses);
    CQuestion& Multiple(const CString& shortcut, const CStringArray& responses);
    CQuestion& Numeric(const CString& shortcut, double min = kEmptyNumber, double max = kEmptyNumber);
    CQuestion& Open(const CString& shortcut);
    CQuestion& Date(const CString& shortcut, DateType type = DateType::DateOnly);

    /// What follows lies inside, up to the matching End. The interview does not pause on a chapter or a table loop.
    CQuestion& BeginChapter(const CString& shortcut);
    CQuestion& BeginLoop(const CString& shortcut, LoopType type, const CStringArray& items);
    CQuestion& BeginCounterLoop(const CString& shortcut, int16_t maxIterations);
    void End();

    CModalite& Response(CQuestion& question, const CString& caption);
    /// Adds an "other" response to the latest closed question and, as its child, the open question that takes the text.
    CQuestion& SemiOpen(CQuestion& question, const CString& caption, const CString& shortcut);

    /// A routing that runs after its start question, behind those made before. No condition means always.
    CFiltre& Routing(RoutingType type, const CQuestion& start, std::unique_ptr<CConditionVirtual> condition = nullptr,
                     const CQuestion* target = nullptr);
    /// The same for a special list such as kStartAtEnd.
    CFiltre& Routing(RoutingType type, int32_t startId, std::unique_ptr<CConditionVirtual> condition = nullptr,
                     const CQuestion* target = nullptr);

    /// A classic screen in the last screen group; the first call makes a group for web and Windows interviews. Each
    /// question gets a caption and, below it, a control for each response or else one entry field.
    CEcran& Screen(const std::vector<const CQuestion*>& questions);
    /// The same with one response block in the place of each question's controls.
    CEcran& BlockScreen(const std::vector<const CQuestion*>& questions);
    /// Adds a line of 3000 by 300 twips below the screen's other elements.
    static CElement& Element(CEcran& screen, ScreenElementType type, const CQuestion* question = nullptr,
                             int32_t responseCode = 0);
    CScreenGroup& ScreenGroup(const CString& name);
    /// A DOM page, or a merging page for several questions. The questionnaire becomes one of the newest DOM version.
    CDOMElement& Page(const std::vector<const CQuestion*>& questions);
    /// A screen, or a page, of its own for every item at which the interview pauses and that has none yet.
    void Screens();
    void Pages();

    void Language(int32_t id);
    CQuestionnaire& Get() { return *m_questionnaire; }
    /// Prepares for interviewing, anew at each call.
    CQuestionnaire& Prepare();
    /// Ends the builder's use.
    std::unique_ptr<CQuestionnaire> Release() { return std::move(m_questionnaire); }

private:
    CQuestion& Add(ElementKind kind, QuestionType type, const CString& shortcut, const CStringArray& responses = {});
    CEcran& EmptyScreen(const std::vector<const CQuestion*>& questions);
    CDOMElement& Node(CDOMElement::Type type, int32_t questionId, CDOMElement* parent);
    std::vector<const CQuestion*> UnplacedQuestions() const;

    // A flat list rather than a tree: a node for each question would leave as many small holes spread through the
    // survey's memory once the builder is gone, and the blocks of the interviews that follow would land in them.
    std::vector<const CQuestion*> m_placed;
    std::unique_ptr<CQuestionnaire> m_questionnaire;
    int16_t m_indent = 1;
};

/// The id of a question's own response at a position from 1.
int32_t ResponseId(const CQuestion& question, int position);

/// A test of a closed question. Responses are positions from 1, or kDontKnowCode, kNotAskedCode and kSemiOpenCode.
std::unique_ptr<CCondition> ClosedTest(const CQuestion& question, ConditionType type,
                                       const std::vector<int>& responses);
std::unique_ptr<CCondition> Has(const CQuestion& question, const std::vector<int>& responses);
std::unique_ptr<CCondition> NumericTest(const CQuestion& question, ConditionType type, double first = kEmptyNumber,
                                        double second = kEmptyNumber);
/// A script in the stored form, which names questions by id: "^1^ > 5".
std::unique_ptr<CCondition> ScriptTest(const CString& script);

template <class... Children>
std::unique_ptr<CConditionBlock> Block(BlockLogicType logic, Children... children)
{
    auto block = std::make_unique<CConditionBlock>(logic);
    (block->AddCondition(std::move(children)), ...);
    return block;
}

}  // namespace velto
