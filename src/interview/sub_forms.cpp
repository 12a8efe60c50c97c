/*
 * Repeats the band of a screen for the iterations of a loop. EffectuerSousFormulaire finds the
 * loop that drives the screen, sizes the response blocks, measures the band, chooses the
 * iterations and attaches copies of the band's elements for those after the first. A copy's entry
 * is found by arithmetic: iterations are taken to lie one after another with equal numbers of
 * entries, so an entry recurs a fixed distance later. The question and the loop's parent are then
 * compared, because that distance can lead out of the loop.
 */
#include <algorithm>
#include <optional>

#include "foundation/static_tools.h"
#include "interview/masque_saisie.h"
#include "model/question.h"
#include "screens/ecran.h"

namespace velto {
namespace {

/// The twips between one copy of the band and the next.
constexpr double kBandGap = 100;
constexpr double kFarthestBandStart = 10'000'000;

/// The loop whose iterations a sub-form shows.
struct DrivingLoop {
    // The loop's entry around the screen's question, which counts as iteration 0.
    int entry;
    int level;  ///< 0 for the innermost loop around the screen's questions.
    int size;   ///< The entries of one iteration.

    /// Where the entry at `position` recurs that many iterations later; -1 when that is past the interview's end.
    int Shift(const CMasqueSaisie& interview, int position, int iterations) const
    {
        // Entry 10 with a size of 4 recurs at 18 two iterations later. The 64-bit product keeps a
        // large count from overflowing before the range test.
        const int64_t shifted = position + int64_t{size} * iterations;
        return shifted >= 0 && shifted < interview.GetNbreReponse() ? static_cast<int>(shifted) : -1;
    }
};

/// The innermost loop around an entry that its response block does not spread by itself; -1 for none.
int FindFreeLevel(CEcran& screen, const CMasqueSaisie& interview, int position, int loopCount)
{
    const CQuestion* question = interview.GetQuestionParNroReponse(position);
    CElement* block = nullptr;
    if (!question ||
        !screen.FindControl(ScreenElementType::ResponseBlock, position, question->GetCodeQuestion(), -1, block))
        return 0;
    // The block numbers loops from 1 for the innermost, so number n is level n - 1, and 0 means
    // that this direction spreads none.
    const int vertical = block->GetRBVerticalLoop();
    const int horizontal = block->GetRBHorizontalLoop();
    if (vertical == 0 && horizontal == 0)
        return 0;
    if (vertical != 1 && horizontal != 1)
        return -1;
    // The block spreads the innermost loop, so the next one that neither direction takes is free:
    // vertical 1 and horizontal 2 give level 2 among three loops, and -1 among two.
    for (int level = 1; level < loopCount; ++level) {
        if (vertical != level + 1 && horizontal != level + 1)
            return level;
    }
    return -1;
}

std::optional<DrivingLoop> FindDrivingLoop(CEcran& screen, const CMasqueSaisie& interview,
                                           const std::vector<int>& positions)
{
    for (const int position : positions) {
        std::vector<int> loops;
        if (!interview.IsResponseInsideLoop(position, loops))
            continue;
        const CQuestion& innermost = *interview.GetQuestionParNroReponse(loops.front());
        // Only the innermost loop's type is tested here, even when an outer one ends up driving
        // the screen.
        if (!innermost.Is(LoopType::Table) && !innermost.Is(LoopType::Preliminary) && !innermost.Is(LoopType::Counter))
            continue;
        if (const int level = FindFreeLevel(screen, interview, position, CountOf(loops)); level != -1) {
            const int entry = At(loops, level);
            // The first entry with a free loop decides. The extra 1 is the loop's entry itself,
            // which comes before its sub-entries.
            return DrivingLoop{entry, level, interview.GetReponse(entry).GetNbSousReponse() + 1};
        }
    }
    return std::nullopt;
}

/// Gives the response blocks their real size, and answers the distance between two copies of the band.
double MeasureBand(CEcran& screen, CMasqueSaisie& interview, bool forDisplay)
{
    const bool vertical = screen.GetSubFormType() == SubFormType::Vertical;
    const bool horizontal = screen.GetSubFormType() == SubFormType::Horizontal;
    std::optional<double> start;
    double end = 0;
    for (const auto& element : screen.GetElements()) {
        if (element->EstSupprime())
            continue;
        CRectDouble& rect = *element->GetAdrPosition();
        if (element->GetType() == ScreenElementType::ResponseBlock) {
            // The size has to be set before the rectangle is read below. Blocks outside the band
            // get theirs here too.
            const CSize size = element->PrepareBlock(*interview.GetQuestionnaire(), &interview, forDisplay, &screen);
            rect.SetWidthInPixels(size.cx);
            rect.SetHeightInPixels(size.cy);
        }
        if (element->GetFormPosition() != FormPosition::Band || (!vertical && !horizontal))
            continue;
        start = std::min(start.value_or(kFarthestBandStart), vertical ? rect.GetTop() : rect.GetLeft());
        if (const double own = vertical ? element->GetNormalStateBottom() : rect.GetRight(); own > end)
            end = own + kBandGap;
    }
    // A single element from 200 to 500 gives 500 + 100 - 200 = 400. Without a direction or a band
    // element the step is 0.
    return start ? end - *start : 0;
}

bool IsAtMaximum(const CEcran& screen, const CMasqueSaisie& interview, const std::vector<int>& iterations)
{
    CString text = screen.GetMaxSubForms();
    // The maximum may be written with markers, so it is translated before it is read; zero or less
    // sets no limit.
    interview.TraduireLibelle(text, interview.GetReponseActive(), 0, -1, nullptr, nullptr);
    const int32_t maximum = CStaticTools::ToLong(text);
    return maximum > 0 && maximum <= CountOf(iterations);
}

bool HasEntry(const CElement& element)
{
    return element.GetCodeQuestion() >= 1 && element.GetPositionSaisie() != -1;
}

/// The entry of the element's question that many iterations later; -1 when there is none.
int FindRecurrence(const CMasqueSaisie& interview, const DrivingLoop& loop, const CElement& element, int iteration)
{
    const int position = loop.Shift(interview, element.GetPositionSaisie(), iteration);
    const CQuestion* question = interview.GetQuestionParNroReponse(position);
    // Past the end of the loop another question can stand at that place, so the position alone
    // proves nothing.
    return question && question->GetCodeQuestion() == element.GetCodeQuestion() ? position : -1;
}

/// The iterations of a table loop in which the screen has something to show. Runs their After routings.
std::vector<int> ChooseTableIterations(const CEcran& screen, CMasqueSaisie& interview, const DrivingLoop& loop,
                                       const std::vector<int>& questionIndexes)
{
    const CQuestion* question = interview.GetQuestionParNroReponse(loop.entry);
    const int parent = interview.GetReponse(loop.entry).GetReponseSource();
    std::vector<int> iterations;
    for (int iteration = 0; iteration < question->GetNbMaxReponse(); ++iteration) {
        const int entry = loop.Shift(interview, loop.entry, iteration);
        // An iteration that does not exist lands on no entry, on another question or on a loop
        // with another parent. It is passed over and does not end the search. The question is
        // compared first, so that -1 is not used to fetch an entry.
        if (interview.GetQuestionParNroReponse(entry) != question ||
            interview.GetReponse(entry).GetReponseSource() != parent)
            continue;
        // The routings run first because they can skip or bring back entries that isShown looks
        // at.
        interview.IntegrerFiltre(entry, true, RoutingTiming::After, false, nullptr, nullptr);
        const auto isShown = [&](const auto& element) {
            const int position = HasEntry(*element) ? FindRecurrence(interview, loop, *element, iteration) : -1;
            return position != -1 && interview.IsShownAmong(interview.GetReponse(position), questionIndexes);
        };
        if (std::ranges::any_of(screen.GetElements(), isShown))
            iterations.push_back(iteration);
        if (IsAtMaximum(screen, interview, iterations))
            break;
    }
    return iterations;
}

/// The iterations to show, counted from the driving loop's own.
std::vector<int> ChooseIterations(const CEcran& screen, CMasqueSaisie& interview, const DrivingLoop& loop,
                                  const std::vector<int>& questionIndexes)
{
    const CQuestion& question = *interview.GetQuestionParNroReponse(loop.entry);
    if (question.Is(LoopType::Table))
        return ChooseTableIterations(screen, interview, loop, questionIndexes);

    std::vector<int> iterations;
    const bool counter = question.Is(LoopType::Counter);
    // The driving loop can be an outer one whose type has not been tested yet; other types get no
    // copies.
    if (!counter && !question.Is(LoopType::Preliminary))
        return iterations;
    CDWordArray chosen;
    interview.DonnerTouteReponseBoucle(loop.entry, chosen);
    // Only how many items were chosen counts: items 4 and 7 give iterations 0 and 1. A counter is
    // bounded by the question's maximum and not by the screen's.
    const int count = counter ? std::min<int>(CountOf(chosen), question.GetNbMaxReponse()) : CountOf(chosen);
    for (int iteration = 0; iteration < count; ++iteration) {
        iterations.push_back(iteration);
        if (!counter && IsAtMaximum(screen, interview, iterations))
            break;
    }
    return iterations;
}

/// The parent of the loop at a level around an entry, which all the iterations of that loop share.
std::optional<int> ParentOfLoop(const CMasqueSaisie& interview, int position, int level)
{
    std::vector<int> loops;
    interview.IsResponseInsideLoop(position, loops);
    if (!IsValidIndex(loops, level))
        return std::nullopt;
    return interview.GetReponse(At(loops, level)).GetReponseSource();
}

/// The entry of a band element's copy: -1 for an element without one, nothing when it is not to be copied.
std::optional<int> FindEntryOfCopy(const CMasqueSaisie& interview, const DrivingLoop& loop, const CElement& element,
                                   int iteration, const std::set<int>& shown)
{
    if (!HasEntry(element))
        return -1;
    const int position = FindRecurrence(interview, loop, element, iteration);
    const std::optional<int> parent = ParentOfLoop(interview, element.GetPositionSaisie(), loop.level);
    // The next outer iteration may hold the same question at that distance. Its inner loop has
    // another parent, which tells the two apart.
    if (position == -1 || !parent || parent != ParentOfLoop(interview, position, loop.level))
        return std::nullopt;
    const CReponse& entry = interview.GetReponse(position);
    // A skipped entry is copied all the same when the entry that skipped it is on this screen,
    // since an answer changed there can bring it back.
    if (entry.EstTypeReponseSautee() && !shown.contains(entry.GetFilteringResponse()))
        return std::nullopt;
    return position;
}

void MoveAlong(CElement& element, SubFormType direction, double distance)
{
    element.GetAdrPosition()->Translate(direction == SubFormType::Horizontal ? distance : 0,
                                        direction == SubFormType::Vertical ? distance : 0);
}

}  // namespace

void CMasqueSaisie::EffectuerSousFormulaire(CEcran& screen, std::vector<int>& positions,
                                            const std::vector<int>& questionIndexes, bool forDisplay)
{
    const std::optional<DrivingLoop> loop = FindDrivingLoop(screen, *this, positions);
    if (!loop)
        return;
    const double step = MeasureBand(screen, *this, forDisplay);
    const std::vector<int> iterations = ChooseIterations(screen, *this, *loop, questionIndexes);
    if (iterations.empty())
        return;

    std::set<int> shown;
    // The originals are gathered first: the copies are attached to the same screen and stay band
    // elements, so a loop over the screen's elements would meet them again.
    std::vector<const CElement*> band;
    for (const auto& element : screen.GetElements()) {
        if (element->GetCodeQuestion() >= 1)
            shown.insert(element->GetPositionSaisie());
        if (element->GetFormPosition() == FormPosition::Band)
            band.push_back(element.get());
        else if (element->GetFormPosition() == FormPosition::AfterBand)
            MoveAlong(*element, screen.GetSubFormType(), step * (CountOf(iterations) - 1));
    }

    // The screen's own elements stand for the first iteration.
    for (int copy = 1; copy < CountOf(iterations); ++copy) {
        for (const CElement* original : band) {
            // Iterations {0, 2, 3} put the entries of iteration 2 one step on and those of 3 two
            // steps on, so an iteration that is left out makes no gap.
            const std::optional<int> entry = FindEntryOfCopy(*this, *loop, *original, At(iterations, copy), shown);
            if (!entry)
                continue;
            // The copy takes over the size that MeasureBand gave the original.
            auto element = std::make_unique<CElement>(*original);
            element->SetPositionSaisie(*entry);
            MoveAlong(*element, screen.GetSubFormType(), step * copy);
            screen.AttachElement(std::move(element));
            positions.push_back(*entry);
            shown.insert(*entry);
        }
    }
}

}  // namespace velto
