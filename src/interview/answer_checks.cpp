/*
 * Decides whether an answer given on a page is accepted, and turns a rejection into an error for
 * the respondent. The Check methods only judge: they return nothing for a good answer and a
 * Refusal for a bad one. The EstReponse methods look up the entry and its question, let an entry
 * that is skipped pass, call the matching check and hand its Refusal to Refuse, which composes the
 * message and fires the routings for errors. What the respondent entered is kept in
 * m_previousEntries for many of the refusals. Validity routings come last in the file and can
 * report several errors at once.
 */
#include <algorithm>
#include <cmath>
#include <map>
#include <optional>
#include <utility>

#include "foundation/static_tools.h"
#include "interview-script/masque_language_context.h"
#include "interview/answer_dates.h"
#include "interview/masque_saisie.h"
#include "model/question.h"
#include "platform/numbers.h"
#include "questionnaire/questionnaire.h"
#include "routing/filtre.h"
#include "web-pages/internet_options.h"

namespace velto {

/// Why a check refuses an answer. Without a code it makes no error.
struct CMasqueSaisie::Refusal {
    Refusal() = default;
    explicit Refusal(MessageCode::Code messageCode, CString firstArgument = {}, CString secondArgument = {})
        : code(messageCode), first(std::move(firstArgument)), second(std::move(secondArgument))
    {}

    /// For a mandatory answer that is missing, which is an error only once the respondent moves on.
    static Refusal Missing(bool confirm, Refusal refusal) { return confirm ? std::move(refusal) : Refusal(); }

    /// The refusal of a value that lies beyond a bound. `write` gives a bound as text.
    template <class Write>
    static std::optional<Refusal> OfBounds(bool below, bool above, double minimum, double maximum, Write write)
    {
        // A bound equal to kEmptyNumber means that there is no bound. The callers compare the
        // value with both numbers regardless, so a comparison with an empty bound is discarded
        // here.
        const bool hasMinimum = minimum != kEmptyNumber;
        const bool hasMaximum = maximum != kEmptyNumber;
        if (!(hasMinimum && below) && !(hasMaximum && above))
            return std::nullopt;
        // Both bounds are named even though just one was crossed: with limits 1 and 10, an answer
        // of 12 gives NotBetween with 1 and 10.
        if (hasMinimum && hasMaximum)
            return Refusal(MessageCode::NotBetween, write(minimum), write(maximum));
        // Exactly one bound exists at this point, and it is the one crossed, so its presence alone
        // selects the message.
        return hasMinimum ? Refusal(MessageCode::BelowMinimum, write(minimum))
                          : Refusal(MessageCode::AboveMaximum, write(maximum));
    }

    // Two kinds of "nothing" must be kept apart. An empty std::optional<Refusal> means that the
    // answer is accepted, while a Refusal whose code is empty still rejects the answer, only
    // without a message.
    std::optional<MessageCode::Code> code;
    CMixedText first;
    CMixedText second;
};

namespace {

// Lists of chosen codes hold unsigned values, so the signed constants are converted once here to
// be compared with them and stored in them.
constexpr auto kSemiOpen = static_cast<uint32_t>(kSemiOpenCode);
constexpr auto kDontKnow = static_cast<uint32_t>(kDontKnowCode);

/// Whether the page shows the refused choice again from the previous entries.
bool KeepsRefusedChoice(MessageCode::Code code)
{
    // For these four codes the previous entry is left as it was, so a refusal that asks for a
    // semi-open text or a multiple choice does not overwrite it.
    return code != MessageCode::SemiOpenExpected && code != MessageCode::MultipleExpected &&
           code != MessageCode::MultipleExpectedInRow && code != MessageCode::MultipleExpectedInColumn;
}

// Null covers both a code that the question does not have and a response that is not exclusive;
// callers need not tell them apart.
const CModalite* FindExclusiveResponse(const CQuestion& question, uint32_t code)
{
    const ResponseSummary* response = question.FindResponseSummary(static_cast<int32_t>(code));
    return response && response->exclusive ? response->response : nullptr;
}

// Lets a lone exclusive response satisfy a question that asks for several answers.
bool IsOneExclusiveResponse(const CQuestion& question, const CDWordArray& codes)
{
    return codes.size() == 1 && FindExclusiveResponse(question, codes[0]);
}

/// An exclusive response chosen together with another; null when there is none. A 0 stands for a place of an ordered
/// answer that nothing filled.
const CModalite* FindExclusiveAmongOthers(const CQuestion& question, const CDWordArray& codes)
{
    // With 5 exclusive, the codes 5, 0, 0 give null, because the zeros are empty places, and so do
    // 5, 5. The codes 5, 3 give the response of code 5.
    for (const uint32_t code : codes) {
        const CModalite* response = FindExclusiveResponse(question, code);
        if (response && std::ranges::any_of(codes, [code](uint32_t other) { return other != code && other != 0; }))
            return response;
    }
    return nullptr;
}

// The defaults matter: LimitsOf fills only some of the fields for a counter loop and relies on
// these for the rest.
struct NumberLimits {
    double minimum = 0;
    double maximum = 0;
    bool mayBeEmpty = true;
};

NumberLimits LimitsOf(const CQuestion& question)
{
    if (question.Is(QuestionType::Numeric))
        return {question.GetBorneMin(), question.GetBorneMax(), question.EstNonReponse()};
    // The minimum stays 0 and mayBeEmpty stays true, so an empty count is accepted here even when
    // mandatory questions are enforced.
    if (question.Is(LoopType::Counter))
        return {.maximum = static_cast<double>(question.GetNbMaxReponse())};
    return {};
}

/// The respondent reads the bound in the message, so it has the decimal point of the interview's language.
CString BoundText(double bound, int32_t languageId)
{
    // %g writes no needless zeros: a bound of 10 reads "10", not "10.000000", and 2.5 reads "2.5".
    const CString text = Formatted(u"%g", bound);
    return languageId == 0 ? text : CStaticTools::DoubleToLocale(text, languageId);
}

}  // namespace

std::optional<double> ParseDateAnswer(const CQuestion& question, const CString& text, int32_t languageId)
{
    // The flag limits the reading to the part the question asks for; a question for both date and
    // time leaves it at 0. A question with none of the three date types gives nothing, whatever
    // the text.
    uint32_t flags = 0;
    if (question.GetDateType() == DateType::DateOnly)
        flags = VAR_DATEVALUEONLY;
    else if (question.GetDateType() == DateType::TimeOnly)
        flags = VAR_TIMEVALUEONLY;
    else if (question.GetDateType() != DateType::DateAndTime)
        return std::nullopt;
    // A DATE counts days, with the time of day as the fraction, so 18:00 alone is 0.75. The bounds
    // in CheckDate are compared with this same number.
    DATE date = 0;
    return VarDateFromStr(text, static_cast<LCID>(languageId), flags, &date) ? std::optional(date) : std::nullopt;
}

// The wording depends on whether several answers are allowed and on whether the question is shown
// as a grid row, a grid column or by itself; GridPlace::None takes the default branch.
MessageCode::Code CMasqueSaisie::MissingChoiceCode(bool multiple, GridPlace grid)
{
    switch (grid) {
    case GridPlace::Row: return multiple ? MessageCode::MultipleExpectedInRow : MessageCode::SingleExpectedInRow;
    case GridPlace::Column:
        return multiple ? MessageCode::MultipleExpectedInColumn : MessageCode::SingleExpectedInColumn;
    default: return multiple ? MessageCode::MultipleExpected : MessageCode::SingleExpected;
    }
}

// Both conditions are needed: the interview must enforce mandatory questions, and the question
// must not allow a missing answer.
bool CMasqueSaisie::IsAnswerMandatory(const CQuestion& question) const
{
    return m_enforceMandatoryQuestions && !question.EstNonReponse();
}

// Returns false in every case, so a check can end with "return Refuse(...)". The position must
// have a question, since the pointer is used without a test; callers look the question up first.
bool CMasqueSaisie::Refuse(int position, const Refusal& refusal, bool confirm, ErrorPtr& error)
{
    // Without a code, the caller's error stays as it was and no routing is run, yet the answer
    // still counts as refused.
    if (refusal.code) {
        const CQuestion& question = *GetQuestionParNroReponse(position);
        // Both arguments are passed even when they are empty, so a %1 or %2 in the text is
        // replaced by nothing instead of being shown to the respondent.
        error = std::make_unique<CMasqueEntryError>(
            position, ComposeErrorMessage(*refusal.code, position, question, &refusal.first, &refusal.second),
            *refusal.code);
        IntegrerFiltre(position, confirm, RoutingTiming::OnError, false, nullptr, nullptr);
    }
    return false;
}

bool CMasqueSaisie::RefuseText(int position, const CString& text, const Refusal& refusal, bool confirm, ErrorPtr& error)
{
    Refuse(position, refusal, confirm, error);
    // A refusal without a code leaves no trace: neither an error nor a previous entry.
    if (refusal.code)
        StorePreviousEntry(position, text);
    return false;
}

void CMasqueSaisie::StorePreviousEntry(int position, const CString& text)
{
    // The key is the name of the input for this position, so a later refusal at the same position
    // replaces the text kept before.
    m_previousEntries[CInternetOptions::GetInputName(position, *this, CString())] = text;
}

void CMasqueSaisie::StorePreviousClosedEntries(int position, const CDWordArray& codes)
{
    // The codes 3 and 7 are kept as "3,7".
    CString text;
    CStaticTools::EcrireChaineSeparateurLong(text, u',', codes);
    StorePreviousEntry(position, text);
}

// May add the "don't know" code to the list, so it must be given a copy that the caller can spare.
// The order of the tests decides which message wins when several apply.
std::optional<CMasqueSaisie::Refusal> CMasqueSaisie::CheckChoiceCount(const CQuestion& question, CDWordArray& codes,
                                                                      bool confirm, GridPlace grid) const
{
    const bool multiple = question.EstCommeUneMultiple();
    const bool mandatory = IsAnswerMandatory(question);
    // An empty multiple answer that is not yet confirmed passes by this block and meets the tests
    // below with a count of 0. An empty single answer is settled here in both cases.
    if (codes.empty() && (confirm || !multiple)) {
        if (mandatory)
            return Refusal::Missing(confirm, Refusal(MissingChoiceCode(multiple, grid)));
        // An optional question left empty is treated as "don't know". For a multiple question this
        // code then counts as one answer in the tests below.
        codes.push_back(kDontKnow);
    }

    const int count = CountOf(codes);
    if (multiple) {
        // An exclusive response beside another is an answer that contradicts itself, and the message says that it is
        // the combination that is refused, not the response. Only the page's script keeps such a response apart from
        // the others, and a post need not come from it.
        if (const CModalite* exclusive = FindExclusiveAmongOthers(question, codes))
            return Refusal(MessageCode::ExclusiveWithOthers, exclusive->GetLongCaption(m_languageId));
        // With a minimum of 3, two ordinary responses are refused, but one exclusive response by
        // itself passes, since nothing may be added to it.
        if (count < question.GetNbMinReponse() && !IsOneExclusiveResponse(question, codes))
            return Refusal(MessageCode::TooFewAnswers, IntegerText(question.GetNbMinReponse()));
        if (count > question.GetNbMaxReponse())
            return Refusal(MessageCode::TooManyAnswers, IntegerText(question.GetNbMaxReponse()));
    } else if (count > 1) {
        return Refusal(MessageCode::OnlyOneAnswer);
    } else if (codes[0] == kDontKnow && mandatory) {
        // The list holds exactly one code here, because an empty one was filled or refused above.
        // "Don't know" on a mandatory question counts as no answer, so the message again waits for
        // confirmation.
        return Refusal::Missing(confirm, Refusal(MessageCode::AnswerExpected));
    }
    return std::nullopt;
}

// Refuses a code whose response is inactive or cannot be selected once the links at this position
// are applied. The first such code, in the order of the answer, is the one named in the message. A
// code that matches no response of the question is not refused here.
std::optional<CMasqueSaisie::Refusal> CMasqueSaisie::CheckAvailability(int position, const CQuestion& question,
                                                                       const CDWordArray& codes) const
{
    // The lists are taken out of the member so that their memory is used again from one check to
    // the next. Until they are put back the member is empty, so the loops below leave by break and
    // not by return.
    AvailabilityLists lists = std::exchange(m_availabilityLists, {});
    // This is a reference, so it shows the list filled by GetResponseSummaries below.
    const ResponseSummaries& responses = lists.responses;
    lists.responses.clear();
    lists.inactive.clear();
    lists.captions.clear();
    lists.selectable.clear();
    lists.places.clear();
    question.GetResponseSummaries(lists.responses, false);
    ImpactLinks(position, responses, lists.inactive, lists.captions, lists.selectable);

    // Pairing each code with its index lets the search run on sorted codes and still reach the
    // parallel lists, which stay in response order.
    for (size_t index = 0; index < responses.size(); ++index)
        lists.places.emplace_back(responses[index].code, index);
    // Pairs sort by code and then by index: codes 7, 3, 7 become (3,1), (7,0), (7,2). The search
    // by lower_bound depends on this order.
    std::ranges::sort(lists.places);
    std::optional<Refusal> refusal;
    for (const uint32_t code : codes) {
        // The responses that share the code, in the order of the list.
        const auto key = static_cast<int32_t>(code);
        for (auto place = std::ranges::lower_bound(lists.places, key, {}, &AvailabilityLists::Place::first);
             place != lists.places.end() && place->first == key; ++place) {
            const size_t index = place->second;
            // A link can make a response selectable that is not so by itself, but an inactive
            // response is refused in either case.
            if (lists.inactive[index] || (!responses[index].selectable && !lists.selectable[index])) {
                refusal =
                    Refusal(MessageCode::UnexpectedAnswer, responses[index].response->GetLongCaption(m_languageId));
                break;
            }
        }
        if (refusal)
            break;
    }
    m_availabilityLists = std::move(lists);
    return refusal;
}

bool CMasqueSaisie::EstReponseModaliteOk(int position, const CDWordArray& codes, bool confirm, ErrorPtr& error,
                                         GridPlace grid)
{
    if (GetReponse(position).EstTypeReponseSautee())
        return true;
    const CQuestion* question = GetQuestionParNroReponse(position);
    if (!question)
        return false;
    // Tested on the codes as received, because TransformSemiOpenResponses may change them in the
    // copy below.
    if (m_enforceMandatoryQuestions && question->IsSemiOpenMandatory() && IndexOf(codes, kSemiOpen) >= 0)
        return Refuse(position, Refusal(MessageCode::SemiOpenExpected), confirm, error);

    // The checks work on a copy, so the caller's codes stay as they came. Its memory is borrowed
    // from the member and returned before the end.
    CDWordArray checked = std::exchange(m_closedAnswerLists.checked, {});
    checked.assign(codes.begin(), codes.end());
    TransformSemiOpenResponses(checked);
    std::optional<Refusal> refusal = CheckChoiceCount(*question, checked, confirm, grid);
    // Availability is looked at only for an answer whose count is right, so one refusal at most is
    // reported.
    if (!refusal)
        refusal = CheckAvailability(position, *question, checked);
    if (refusal) {
        Refuse(position, *refusal, confirm, error);
        // The transformed codes are stored, including a "don't know" that CheckChoiceCount may
        // have added.
        if (refusal->code && KeepsRefusedChoice(*refusal->code))
            StorePreviousClosedEntries(position, checked);
    }
    m_closedAnswerLists.checked = std::move(checked);
    return !refusal;
}

bool CMasqueSaisie::EstReponseModaliteOk(int position, const std::vector<int32_t>& codes, bool confirm, ErrorPtr& error,
                                         GridPlace /*grid*/)
{
    // The place in a grid is ignored for this form of the list, and messages are worded for a
    // question that stands alone.
    return EstReponseModaliteOk(position, CDWordArray(codes.begin(), codes.end()), confirm, error, GridPlace::None);
}

// The text is taken by value because its decimal comma is changed below; the caller keeps what was
// typed.
std::optional<CMasqueSaisie::Refusal> CMasqueSaisie::CheckNumber(const CQuestion& question, CString text,
                                                                 bool confirm) const
{
    const auto [minimum, maximum, mayBeEmpty] = LimitsOf(question);
    if (text.IsEmpty()) {
        if (mayBeEmpty || !m_enforceMandatoryQuestions)
            return std::nullopt;
        // The bounds tell nothing to a respondent who typed nothing.
        return Refusal::Missing(confirm, Refusal(MessageCode::AnswerExpected));
    }
    // The question's own entry for "no answer" is accepted before any attempt to read it as a
    // number, and the bounds do not apply to it.
    if (text == question.GetNREntry())
        return std::nullopt;

    // Both decimal signs are accepted: "12,5" is read as 12.5. The comma is not taken as a
    // thousands separator, so "1,234" is 1.234.
    text.Replace(u',', u'.');
    double value = 0;
    // The text reads "inf" and numbers beyond the largest as infinite, which no respondent means.
    if (!CStaticTools::EstDouble(text, value, true) || !std::isfinite(value))
        return Refusal(MessageCode::NotNumeric);
    // The value is tested, not the spelling: "3.0" passes for a question without decimals and
    // "3.5" does not.
    if (question.GetNbreDecimal() == 0 && value != std::trunc(value))
        return Refusal(MessageCode::NoDecimals);
    // A value that DoublesEqual takes for the bound itself is not beyond it, so rounding does not
    // refuse an answer that sits on the limit.
    const bool below = value < minimum && !CStaticTools::DoublesEqual(value, minimum);
    const bool above = value > maximum && !CStaticTools::DoublesEqual(value, maximum);
    return Refusal::OfBounds(below, above, minimum, maximum,
                             [&](double bound) { return BoundText(bound, m_languageId); });
}

bool CMasqueSaisie::EstReponseNumeriqueOk(int position, const CString& text, bool confirm, ErrorPtr& error)
{
    if (GetReponse(position).EstTypeReponseSautee())
        return true;
    const CQuestion* question = GetQuestionParNroReponse(position);
    if (!question)
        return false;
    const std::optional<Refusal> refusal = CheckNumber(*question, text, confirm);
    return !refusal || RefuseText(position, text, *refusal, confirm, error);
}

// Takes a number written in the respondent's language and passes it on in English notation. An
// empty text and the "no answer" entry go on unchanged, since neither is a number to convert.
bool CMasqueSaisie::StoreTypedNumber(int position, const CString& typed, bool confirm, ErrorPtr& error)
{
    const CQuestion* question = GetQuestionParNroReponse(position);
    if (!question || typed.IsEmpty() || typed == question->GetNREntry())
        return StockerReponseNumerique(position, typed, confirm, error);
    if (const std::optional<CString> plain = CStaticTools::TypedNumberToEnglish(typed, m_languageId))
        return StockerReponseNumerique(position, *plain, confirm, error);
    // Needed only for text that cannot be converted; on the other paths the numeric check makes
    // the same test.
    if (GetReponse(position).EstTypeReponseSautee())
        return true;
    // The previous entry keeps the text exactly as typed, before any conversion.
    return RefuseText(position, typed, Refusal(MessageCode::NotNumeric), confirm, error);
}

std::optional<CMasqueSaisie::Refusal> CMasqueSaisie::CheckDate(const CQuestion& question, const CString& text,
                                                               bool confirm) const
{
    if (text.IsEmpty()) {
        if (!IsAnswerMandatory(question))
            return std::nullopt;
        return Refusal::Missing(confirm, Refusal(MessageCode::AnswerExpected));
    }
    const std::optional<double> date = ParseDateAnswer(question, text, m_languageId);
    if (!date) {
        // A question for both date and time gets the date message.
        const bool timeOnly = question.GetDateType() == DateType::TimeOnly;
        return Refusal(timeOnly ? MessageCode::TimeExpected : MessageCode::DateExpected);
    }
    const double minimum = question.GetBorneMin();
    const double maximum = question.GetBorneMax();
    // An empty bound may give a meaningless result here; OfBounds ignores it.
    const bool below = *date < minimum;
    const bool above = *date > maximum;
    return Refusal::OfBounds(below, above, minimum, maximum,
                             [&](double bound) { return question.FormatDateTime(COleDateTime(bound), m_languageId); });
}

bool CMasqueSaisie::EstReponseDateOk(int position, const CString& text, bool confirm, ErrorPtr& error)
{
    if (GetReponse(position).EstTypeReponseSautee())
        return true;
    const CQuestion* question = GetQuestionParNroReponse(position);
    if (!question)
        return false;
    const std::optional<Refusal> refusal = CheckDate(*question, text, confirm);
    return !refusal || RefuseText(position, text, *refusal, confirm, error);
}

bool CMasqueSaisie::EstReponseOuverteOk(int position, const CString& text, bool confirm, ErrorPtr& error)
{
    if (GetReponse(position).EstTypeReponseSautee())
        return true;
    const CQuestion* question = GetQuestionParNroReponse(position);
    if (!question)
        return false;
    // The content of an open answer is not examined: any text passes, and an empty one fails only
    // when the question is mandatory.
    if (!text.IsEmpty() || !IsAnswerMandatory(*question))
        return true;
    Refuse(position, Refusal::Missing(confirm, Refusal(MessageCode::OpenExpected)), confirm, error);
    // The text is empty here. It is stored even without confirmation, unlike in RefuseText, and so
    // replaces an earlier entry for this position.
    StorePreviousEntry(position, text);
    return false;
}

// Each rank belongs to the response at the same index, and the result lists the responses from
// rank 1 upwards. For ids 4, 9, 6 and ranks "2", "", "1", codes becomes 6, 4. Use codes only when
// the method returns true, since a gap found late leaves the lower ranks in it.
bool CMasqueSaisie::EstReponseRangOk(int position, const CStringArray& ranks, std::vector<int32_t>& codes, bool confirm,
                                     ErrorPtr& error)
{
    codes.clear();
    const CQuestion* question = GetQuestionParNroReponse(position);
    // A position without a question passes here with no codes, whereas the other checks return
    // false for it.
    if (GetReponse(position).EstTypeReponseSautee() || !question)
        return true;

    CDWordArray ids;
    question->DonnerCodeModalites(ids, true);
    const int rankCount = question->GetNbMaxReponse();
    // A multimap keeps the responses that were given the same rank, so the repetition can be
    // counted below.
    std::multimap<int32_t, int32_t> idsByRank;
    // Stops at the shorter list, so surplus ranks or responses without a rank field are ignored.
    for (size_t index = 0; index < std::min(ranks.size(), ids.size()); ++index) {
        if (ranks[index].IsEmpty())
            continue;
        int32_t rank = 0;
        if (!CStaticTools::EstLong(ranks[index], rank) || rank < 1 || rank > rankCount)
            return Refuse(position, Refusal(MessageCode::RankOutOfRange, IntegerText(rankCount)), confirm, error);
        idsByRank.emplace(rank, static_cast<int32_t>(ids[index]));
    }

    // Ranks must run from 1 without gap or repetition up to the highest one used. Ranks 1 and 3
    // give RankMissing with 2; ranks 1 and 1 give RankRepeated with 1. With nothing ranked the
    // loop does not run.
    const int32_t highest = idsByRank.empty() ? 0 : idsByRank.rbegin()->first;
    for (int32_t rank = 1; rank <= highest; ++rank) {
        if (const size_t given = idsByRank.count(rank); given != 1) {
            const MessageCode::Code code = given == 0 ? MessageCode::RankMissing : MessageCode::RankRepeated;
            return Refuse(position, Refusal(code, IntegerText(rank)), confirm, error);
        }
        codes.push_back(idsByRank.find(rank)->second);
    }
    return true;
}

// Finds the response whose caption in the interview's language is exactly the given text. There is
// no confirm argument: a missing mandatory answer is an error at once.
bool CMasqueSaisie::IsResponseByNameOK(int position, const CString& caption, std::vector<int32_t>& codes,
                                       ErrorPtr& error)
{
    codes.clear();
    const CQuestion* question = GetQuestionParNroReponse(position);
    if (GetReponse(position).EstTypeReponseSautee() || !question)
        return true;
    if (caption.IsEmpty()) {
        if (IsAnswerMandatory(*question))
            return Refuse(position, Refusal(MessageCode::AnswerExpected), true, error);
        codes.push_back(kDontKnowCode);
        return true;
    }

    Responses responses;
    question->GetAdrModalities(responses, true);
    // If two responses share a caption, the first in the question's list is taken.
    for (const CModalite* response : responses) {
        if (response->GetLongCaption(m_languageId) == caption) {
            codes.push_back(response->GetCode());
            return true;
        }
    }
    Refusal refusal(MessageCode::UnexpectedAnswer);
    // Set apart from the constructor because this text came from the respondent, and
    // CMixedText::Outside marks it as such.
    refusal.first = CMixedText::Outside(caption);
    return Refuse(position, refusal, true, error);
}

bool CMasqueSaisie::IsValidityFilterOK(int position, RoutingTiming timing, EntryErrorList& errors)
{
    if (GetReponse(position).EstTypeReponseSautee())
        return true;
    const CQuestion* question = GetQuestionParNroReponse(position);
    if (!question)
        return false;
    // A run of routings lets a moment that has no flag pass the test of the flags; a check has nothing to check then.
    if (timing < RoutingTiming::Before || timing > RoutingTiming::OnError)
        return true;

    std::vector<const CFiltre*> routings;
    // Routings for every question are requested first and those of this question next, all into
    // one list, which is the order the errors follow.
    m_questionnaire->GetRoutingsForQuestion(kStartAtEveryQuestion, routings);
    m_questionnaire->GetRoutingsForQuestion(question->GetCodeQuestion(), routings);
    // Only message routings that apply during or after the question and are due at this moment are
    // kept.
    std::erase_if(routings, [timing](const CFiltre* routing) {
        return routing->GetTypeFiltre() != RoutingType::Message || !(routing->IsDuring() || routing->IsAfter()) ||
               !IsRoutingDueAt(*routing, timing);
    });
    if (routings.empty())
        return true;

    // One context serves all the conditions evaluated in this call.
    CMasqueLanguageContext cache;
    bool valid = true;
    for (const CFiltre* routing : routings) {
        // A routing stays silent if it belongs to another version, if the entry was skipped by a
        // routing and it does not ask to run even then, or if its condition is false.
        if (!CQuestionnaire::IsInScenario(routing->GetVersions(), m_versionId) ||
            (!routing->IsEvenWhenSkipped() && GetReponse(position).IsSkippedByRouting()) ||
            !EvaluateTimedCondition(*routing, position, cache))
            continue;
        auto error = std::make_unique<CMasqueEntryError>(
            position, FinishMessage(CMixedText(routing->GetMessageW(m_languageId)), position), MessageCode::Routing,
            routing->EstBloquant());
        IntegrerFiltre(position, true, RoutingTiming::OnError, false, nullptr, nullptr);
        errors.push_back(std::move(error));
        // A message that does not block also makes the result false; the caller tells the two
        // apart by the blocking mark in the error.
        valid = false;
    }
    return valid;
}

}  // namespace velto
