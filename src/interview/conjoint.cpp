// The adaptive choice of the next card of a conjoint exercise.

#include <algorithm>
#include <optional>

#include "foundation/property_list.h"
#include "foundation/static_tools.h"
#include "interview/masque_saisie.h"
#include "model/question.h"
#include "platform/numbers.h"
#include "questionnaire/questionnaire.h"
#include "routing/filtre.h"
#include "web-pages/masque_ajax_impact.h"

namespace velto {
namespace {

// Applies when the routing text gives no Threshold. It is the distance in assumed values beyond
// which a choice about one card also says something about another.
constexpr double kDefaultThreshold = 3.0;

/// The cards, and what the respondent's choices have shown about each.
class Deck {
public:
    // The assumed value and the tie-breaker are read from the card's iteration, while average and
    // count come from Learn. A count of 0 means that nothing is known, and average then has no
    // meaning.
    struct Card {
        uint32_t code = 0;
        double assumed = 0;
        double tieBreaker = 0;
        /// The share of the evidence that speaks for the card, and the amount of that evidence.
        double average = 0;
        int count = 0;
    };

    explicit Deck(const CQuestion& loop)
    {
        // Each response code of the loop becomes a card, so a card without an iteration takes part
        // as well, with an assumed value of 0.
        CDWordArray codes;
        loop.DonnerCodeModalites(codes, true);
        for (const uint32_t code : codes)
            m_cards.push_back({.code = code});
    }

    /// The card that an iteration entry holds, or null.
    Card* Find(const CReponse& iteration)
    {
        const auto code = static_cast<uint32_t>(iteration.GetReponseAModalite());
        const auto found = std::ranges::find(m_cards, code, &Card::code);
        // Points into m_cards, which is filled by the constructor alone, so the pointer lasts as
        // long as the deck.
        return found == m_cards.end() ? nullptr : &*found;
    }

    /// Whoever takes a card would take one assumed far below it; whoever refuses it, refuses one far above.
    void Learn(Card& shown, bool selected, double threshold)
    {
        const double evidence = selected ? 1 : 0;
        // A direct choice replaces what other cards had implied about this one so far. Later
        // choices may add to it again, so the order of the calls affects the result.
        shown.count = 1;
        shown.average = evidence;
        for (Card& card : m_cards) {
            // Both comparisons are strict. With a threshold of 3 and a shown card at 10, taking it
            // speaks for the cards below 7, and refusing it speaks against those above 13.
            if (selected ? card.assumed < shown.assumed - threshold : card.assumed > shown.assumed + threshold) {
                // A running mean, which needs the old count, so the count is raised afterwards. An
                // average of 1 from 2 pieces of evidence becomes (2 * 1 + 0) / 3, or about 0.67,
                // after a refusal.
                card.average = (card.count * card.average + evidence) / (card.count + 1);
                ++card.count;
            }
        }
    }

    /// The median of the cards of which nothing is known.
    std::optional<uint32_t> ChooseNext() const
    {
        // Filtering and sorting are done on a copy, so the deck keeps its cards and their order.
        std::vector<Card> unknown = m_cards;
        std::erase_if(unknown, [](const Card& card) { return card.count != 0; });
        if (unknown.empty())
            return std::nullopt;
        // Cards with equal assumed values are ordered by the tie-breaker; if that is equal too,
        // the stable sort keeps the order of the loop.
        std::ranges::stable_sort(unknown, {},
                                 [](const Card& card) { return std::pair(card.assumed, card.tieBreaker); });
        // For an even number this is the upper of the two middle cards: four unknown cards give
        // index 2.
        return unknown[unknown.size() / 2].code;
    }

private:
    std::vector<Card> m_cards;
};

/// The questions that a conjoint routing names; null for those it does not.
struct ConjointSettings {
    ConjointSettings(const CQuestionnaire& questionnaire, const CString& text)
    {
        CPropertyList list;
        list.SetString(text);
        const auto named = [&](std::u16string_view key) {
            const CQuestion* question = nullptr;
            questionnaire.FindQuestionById(list.GetPropertyLong(key, 0), question);
            return question;
        };
        const auto onlyLoopAround = [&](const CQuestion* question) -> const CQuestion* {
            int index = 0;
            std::vector<int> loops;
            if (question && questionnaire.FindQuestionById(question->GetCodeQuestion(), index))
                questionnaire.IsQuestionInLoop(index, loops);
            // A question outside any loop, or inside nested ones, gives null, and
            // IntegrerNextConjointCard then does nothing.
            return loops.size() == 1 ? &questionnaire.GetQuestion(loops.front()) : nullptr;
        };
        select = named(u"Select");
        assumed = named(u"Assumed");
        random = named(u"Random");
        average = named(u"Average");
        count = named(u"Count");
        selectionLoop = onlyLoopAround(select);
        cardLoop = onlyLoopAround(assumed);
        threshold = list.GetPropertyDouble(u"Threshold", kDefaultThreshold);
    }

    const CQuestion* select;
    const CQuestion* assumed;
    const CQuestion* random;
    const CQuestion* average;
    const CQuestion* count;
    const CQuestion* selectionLoop;
    const CQuestion* cardLoop;
    double threshold;
};

/// The entry of a question inside an iteration, or null.
CReponse* FindInIteration(const CMasqueSaisie& interview, int iteration, const CQuestion* question)
{
    if (!question)
        return nullptr;
    const int found = interview.TrouverCodeQuestion(question->GetCodeQuestion(), SearchDirection::Forward, iteration);
    // The forward search can run past the end of the iteration. For an iteration at 20 with 5
    // sub-entries, a find at 25 is inside and one at 26 is not.
    const bool inside = found != -1 && found - iteration <= interview.GetReponse(iteration).GetNbSousReponse();
    return inside ? interview.GetAdrReponse(found) : nullptr;
}

double NumberOf(const CReponse* entry)
{
    // A missing entry counts as 0, so a card without an assumed value is ranked as if it were 0.
    return entry ? CStaticTools::ToDouble(entry->GetReponse(), true) : 0;
}

void Answer(CReponse* entry, const CString& value)
{
    // Lets a routing leave out the Average or Count question; the figure is then simply not
    // stored.
    if (!entry)
        return;
    bool changed = false;
    entry->SetReponse(value, changed);
    entry->SetTypeReponse(EntryState::Answered);
}

}  // namespace

// Rebuilds the deck from the entries at every call and keeps nothing between calls, so an earlier
// choice that has been changed counts with its new value the next time.
void CMasqueSaisie::IntegrerNextConjointCard(int position, const CFiltre& routing, CMasqueAjaxImpact* impact)
{
    const ConjointSettings settings(*m_questionnaire, routing.GetValueIfTrue());
    if (!settings.selectionLoop || !settings.cardLoop)
        return;
    CDWordArray choices;
    settings.select->DonnerCodeModalites(choices, true);
    const int32_t selectionLoopId = settings.selectionLoop->GetCodeQuestion();
    const int next = TrouverCodeQuestion(selectionLoopId, SearchDirection::Forward, position);
    const int firstCard = m_entries.FindFrom(settings.cardLoop->GetCodeQuestion(), 0);
    // Everything that can be missing is tested before the first entry is written, so an early
    // return leaves the interview as it was.
    if (choices.empty() || next == -1 || firstCard == -1)
        return;

    Deck deck(*settings.cardLoop);
    const std::vector<int> cardIterations = GetIterationsFrom(firstCard);
    // The assumed values of all cards must be in place before the first Learn, which compares the
    // shown card with every other.
    for (const int iteration : cardIterations) {
        if (Deck::Card* card = deck.Find(m_entries[iteration])) {
            card->assumed = NumberOf(FindInIteration(*this, iteration, settings.assumed));
            card->tieBreaker = NumberOf(FindInIteration(*this, iteration, settings.random));
        }
    }
    for (const int iteration : GetIterationsFrom(m_entries.FindFrom(selectionLoopId, 0))) {
        Deck::Card* card = deck.Find(m_entries[iteration]);
        const CReponse* choice = FindInIteration(*this, iteration, settings.select);
        // Iterations at or after position are left out, even if they already hold a choice.
        if (iteration < position && card && choice) {
            const auto answer = static_cast<uint32_t>(CStaticTools::ToLong(choice->GetReponse()));
            // The first response of the Select question means that the card is taken; any other
            // value counts as a refusal.
            deck.Learn(*card, answer == choices.front(), settings.threshold);
        }
    }
    for (const int iteration : cardIterations) {
        if (const Deck::Card* card = deck.Find(m_entries[iteration])) {
            Answer(FindInIteration(*this, iteration, settings.average), DoubleText(card->average));
            Answer(FindInIteration(*this, iteration, settings.count), IntegerText(card->count));
        }
    }

    const std::optional<uint32_t> chosen = deck.ChooseNext();
    // Once there is evidence about every card, nothing is chosen, and the next iteration is
    // answered with an empty text.
    Answer(GetAdrReponse(next), chosen ? IntegerText(*chosen) : CString());
    StockerBoucle(*settings.selectionLoop, next);
    if (impact)
        impact->AddSetNextConjointCard();
}

}  // namespace velto
