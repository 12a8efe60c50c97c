/*
 * Fills the elements of a classic screen from the interview's answers and leaves DOM screens
 * alone. PreparerEcran first removes elements with nothing to ask, then settles types, then hands
 * each element to FillElementWithResponse, which picks a helper by type and calls itself for the
 * panes of a block. Elements are tied to answers by entry position, with -1 for none, so positions
 * must be bound beforehand, as PrepareScreenForDisplay does. The screen is changed in place.
 */
#include <algorithm>
#include <optional>
#include <utility>

#include "interview/masque_saisie.h"
#include "model/question.h"
#include "platform/numbers.h"
#include "questionnaire/questionnaire.h"
#include "screens/ecran.h"
#include "web-pages/field_names.h"

namespace velto {
namespace {

/// A routing of the screen has skipped the entry, so another answer on it may bring the entry back.
bool IsSkippedFrom(const CReponse& entry, const std::set<int>& screenEntries)
{
    // The filtering response is the position of the entry that caused the skip. If entry 9 skipped
    // entry 12, this holds for 12 as long as 9 is on the screen.
    return entry.EstTypeReponseSautee() && screenEntries.contains(entry.GetFilteringResponse());
}

/// Whether the element, or one of its panes, has an entry that is asked or may yet be.
bool HasSomethingToAsk(const CElement& element, const CMasqueSaisie& interview, const std::set<int>& screenEntries)
{
    if (element.GetPositionSaisie() == -1)
        return false;
    const CReponse& entry = interview.GetReponse(element.GetPositionSaisie());
    // The panes are searched too because a block's own entry may be skipped while that of a pane
    // is still asked; without this the whole block would go.
    return !entry.EstTypeReponseSautee() || IsSkippedFrom(entry, screenEntries) ||
           std::ranges::any_of(element.GetPanes(), [&](const auto& pane) {
               return pane->GetElement() && HasSomethingToAsk(*pane->GetElement(), interview, screenEntries);
           });
}

// The first pass drops single inactive elements, such as responses hidden by links; the second
// drops what is left of entries with nothing to ask. An inactive element stays if its entry was
// skipped from this screen.
void RemoveDisabledElements(CEcran& screen, const CMasqueSaisie& interview)
{
    std::set<int> screenEntries;
    // Collected before any removal, so that both passes judge skips against the same set of
    // entries.
    screen.FindEntryPositions(screenEntries, interview);
    screen.RemoveElementsIf([&](const CElement& element) {
        const int position = element.GetPositionSaisie();
        return element.EstInactif() &&
               (position == -1 || !IsSkippedFrom(interview.GetReponse(position), screenEntries));
    });

    // The elements of one entry stay or go together.
    std::set<int> asked;
    for (const auto& element : screen.GetElements()) {
        if (HasSomethingToAsk(*element, interview, screenEntries))
            asked.insert(element->GetPositionSaisie());
    }
    screen.RemoveElementsIf([&](const CElement& element) {
        // A question's element without an entry goes as well: HasSomethingToAsk is false for -1,
        // so that position never gets into the set. Elements with question code 0 are exempt.
        return element.GetCodeQuestion() != 0 && !asked.contains(element.GetPositionSaisie());
    });
}

std::vector<int32_t> CodesOf(const CReponse& entry)
{
    std::vector<int32_t> codes;
    entry.GetReponseAModalite(codes);
    return codes;
}

/// From 1; 0 when the response is not among the codes. Any typed text stands for the semi-open response.
int RankAmong(const std::vector<int32_t>& codes, int32_t responseCode)
{
    const auto found = std::ranges::find_if(codes, [=](int32_t code) {
        // With codes {5, 9, 2}, response 9 ranks 2 and response 3 ranks 0. The semi-open response
        // matches by range, as an exact test would miss the codes of typed texts.
        return responseCode == kSemiOpenCode ? code <= kSemiOpenCode : code == responseCode;
    });
    return found == codes.end() ? 0 : static_cast<int>(found - codes.begin()) + 1;
}

/// The answer's response codes; for a preliminary loop, those of all its iterations.
std::vector<int32_t> RankedCodesOf(const CMasqueSaisie& interview, int position)
{
    const CQuestion* question = interview.GetQuestionParNroReponse(position);
    if (!question || !question->Is(LoopType::Preliminary))
        return CodesOf(interview.GetReponse(position));
    std::vector<int32_t> codes;
    interview.GetAllResponsesForLoop(position, codes);
    return codes;
}

void FillSemiOpenText(CElement& element, const CMasqueSaisie& interview, const CQuestion& question,
                      const CReponse& entry)
{
    for (const int32_t code : CodesOf(entry)) {
        // Each text found overwrites the one before, so the last wins; with none, the element
        // keeps its value.
        if (const std::optional<CString> text = interview.FindSemiOpenText(question, code))
            element.SetValeur(*text);
    }
}

void FillChosenResponse(CElement& element, const CMasqueSaisie& interview, const CQuestion* question,
                        const CReponse& entry)
{
    const std::vector<int32_t> codes = CodesOf(entry);
    const CModalite* response = nullptr;
    // The order of the tests matters: front() needs a non-empty list, and response is read only
    // once the lookup has succeeded. In every other case the element is blanked.
    const bool found = !entry.EstTypeReponseSautee() && !codes.empty() && question &&
                       question->FindModaliteById(codes.front(), response);
    element.SetValeur(found ? response->GetLongCaption(interview.GetLanguageId()) : CString());
}

void FillExclusiveCheckBox(CElement& element, const CQuestion* question, const CReponse& entry)
{
    if (entry.GetTypeReponse() != EntryState::Answered && entry.GetTypeReponse() != EntryState::AskAgain)
        return;
    // With responses to choose from, the box follows whether its code is in the answer, and may be
    // unchecked here. Otherwise an empty answer checks it, and a non-empty one leaves its state as
    // it was.
    if (question && question->EstAModalite())
        element.SetChecked(IndexOf(CodesOf(entry), element.GetCodeModalite()) >= 0);
    else if (entry.GetReponse().IsEmpty())
        element.SetChecked(true);
}

/// The controls that show nothing of a skipped entry.
void FillAnswerControl(CElement& element, const CMasqueSaisie& interview, const CReponse& entry)
{
    using enum ScreenElementType;
    const ScreenElementType type = element.GetType();
    const int position = element.GetPositionSaisie();
    if (entry.EstTypeReponseSautee()) {
        if (type != Ranking)
            element.SetChecked(false);
        if (type == CheckBox || type == Ranking)
            element.SetValeur({});
    } else if (type == OptionButton) {
        if (RankAmong(CodesOf(entry), element.GetCodeModalite()) != 0)
            element.SetChecked(true);
    } else if (type == CheckBox) {
        // In an answer {5, 9, 2}, the box for 9 is checked and shows 2. For a preliminary loop the
        // rank counts over all iterations, whereas the option button above looks at this entry
        // alone.
        if (const int rank = interview.GetRankInAnswer(position, element.GetCodeModalite()); rank != 0) {
            element.SetChecked(true);
            element.SetValeur(IntegerText(rank));
        }
    } else if (type == Ranking) {
        if (const int index = IndexOf(RankedCodesOf(interview, position), element.GetCodeModalite()); index >= 0)
            element.SetValeur(IntegerText(index + 1));
    } else {
        element.SetValeur(type == Open ? entry.GetReponse()
                                       : interview.GetNumericValueFromEntry(position, type == Numeric));
    }
}

/// The field that an element of a typed answer posts; nothing for other elements.
std::optional<FieldKind> TypedFieldOf(ScreenElementType type)
{
    using enum ScreenElementType;
    switch (type) {
    case Numeric:
    case Gauge: return FieldKind::Numeric;
    case Open: return FieldKind::Open;
    case Date: return FieldKind::Date;
    case Time: return FieldKind::Time;
    // NumericDisplay ends here, so it shows the interview's value even when posted entries are at
    // hand.
    default: return std::nullopt;
    }
}

/// A posted text without the control characters that no one types in a field and that a page cannot hold.
CString Typeable(const CString& text)
{
    CString kept;
    for (int index = 0; index < text.GetLength(); ++index) {
        const char16_t unit = text[index];
        // Surrogate halves lie far above the space, so characters made of two units pass whole.
        if (unit >= u' ' || unit == u'\t' || unit == u'\n' || unit == u'\r')
            kept += unit;
    }
    return kept;
}

}  // namespace

int CMasqueSaisie::GetRankInAnswer(int position, int32_t responseCode) const
{
    return RankAmong(RankedCodesOf(*this, position), responseCode);
}

void CMasqueSaisie::PreparerEcran(CEcran* screen, bool removeDisabled, bool multipleAsCheckBox) const
{
    if (m_questionnaire->IsUsingDOMScreens())
        return;
    screen->EnleverElementsNonAffectes();
    if (removeDisabled || !screen->IsShowDisabled())
        RemoveDisabledElements(*screen, *this);

    for (const auto& element : screen->GetElements()) {
        const CQuestion* question = GetQuestionParNroReponse(element->GetPositionSaisie());
        // The type must change before the filling, which goes by type: an element still typed as
        // an option button would get no rank.
        if (multipleAsCheckBox && element->GetType() == ScreenElementType::OptionButton && question &&
            question->EstCommeUneMultiple())
            element->SetType(ScreenElementType::CheckBox);
        FillElementWithResponse(element.get());
    }
}

void CMasqueSaisie::FillElementWithResponse(CElement* element) const
{
    const int position = element->GetPositionSaisie();
    // A block without an entry stops here too, and its panes are then not filled.
    if (position == -1)
        return;
    // A page shown again after an error shows what was posted in it.
    if (const std::optional<FieldKind> field = TypedFieldOf(element->GetType()); field && !m_previousEntries.empty()) {
        // Returning before the entry is read lets the posted text win over the stored answer, even
        // for a skipped entry.
        if (CString posted; IsPreviousEntryFor(FieldName(*field, position), posted))
            return element->SetValeur(Typeable(posted));
    }
    const CReponse& entry = GetReponse(position);
    const CQuestion* question = GetQuestionParNroReponse(position);

    using enum ScreenElementType;
    switch (element->GetType()) {
    case OptionButton:
    case CheckBox:
    case Ranking:
    case Numeric:
    case Gauge:
    case NumericDisplay:
    case Open: FillAnswerControl(*element, *this, entry); break;
    case SemiOpen:
        if (question && !entry.EstTypeReponseSautee())
            FillSemiOpenText(*element, *this, *question, entry);
        break;
    case ComboBox:
    case ListBox:
        if (question)
            FindComboAvailableModalities(*question, element, entry);
        break;
    case Date: element->SetValeur(GetDateValueFromEntry(position)); break;
    case Time: element->SetValeur(GetTimeValueFromEntry(position)); break;
    case ChosenResponse: FillChosenResponse(*element, *this, question, entry); break;
    case ExclusiveCheckBox: FillExclusiveCheckBox(*element, question, entry); break;
    case ResponseBlock:
        for (const auto& pane : element->GetPanes()) {
            // Each control is filled from its own entry position, which may differ from the
            // block's.
            if (CElement* control = pane->GetAdrElement())
                FillElementWithResponse(control);
        }
        break;
    default: break;
    }
}

}  // namespace velto
