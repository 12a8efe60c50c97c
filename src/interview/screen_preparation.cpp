#include <algorithm>
#include <array>

#include "design-packages/qmc_control.h"
#include "interview/masque_saisie.h"
#include "model/media_resource.h"
#include "model/question.h"
#include "questionnaire/questionnaire.h"
#include "screens/dom_element.h"
#include "screens/ecran.h"
#include "screens/screen_group.h"
#include "web-pages/internet_page_state.h"

namespace velto {

/// Finds which entry of a question a screen stands for: the one in the current loop iteration, else the next one, else
/// the last one before. The iterations that it meets are checked for skipping on the way.
class CMasqueSaisie::ScreenEntryFinder {
public:
    ScreenEntryFinder(CMasqueSaisie& interview, const CEcranVirtual& screen, CMasqueAjaxImpact* impact)
        : m_interview(interview), m_impact(impact), m_current(interview.GetReponseActive())
    {
        std::set<int32_t> ids;
        screen.GetUsedQuestionIDs(ids, *interview.GetQuestionnaire());
        for (const int32_t id : ids) {
            if (int index = -1; interview.GetQuestionnaire()->FindQuestionById(id, index))
                m_questionIndexes.push_back(index);
        }
        if (std::vector<int> loops; interview.IsResponseInsideLoop(m_current, loops))
            m_iteration = loops.front();
    }

    /// The screen's questions, in the order of their ids.
    const std::vector<int>& GetQuestionIndexes() const { return m_questionIndexes; }

    /// Both map each question id to a position, or to -1. A classic screen is prepared only where the interview
    /// stands on an entry.
    std::map<int32_t, int> FindForScreen()
    {
        if (m_current < 0 && !m_questionIndexes.empty())
            ThrowInvalidArgument();
        return FindAll();
    }
    std::map<int32_t, int> FindForPage() { return FindAll(); }

private:
    enum class Verdict { TakeAndGoOn, TakeAndStop };

    std::map<int32_t, int> FindAll()
    {
        // A screen shown where the walk stopped stands for the entry there, on classic screens and pages alike; the
        // searches below find the other entries of the screen around it. Left to them, a page of a loop that asks for
        // an item each iteration, inside another loop, took the iteration after the one the walk stood on, and every
        // post of the page answered that one and left the interview where it was.
        const int standing =
            m_interview.IsStoppableOnPosition(m_current) ? m_interview.GetReponse(m_current).GetNroQuestion() : -1;
        std::map<int32_t, int> positions;
        for (const int index : m_questionIndexes) {
            const CQuestion& question = m_interview.GetQuestionnaire()->GetQuestion(index);
            if (index == standing) {
                CheckIterationOf(m_current);
                positions[question.GetCodeQuestion()] = m_current;
                continue;
            }
            const int position = FindAhead(question);
            positions[question.GetCodeQuestion()] = position != -1 ? position : FindBehind(question);
        }
        return positions;
    }

    // Classic screens and pages bind the same entries. An answered entry is taken as one still to ask is, rather than
    // passed over for a later one: the preparation applies the value routings of every entry up to the last one shown,
    // so a screen that reached past answered entries ran the routings of entries that the walk had not reached, before
    // the respondent had answered again what they read. And a loop that asks for an item each iteration is looked for
    // within the iteration of the enclosing loop that the walk stands in, not in the next one, whose routings on
    // arrival then found the values that they set already set.
    int FindAhead(const CQuestion& question)
    {
        if (m_iteration != -1) {
            const int64_t last = int64_t{m_iteration} + m_interview.GetReponse(m_iteration).GetNbSousReponse();
            const int position =
                question.Is(LoopType::Iteration)
                    ? FindIterationOfItem(question, last)
                    : Scan(question, m_iteration + 1, last, [](const CReponse&) { return Verdict::TakeAndStop; });
            if (position != -1)
                return position;
        }
        return Scan(question, std::max(m_current, 0), INT32_MAX,
                    [this](const CReponse& entry) { return Judge(entry); });
    }

    /// Of the iterations of a loop that asks for an item each iteration, within the current iteration of the enclosing
    /// loop: the first not skipped at or after the position, else the last not skipped before it, else the last.
    int FindIterationOfItem(const CQuestion& question, int64_t last)
    {
        const CEntryList& entries = m_interview.m_entries;
        const int32_t id = question.GetCodeQuestion();
        int before = -1;
        int any = -1;
        for (int at = entries.FindFrom(id, m_iteration + 1); at != -1 && at <= last;
             at = entries.FindFrom(id, at + 1)) {
            CheckIterationOf(at);
            any = at;
            if (entries[at].EstTypeReponseSautee())
                continue;
            if (at >= m_current)
                return at;
            before = at;
        }
        return before != -1 ? before : any;
    }

    Verdict Judge(const CReponse& entry) const
    {
        return m_interview.IsShownAmong(entry, m_questionIndexes) ? Verdict::TakeAndStop : Verdict::TakeAndGoOn;
    }

    template <class Decide>
    int Scan(const CQuestion& question, int first, int64_t last, Decide decide)
    {
        const CEntryList& entries = m_interview.m_entries;
        const int32_t id = question.GetCodeQuestion();
        int found = -1;
        for (int at = entries.FindFrom(id, first); at != -1 && at <= last; at = entries.FindFrom(id, at + 1)) {
            CheckIterationOf(at);
            found = at;
            if (decide(entries[at]) == Verdict::TakeAndStop)
                break;
        }
        return found;
    }

    int FindBehind(const CQuestion& question)
    {
        const int position = m_interview.m_entries.FindUpTo(question.GetCodeQuestion(), m_current - 1);
        CheckIterationOf(position);
        return position;
    }

    void CheckIterationOf(int position)
    {
        if (std::vector<int> loops; m_interview.IsResponseInsideLoop(position, loops))
            m_interview.CheckIterationSkip(loops.front(), m_impact);
    }

    CMasqueSaisie& m_interview;
    CMasqueAjaxImpact* m_impact;
    int m_current;
    int m_iteration = -1;
    std::vector<int> m_questionIndexes;
};

namespace {

bool IsBlock(const CElement& element)
{
    return element.GetType() == ScreenElementType::ResponseBlock;
}

/// Visits the elements of a screen, with those of its panes in the place of each response block.
template <class Visit>
void ForEachControl(CEcran& screen, Visit visit)
{
    for (const auto& element : screen.GetElements()) {
        if (!IsBlock(*element)) {
            visit(*element);
            continue;
        }
        for (const auto& pane : element->GetPanes()) {
            if (CElement* control = pane->GetAdrElement())
                visit(*control);
        }
    }
}

void BindElements(CEcran& screen, const std::map<int32_t, int>& entryByQuestionId)
{
    for (const auto& element : screen.GetElements()) {
        if (element->EstSupprime())
            continue;
        const auto found = entryByQuestionId.find(element->GetCodeQuestion());
        element->SetPositionSaisie(found == entryByQuestionId.end() ? -1 : found->second);
    }
}

/// Lays the response blocks out and adds the entries of their panes.
void PrepareBlocks(CEcran& screen, CMasqueSaisie& interview, bool forDisplay, std::set<int>& shown)
{
    for (const auto& element : screen.GetElements()) {
        if (element->EstSupprime() || !IsBlock(*element))
            continue;
        element->PrepareBlock(*interview.GetQuestionnaire(), &interview, forDisplay, &screen);
        for (const auto& pane : element->GetPanes())
            shown.insert(pane->GetElement()->GetPositionSaisie());
    }
}

void KeepOriginalCaptions(CEcran& screen)
{
    bool live = false;
    for (const auto& element : screen.GetElements()) {
        if (!element->EstSupprime() && element->IsCaptionUpdate()) {
            element->SetOriginalLibelle(element->GetLibelle());
            live = true;
        }
    }
    if (live)
        screen.NumberLiveCaptions();
}

/// Whether a text may hold a marker that translating it resolves.
bool HoldsMarker(const CString& text)
{
    return std::ranges::any_of(text.Units(),
                               [](char16_t unit) { return unit == u'?' || unit == u'!' || unit == u'%'; });
}

/// Whether the page shows the element's caption between the author's texts before and after it.
bool ShowsCaptionBetween(ScreenElementType type)
{
    using enum ScreenElementType;
    return type == Caption || type == OptionButton || type == CheckBox || type == ExclusiveCheckBox ||
           type == Recording || type == Broadcast || type == SelectPicture || type == SelectVideo ||
           type == SelectSound;
}

void TranslateElements(CEcran& screen, const CMasqueSaisie& interview, const std::set<int>& shown,
                       const EntryErrorList* errors)
{
    const CQuestionnaire& questionnaire = *interview.GetQuestionnaire();
    const CInternetOptions& options = questionnaire.GetInternetOptions();
    const std::vector<int> entries(shown.begin(), shown.end());
    const CInternetPageState state(errors, &entries, &screen, options.FindPageTemplate(screen, questionnaire),
                                   &options.GetTheme(), nullptr, nullptr);
    const int screenPosition = entries.empty() ? interview.GetReponseActive() : entries.front();
    const TextTarget target = interview.GetPageTarget();

    for (const auto& element : screen.GetElements()) {
        if (element->EstSupprime())
            continue;
        const int position = element->GetPositionSaisie() == -1 ? screenPosition : element->GetPositionSaisie();
        const TranslateContext context{
            .position = position, .responseCode = element->GetCodeModalite(), .pageState = &state, .target = target};
        std::array<CString*, 3> inTurn{element->GetAdrHTMLBefore(), element->GetAdrLibelle(),
                                       element->GetAdrHTMLAfter()};
        size_t count = inTurn.size();
        if (!ShowsCaptionBetween(element->GetType())) {
            if (HoldsMarker(*inTurn[1]))
                *inTurn[1] = interview.Translate(*inTurn[1], context);
            inTurn[1] = inTurn[2];
            count = 2;
        }
        std::array<bool, 3> marked{};
        for (size_t index = 0; index < count; ++index)
            marked[index] = HoldsMarker(*inTurn[index]);
        if (target != TextTarget::Html) {
            for (size_t index = 0; index < count; ++index) {
                if (marked[index])
                    *inTurn[index] = interview.Translate(*inTurn[index], context);
            }
        } else if (std::ranges::find(marked, true) != marked.end()) {
            // The page writes these one after another, with markup of its own between them, and a tag or a value
            // that the author opens in one may end in another: each is escaped where it lands in all of them.
            std::array<CMixedText, 3> texts;
            bool holdsOutsideText = false;
            for (size_t index = 0; index < count; ++index) {
                texts[index] = marked[index] ? interview.TranslateMixed(CMixedText(*inTurn[index]), context)
                                             : CMixedText(std::move(*inTurn[index]));
                holdsOutsideText = holdsOutsideText || texts[index].HasOutsideText();
            }
            // The caption of a broadcast also names its file in what the page asks the desktop program, where the
            // answer is a value of a query. It is taken from this translation, so that a script of the caption
            // runs once for the page.
            if (element->GetType() == ScreenElementType::Broadcast)
                element->SetBroadcastFile(texts[1].Escaped(TextTarget::Url));
            if (!holdsOutsideText) {
                for (size_t index = 0; index < count; ++index)
                    *inTurn[index] = std::move(texts[index]).Escaped(target);
            } else {
                CStringArray escaped = CMixedText::EscapedInTurn(std::span(texts.data(), count));
                for (size_t index = 0; index < count; ++index)
                    *inTurn[index] = std::move(escaped[index]);
            }
        }
        // These are attributes, which the page writes inside the tag of the cell, the control or the line.
        for (CString* text : {element->GetAdrHTMLCell(), element->GetAdrHTMLControl(), element->GetAdrHTMLLine()}) {
            if (target != TextTarget::Html || !HoldsMarker(*text))
                interview.TraduireLibelle(*text, position, 0, element->GetCodeModalite(), nullptr, &state, target);
            else
                *text = interview.TranslateMixed(CMixedText(*text), context).EscapedAsAttributes();
        }
    }
}

void DeactivateHiddenResponses(CEcran& screen, const CMasqueSaisie& interview, const std::set<int>& shown)
{
    std::set<std::pair<int, int32_t>> hidden;
    for (const int position : shown) {
        const CQuestion* question = interview.GetQuestionParNroReponse(position);
        if (!question)
            continue;
        CMasqueSaisie::Responses responses;
        question->GetAdrModalities(responses, false);
        std::vector<bool> inactive;
        std::vector<CMixedText> captions;
        std::vector<bool> selectable;
        interview.ImpactLinks(position, responses, inactive, captions, selectable);
        for (size_t index = 0; index < inactive.size(); ++index) {
            if (inactive[index])
                hidden.emplace(position, At(responses, index)->GetCode());
        }
    }
    ForEachControl(screen, [&](CElement& control) {
        if (hidden.contains({control.GetPositionSaisie(), control.GetCodeModalite()}))
            control.SetInactif(true);
    });
}

void NumberQuestionControls(CEcran& screen, const CQuestionnaire& questionnaire)
{
    int number = 0;
    for (const auto& element : screen.GetElements()) {
        if (!element->EstSupprime() && IsValidIndex(questionnaire.AccessResources(), element->GetResource()) &&
            questionnaire.GetResource(element->GetResource()).GetType() == ResourceType::Control)
            element->SetQmcIndex(++number);
    }
}

bool HasAutomaticHeight(const CEcran& screen)
{
    return std::ranges::any_of(screen.GetElements(), [](const auto& element) {
        return !element->EstSupprime() && element->IsAutomaticHeight();
    });
}

/// The iterations that a question control shows at once; none unless it manages exactly one loop.
std::vector<int> FindManagedIterations(const CMasqueSaisie& interview, const CQmcControl& package, int position,
                                       const std::vector<int>& loops, const CDOMElement& page)
{
    int output = -1;
    std::vector<int> iterations;
    if (std::min(package.ComputeManagedLoopDepth(interview, position, output), CountOf(loops)) == 1)
        interview.FindAvailableLoopAnswers(loops.front(), iterations, &page);
    return iterations;
}

/// The control's own entry and, for each iteration that it shows, those of its question and of the questions that its
/// properties name.
std::set<int> FindCoveredEntries(const CMasqueSaisie& interview, const CDOMElement& control, const CDOMElement& page)
{
    const CQuestionnaire& questionnaire = *interview.GetQuestionnaire();
    const int own = control.GetPositionSaisie();
    std::set<int> covered{own};
    std::vector<int> loops;
    const CQmcControl* package =
        interview.IsResponseInsideLoop(own, loops) ? control.GetQMCControl(questionnaire) : nullptr;
    if (package) {
        std::set<int32_t> propertyIds;
        package->GetQuestionsInProperties(control.GetExtensionProperties(), propertyIds);
        const int questionIndex = interview.GetReponse(own).GetNroQuestion();
        for (const int iteration : FindManagedIterations(interview, *package, own, loops, page)) {
            const int last = iteration + interview.GetReponse(iteration).GetNbSousReponse();
            for (int position = iteration + 1; position <= last; ++position) {
                if (interview.GetReponse(position).GetNroQuestion() != questionIndex)
                    continue;
                covered.insert(position);
                for (const int32_t id : propertyIds) {
                    if (const CQuestion* question = nullptr; questionnaire.FindQuestionById(id, question))
                        covered.insert(interview.FindRelatedEntry(position, *question, true));
                }
            }
        }
    }
    covered.erase(-1);
    return covered;
}

}  // namespace

bool CMasqueSaisie::IsShownAmong(const CReponse& entry, const std::vector<int>& questionIndexes) const
{
    const int origin = entry.GetFilteringResponse();
    return !entry.EstTypeReponseSautee() ||
           (m_entries.Contains(origin) && IndexOf(questionIndexes, GetReponse(origin).GetNroQuestion()) >= 0);
}

void CMasqueSaisie::OpenShownEntries(const std::set<int>& shown, int stopFrom, bool forDisplay)
{
    if (shown.empty())
        return;
    // A screen that its own routings changed as it was shown is prepared again, and is still shown once: what counts,
    // calls out or imports has done so for this showing.
    const auto once = [this](std::set<int> ShowingRuns::*runs, int position) {
        return !m_showing || (m_showing->*runs).insert(position).second;
    };
    if (forDisplay) {
        for (int position = m_position + 1; position <= *shown.rbegin(); ++position) {
            if (once(&ShowingRuns::updated, position))
                IntegrerMisesAJour(position);
        }
        // A walk that runs the Before routings of the entries shown next reads these again with them, in their order.
        if (m_showing && !m_showing->routedAfter)
            SettleShowing(*shown.rbegin(), nullptr);
    }
    const auto stop = shown.lower_bound(stopFrom);
    for (const int position : shown) {
        if (position >= stopFrom)
            GetAdrReponse(position)->SetArret(position == *stop);
        if (GetReponse(position).EstTypeReponseARemplir() && once(&ShowingRuns::imported, position))
            DoODBCImport(position);
    }
}

void CMasqueSaisie::PrepareScreenForDisplay(CEcran* screen, CMasqueAjaxImpact* impact, const EntryErrorList* errors,
                                            bool forDisplay)
{
    screen->TranslateScreen(m_languageId, *m_questionnaire);
    ScreenEntryFinder finder(*this, *screen, impact);
    UpdateResourcePath(screen);
    DoResponseRotationForScreenPreQMC(*screen, finder.GetQuestionIndexes());

    const std::map<int32_t, int> entryByQuestionId = finder.FindForScreen();
    BindElements(*screen, entryByQuestionId);
    std::vector<int> positions;
    for (const auto& [id, position] : entryByQuestionId)
        positions.push_back(position);
    if (screen->GetSubFormType() != SubFormType::None)
        EffectuerSousFormulaire(*screen, positions, finder.GetQuestionIndexes(), forDisplay);

    std::set<int> shown(positions.begin(), positions.end());
    PrepareBlocks(*screen, *this, forDisplay, shown);
    shown.erase(-1);
    OpenShownEntries(shown, m_position, forDisplay);

    KeepOriginalCaptions(*screen);
    if (forDisplay)
        TranslateElements(*screen, *this, shown, errors);
    DeactivateHiddenResponses(*screen, *this, shown);
    NumberQuestionControls(*screen, *m_questionnaire);
    if (forDisplay) {
        LinkDynamicResources(screen);
        if (HasAutomaticHeight(*screen))
            screen->ApplyAutoHeight();
    }
}

void CMasqueSaisie::PreparePageForDisplay(CDOMElement* page, CMasqueAjaxImpact* impact,
                                          const EntryErrorList* /*errors*/, bool forDisplay)
{
    UpdateResourcePath(page);
    const std::map<int32_t, int> entryByQuestionId = ScreenEntryFinder(*this, *page, impact).FindForPage();
    page->AssignResponseIndex(entryByQuestionId);

    std::set<int> shown;
    for (const auto& [id, position] : entryByQuestionId)
        shown.insert(position);
    shown.erase(-1);

    std::vector<CDOMElement*> controls;
    page->FindControlSubElements(controls);
    for (CDOMElement* control : controls) {
        std::set<int> covered = FindCoveredEntries(*this, *control, *page);
        control->SetMasqueResponses({covered.begin(), covered.end()});
        shown.merge(covered);
    }
    OpenShownEntries(shown, 0, forDisplay);
}

std::unique_ptr<CEcran> CMasqueSaisie::CreateScreenForQuestion(int questionIndex)
{
    if (m_group < 0 || m_group >= m_questionnaire->GetScreenGroupCount())
        return nullptr;
    const int32_t id = m_questionnaire->GetQuestion(questionIndex).GetCodeQuestion();
    const int index = m_questionnaire->GetScreenGroup(m_group).FindScreenForQuestion(id);
    if (index == -1)
        return nullptr;
    auto screen = std::make_unique<CEcran>(m_questionnaire->GetEcran(index));
    PrepareScreenForDisplay(screen.get(), nullptr, nullptr, true);
    return screen;
}

}  // namespace velto
