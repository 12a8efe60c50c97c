/*
 * Decides which responses of a question are hidden, relabelled or made selectable at a given
 * entry. ImpactLinks follows the entry's links back to their sources, then runs the same sequence
 * of filters for each entry found, farthest source first and the entry itself last. All filters
 * work on parallel vectors indexed like the response list: a true flag in `inactive` hides a
 * response, and a caption that is not empty replaces its text. Within a pass the link filter comes
 * first because it can clear flags, while the routing, scenario and semi-open filters after it
 * only set them.
 */
#include <algorithm>

#include "foundation/static_tools.h"
#include "interview-script/masque_language.h"
#include "interview-script/masque_language_context.h"
#include "interview/masque_saisie.h"
#include "interview/routing_in_progress.h"
#include "model/question.h"
#include "questionnaire/questionnaire.h"
#include "routing/filtre.h"
#include "routing/script_dialect.h"

namespace velto {

namespace {

// KeepAnswered and HideAnswered only add hidden responses to those already hidden;
// KeepAnsweredAnywhere decides every flag afresh.
enum class LinkFilter { KeepAnswered, HideAnswered, KeepAnsweredAnywhere };
// Tells what happens to headers once the link has been applied: ShowAboveActive brings back those
// above a visible response, HideWhenEmpty drops those with nothing visible below.
enum class HeaderRule { None, ShowAboveActive, HideWhenEmpty };

struct LinkRule {
    LinkType type;
    LinkFilter filter;
    bool showsExclusive;
    HeaderRule headers;
};

// A link type without a row here, such as TopLevelAll, filters nothing. RuleOf takes the first row
// that matches, so each type should stand here once.
constexpr LinkRule kLinkRules[] = {
    {LinkType::Answered, LinkFilter::KeepAnswered, false, HeaderRule::ShowAboveActive},
    {LinkType::NotAnswered, LinkFilter::HideAnswered, false, HeaderRule::HideWhenEmpty},
    {LinkType::AnsweredAnywhere, LinkFilter::KeepAnsweredAnywhere, false, HeaderRule::ShowAboveActive},
    {LinkType::NotYetChosen, LinkFilter::HideAnswered, false, HeaderRule::None},
    {LinkType::AnsweredAndExclusive, LinkFilter::KeepAnswered, true, HeaderRule::ShowAboveActive},
    {LinkType::NotAnsweredAndExclusive, LinkFilter::HideAnswered, true, HeaderRule::HideWhenEmpty},
    {LinkType::AnsweredAnywhereAndExclusive, LinkFilter::KeepAnsweredAnywhere, true, HeaderRule::ShowAboveActive},
    {LinkType::TopLevelAnswered, LinkFilter::KeepAnswered, false, HeaderRule::None},
    {LinkType::TopLevelNotAnswered, LinkFilter::HideAnswered, false, HeaderRule::None},
    {LinkType::TopLevelAnsweredAnywhere, LinkFilter::KeepAnsweredAnywhere, false, HeaderRule::None},
    {LinkType::TopLevelAnsweredAndExclusive, LinkFilter::KeepAnswered, true, HeaderRule::None},
    {LinkType::TopLevelNotAnsweredAndExclusive, LinkFilter::HideAnswered, true, HeaderRule::None},
    {LinkType::TopLevelAnsweredAnywhereAndExclusive, LinkFilter::KeepAnsweredAnywhere, true, HeaderRule::None},
};

/// Null for an entry whose link filters nothing.
const LinkRule* RuleOf(const CReponse& entry)
{
    if (entry.GetLiaisonReponse() == -1)
        return nullptr;
    const auto found = std::ranges::find(kLinkRules, entry.GetTypeLiaison(), &LinkRule::type);
    return found == std::end(kLinkRules) ? nullptr : found;
}

/// The index behind the responses that follow `index` with an indent above `indent`.
size_t EndOfBlock(const CMasqueSaisie::ResponseSummaries& responses, size_t index, int indent)
{
    // Deeper levels belong to the block too. With indents 1, 2, 3, 2, 1, the block of index 0 ends
    // at 4 and that of index 1, with indent 2, ends at 3.
    for (++index; index < responses.size() && responses[index].indent > indent;)
        ++index;
    return index;
}

bool IsAnyActive(const std::vector<bool>& inactive, size_t first, size_t end)
{
    // An empty range gives false, so a header without responses below it counts as having nothing
    // active.
    return std::find(inactive.begin() + first, inactive.begin() + end, false) != inactive.begin() + end;
}

bool IsOwnResponse(const CQuestion& question, const ResponseSummary& response)
{
    int index = 0;
    return question.FindModaliteById(response.code, index);
}

}  // namespace

void CMasqueSaisie::ImpactLinks(int position, const Responses& responses, std::vector<bool>& inactive,
                                std::vector<CMixedText>& captions, std::vector<bool>& selectable) const
{
    // Summarises the responses in the same order, so the flags and captions that come back can be
    // read with the indexes of `responses`.
    ResponseSummaries summaries;
    summaries.reserve(responses.size());
    for (const CModalite* response : responses)
        summaries.emplace_back(*response);
    ImpactLinks(position, summaries, inactive, captions, selectable);
}

void CMasqueSaisie::ImpactLinks(int position, const ResponseSummaries& responses, std::vector<bool>& inactive,
                                std::vector<CMixedText>& captions, std::vector<bool>& selectable) const
{
    // Resizing keeps flags that the caller already set; only added places start as active, without
    // caption and not selectable.
    inactive.resize(responses.size());
    captions.resize(responses.size());
    selectable.resize(responses.size());

    // The entries whose own filters apply first, nearest first. Links read from a damaged file may form a circle.
    std::vector<int> sources;
    // Entry 9 linked to 6, itself linked to 2, gives the sources 6 and 2. The walk ends at an
    // entry that keeps answers from anywhere, since its link overwrites all flags and would wipe
    // out the link results of entries farther back. The limit on the count ends a circle.
    for (int entry = position; CountOf(sources) < GetNbreReponse();) {
        const LinkRule* rule = RuleOf(GetReponse(entry));
        if (!rule || rule->filter == LinkFilter::KeepAnsweredAnywhere)
            break;
        entry = sources.emplace_back(GetReponse(entry).GetLiaisonReponse());
    }

    // Goes from the last source down to step 0, which stands for the entry itself: in the example
    // above the passes run for 2, 6 and 9.
    for (int step = CountOf(sources); step >= 0; --step) {
        const int entry = step > 0 ? sources[step - 1] : position;
        // Has to precede the other filters of the pass: it can reactivate responses, and a
        // scenario or routing applied earlier would be undone. For the same reason those filters
        // are repeated in every pass.
        ApplyLink(entry, responses, inactive);
        ImpactIgnoreResponseRoutings(entry, responses, inactive);
        ImpactScenarioOnResponses(responses, inactive);
        ImpactSemiOpens(entry, responses, inactive, captions);
        // Compares by enumerator order, so it covers TopLevelAll and each link type declared after
        // it. It runs last because it judges a root by the final flags of its children.
        // TopLevelAll itself gets here although it has no filter rule.
        if (GetReponse(entry).GetTypeLiaison() >= LinkType::TopLevelAll)
            ImpactSelectRoots(entry, responses, inactive, selectable);
    }
}

void CMasqueSaisie::AppendLinkedAnswer(int position, std::vector<int32_t>& codes) const
{
    const CQuestion* question = GetQuestionParNroReponse(position);
    // For a loop, the answer is gathered by GetAllResponsesForLoop instead of being read from this
    // single entry.
    if (question && question->IsLoop())
        return GetAllResponsesForLoop(position, codes);
    // Read into a vector of its own and then appended, so codes gathered from other entries stay
    // in `codes`.
    std::vector<int32_t> answer;
    GetReponse(position).GetReponseAModalite(answer);
    codes.insert(codes.end(), answer.begin(), answer.end());
}

void CMasqueSaisie::AppendAnswersLinkedTo(int source, int end, std::vector<int32_t>& codes) const
{
    const CQuestion* question = GetQuestionParNroReponse(source);
    if (!question)
        return;
    for (const int32_t id : m_questionnaire->GetQuestionsLinkedTo(question->GetCodeQuestion())) {
        // Looks only at entries strictly between the source and `end`: with source 4 and end 12,
        // these are 5 to 11. The entry being filtered is therefore left out of its own filter.
        for (int entry = m_entries.FindFrom(id, source + 1); entry >= 0 && entry < end;
             entry = m_entries.FindFrom(id, entry + 1)) {
            // A question can have several entries, so each one is checked for its own link to the
            // source. Codes added twice do no harm, as the caller only tests whether a code is
            // present.
            if (EstReponseLieeA(entry, source))
                AppendLinkedAnswer(entry, codes);
        }
    }
}

void CMasqueSaisie::ApplyLink(int position, const ResponseSummaries& responses, std::vector<bool>& inactive) const
{
    const LinkRule* rule = RuleOf(GetReponse(position));
    if (!rule)
        return;
    const int source = GetReponse(position).GetLiaisonReponse();
    // Between iterations the source entry's answer is read directly, since AppendLinkedAnswer
    // would gather the answers of a whole loop.
    const bool betweenIterations = rule->type == LinkType::NotYetChosen;

    std::vector<int32_t> answered;
    if (betweenIterations)
        GetReponse(source).GetReponseAModalite(answered);
    else
        AppendLinkedAnswer(source, answered);
    if (rule->filter == LinkFilter::KeepAnsweredAnywhere)
        AppendAnswersLinkedTo(source, position, answered);
    // The binary search below needs sorted codes.
    std::ranges::sort(answered);

    for (size_t index = 0; index < responses.size(); ++index) {
        const bool wasAnswered = std::ranges::binary_search(answered, responses[index].code);
        // Assigns the flag both ways and so discards earlier results, while the branch below can
        // only hide. With 2 and 5 answered in a list of 1, 2 and 5, KeepAnswered hides 1 and
        // HideAnswered hides 2 and 5.
        if (rule->filter == LinkFilter::KeepAnsweredAnywhere)
            inactive[index] = !wasAnswered;
        else if (wasAnswered == (rule->filter == LinkFilter::HideAnswered))
            inactive[index] = true;
    }

    // Exclusive responses return before the headers are judged; otherwise a header with only an
    // exclusive response visible below it would count as empty.
    if (rule->showsExclusive)
        ReactivateExclusiveResponses(responses, inactive);
    if (rule->headers == HeaderRule::ShowAboveActive)
        ReactivateParentOfActiveResponses(responses, inactive);
    else if (rule->headers == HeaderRule::HideWhenEmpty)
        DeactivateParentOfInactiveResponses(responses, inactive);
    // Responses defined by the entry's own question stay visible whatever the link says. Between
    // iterations this is left out, because it would bring back the very choices that the link has
    // just hidden if the question defines them.
    if (const CQuestion* question = GetQuestionParNroReponse(position); question && !betweenIterations)
        ReactiveateOwnResponses(*question, responses, inactive);
}

bool CMasqueSaisie::EstReponseLieeA(int entry, int linked) const
{
    const CQuestion* source = GetQuestionParNroReponse(linked);
    // Climbs from the entry through its links until a question names the source's question as its
    // own source. A link of -1 or one to before `linked` ends the climb, and the step limit ends a
    // circle.
    for (int steps = 0; source && entry >= linked && steps < GetNbreReponse(); ++steps) {
        const CQuestion* question = GetQuestionParNroReponse(entry);
        if (!question || question->GetTypeLiaison() == LinkType::None)
            return false;
        if (question->GetCodeQuestionSource() == source->GetCodeQuestion())
            return true;
        entry = GetReponse(entry).GetLiaisonReponse();
    }
    return false;
}

void CMasqueSaisie::ReactivateExclusiveResponses(const ResponseSummaries& responses, std::vector<bool>& inactive)
{
    for (size_t index = 0; index < responses.size(); ++index) {
        if (responses[index].exclusive)
            inactive[index] = false;
    }
}

void CMasqueSaisie::ReactivateParentOfActiveResponses(const ResponseSummaries& responses, std::vector<bool>& inactive)
{
    // Indents 0 and 1 both count as top level, so a response with indent 1 is never taken for a
    // child of one with indent 0.
    const auto levelOf = [&](size_t index) { return std::max<int>(responses[index].indent, 1); };
    std::vector<size_t> path;
    for (size_t index = 0; index < responses.size(); ++index) {
        // `path` holds the ancestors of the current response, outermost first; those at its level
        // or deeper are closed here. With indents 1, 2, 3, 2 and only index 2 active, the path
        // there is 0 and 1, so both are shown, while index 3 stays hidden.
        while (!path.empty() && levelOf(path.back()) >= levelOf(index))
            path.pop_back();
        if (!inactive[index]) {
            for (const size_t parent : path)
                inactive[parent] = false;
        }
        path.push_back(index);
    }
}

void CMasqueSaisie::DeactivateParentOfInactiveResponses(const ResponseSummaries& responses, std::vector<bool>& inactive)
{
    for (size_t index = 0; index < responses.size(); ++index) {
        const ResponseSummary& header = responses[index];
        // A selectable parent is left alone, being an answer in its own right. A header with no
        // responses below it is hidden as well.
        if (!header.selectable && !IsAnyActive(inactive, index + 1, EndOfBlock(responses, index, header.indent)))
            inactive[index] = true;
    }
}

void CMasqueSaisie::ReactiveateOwnResponses(const CQuestion& question, const ResponseSummaries& responses,
                                            std::vector<bool>& inactive)
{
    for (size_t index = 0; index < responses.size(); ++index) {
        if (IsOwnResponse(question, responses[index]))
            inactive[index] = false;
    }
}

void CMasqueSaisie::ImpactScenarioOnResponses(const ResponseSummaries& responses, std::vector<bool>& inactive) const
{
    // A version of -1 means that no scenario applies, and the loop does not run at all.
    for (size_t index = 0; m_versionId != -1 && index < responses.size(); ++index) {
        if (!CQuestionnaire::IsInScenario(responses[index].response->GetVersions(), m_versionId))
            inactive[index] = true;
    }
}

void CMasqueSaisie::ImpactSemiOpens(int position, const ResponseSummaries& responses, std::vector<bool>& inactive,
                                    std::vector<CMixedText>& captions) const
{
    const CQuestion* question = GetQuestionParNroReponse(position);
    for (size_t index = 0; question && index < responses.size(); ++index) {
        const ResponseSummary& response = responses[index];
        // A semi-open response of the entry's own question needs no text from elsewhere; only
        // those taken over from another question go on.
        if (!response.semiOpen || IsOwnResponse(*question, response))
            continue;
        const int typedAt =
            TrouverCodeQuestion(response.response->GetSemiOpenQuestionID(), SearchDirection::Backward, position);
        // Without an earlier entry that holds an answer, there is nothing to show for the
        // response, so it is hidden. If the answer is there but its text is empty, the response
        // stays with its usual caption.
        if (typedAt < 0 || !GetReponse(typedAt).EstTypeReponseAvecInformation())
            inactive[index] = true;
        else if (CMixedText typed = GetMixedClearAnswer(typedAt); !typed.IsEmpty())
            captions[index] = std::move(typed);
    }
}

void CMasqueSaisie::ImpactSelectRoots(int /*position*/, const ResponseSummaries& responses, std::vector<bool>& inactive,
                                      std::vector<bool>& selectable) const
{
    for (size_t root = 0; root < responses.size(); ++root) {
        if (responses[root].indent > 1)
            continue;
        selectable[root] = true;
        // The limit is 1 and not the root's own indent, so a root with indent 0 doesn't swallow
        // the roots with indent 1 after it.
        const size_t end = EndOfBlock(responses, root, 1);
        if (end > root + 1) {
            // The root must be decided before its children are hidden, as it is shown only if one
            // of them is still active. With indents 1, 2, 2, 1 and only index 1 active, root 0
            // becomes active and 1 and 2 are hidden; root 3 has no children and keeps its flag.
            inactive[root] = !IsAnyActive(inactive, root + 1, end);
            std::fill(inactive.begin() + root + 1, inactive.begin() + end, true);
        }
    }
}

bool CMasqueSaisie::IsSkippedByOtherQuestion(int position) const
{
    const CReponse& entry = GetReponse(position);
    const int origin = entry.GetFilteringResponse();
    // An entry skipped from within its own question doesn't count. The origin is checked first
    // because it may name no existing entry.
    return m_entries.Contains(origin) && GetReponse(origin).GetNroQuestion() != entry.GetNroQuestion();
}

bool CMasqueSaisie::EvaluateTimedCondition(const CFiltre& routing, int entry, CMasqueLanguageContext& cache) const
{
    const int64_t start = GetCurrentCycle();
    const bool holds = ConditionHolds(entry, routing, &cache);
    // The host's timings are no part of the interview's state.
    const_cast<CMasqueSaisie*>(this)->LogDurationRouting(routing, GetCurrentCycle() - start);
    return holds;
}

int CMasqueSaisie::FindIgnoreRoutingEntry(const CFiltre& routing, int position) const
{
    const int32_t startId = routing.GetCodeQuestionDepart();
    // A routing without a start question is evaluated at entry 0. A negative result, by contrast,
    // makes the caller pass over the routing.
    if (startId < 0)
        return 0;
    const CQuestion* start = nullptr;
    return m_questionnaire->FindQuestionById(startId, start)
               ? FindRelatedEntry(position, *start, false)
               : TrouverCodeQuestion(startId, SearchDirection::Backward, position);
}

void CMasqueSaisie::ImpactIgnoreResponseRoutings(int position, const ResponseSummaries& responses,
                                                 std::vector<bool>& inactive) const
{
    const CQuestion* question = GetQuestionParNroReponse(position);
    if (!question)
        return;
    const auto& routings = m_questionnaire->GetResponseRoutings(question->GetCodeQuestion());
    if (routings.empty())
        return;

    // One cache and one set serve all routings of this call: the conditions and scripts share the
    // cache, and a response is hidden as soon as one routing names it.
    CMasqueLanguageContext cache;
    std::set<int32_t> ignored;
    for (const CFiltre* routing : routings) {
        if (routing->GetTypeFiltre() != RoutingType::IgnoreResponses || routing->IsDeleted() ||
            !CQuestionnaire::IsInScenario(routing->GetVersions(), m_versionId) ||
            (!routing->IsEvenWhenSkipped() && IsSkippedByOtherQuestion(position)))
            continue;
        const int entry = FindIgnoreRoutingEntry(*routing, position);
        // Has to be a named local made before the condition is evaluated, as it marks the routing
        // as running until this turn of the loop ends. If evaluating it leads back to the same
        // routing, IsNested stops the recursion.
        const RoutingInProgress progress(*this, *routing, position);
        if (entry < 0 || progress.IsNested() || !EvaluateTimedCondition(*routing, entry, cache))
            continue;
        if (routing->IsDebugIfTrue() && !routing->IsIgnoreResponseByGUI())
            SendRoutingDebugPoint(entry, *routing, DebugBranch::IfTrue);
        GetIgnoredResponseVector(*routing, ignored, responses, entry, cache);
    }
    for (size_t index = 0; index < responses.size(); ++index) {
        if (ignored.contains(responses[index].code))
            inactive[index] = true;
    }
}

void CMasqueSaisie::GetIgnoredResponseVector(const CFiltre& routing, std::set<int32_t>& codes,
                                             const ResponseSummaries& /*responses*/, int entry,
                                             CMasqueLanguageContext& cache) const
{
    std::vector<int32_t> named;
    const CPrecompiledScript* script = nullptr;
    const CQuestion* target = nullptr;
    if (routing.IsIgnoreResponseByGUI()) {
        // The codes are listed directly in the routing: "3;7;12" ignores the responses 3, 7 and
        // 12.
        CStaticTools::FindTokensLong(routing.GetIgnoredReponses(), u';', named);
    } else if (!routing.GetValueTrueSafeCompiledStack(script, *m_questionnaire)) {
        ReportRoutingScriptFault(routing, routing.GetValueIfTrue(), ScriptDialect::Interview, true);
    } else if (m_questionnaire->FindQuestionById(routing.GetCodeQuestionArrivee(), target)) {
        // The script runs at the routing's entry, and its result is read as response codes of the
        // target question. If the target is unknown or the run fails, the routing adds no codes.
        CMasqueLanguage language(*this, entry, routing.GetCodeFiltre(), &cache, nullptr);
        language.SetIgnoreResponseQuestionID(target->GetCodeQuestion());
        CTokenRunValue value;
        if (int error = 0; language.Run(*script, value, error, 0))
            named = GetResponseCodesFromToken(value, *target);
    }
    codes.insert(named.begin(), named.end());
}

}  // namespace velto
