// Copying routings between questionnaires, and translating every reference that they hold to a question or response.

#include <array>
#include <memory>
#include <optional>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "foundation/static_tools.h"
#include "merge/merge_questionnaire.h"
#include "merge/reference_translator.h"
#include "merge/setting_markers.h"
#include "model/question.h"
#include "model/question_codes.h"
#include "questionnaire/questionnaire.h"
#include "routing/filtre.h"

namespace velto {
namespace {

/// The markers around a question id in a stored script: its value, its entry code, the question itself and its scale
/// value.
constexpr std::array<std::u16string_view, 4> kReferenceMarkers = {u"??", u"%%", u"^", u"$$"};

/// Response codes that stand for no response and are kept as they are.
bool IsSpecialResponseCode(int32_t id)
{
    // These codes appear in lists of response ids but are not looked up among a question's
    // responses, where they would be dropped as unknown.
    return id == kDontKnowCode || id == kNotAskedCode || id == kSemiOpenCode;
}

bool HasResponses(const CQuestion& question)
{
    // Responses that come from linked questions count too, so a question without any of its own
    // can still pass.
    return question.GetNbreModaliteIncludingLinkedQuestions() > 0;
}

CString JoinIds(const std::vector<int32_t>& ids)
{
    CString text;
    CStaticTools::WriteTokensLong(text, u';', ids);
    return text;
}

}  // namespace

// The mapping is indexed by source question and holds target indexes. With {4, -1}, source
// question 0 gives target question 4, source question 1 gives null, and so does 2, which lies
// beyond the mapping. An index that the target does not have also gives null.
const CQuestion* CMergeQuestionnaire::ReferenceTranslator::TargetOf(int sourceIndex) const
{
    if (sourceIndex < 0 || static_cast<size_t>(sourceIndex) >= m_mapping.size())
        return nullptr;
    const int mapped = m_mapping[static_cast<size_t>(sourceIndex)];
    return mapped >= 0 && mapped < m_target.GetNbreQuestion() ? &m_target.GetQuestion(mapped) : nullptr;
}

// Each marker gets its own pass over the result of the pass before, and quoted shortcuts come
// last. The flag missing is set but not cleared here, so the caller must start it at false.
CString CMergeQuestionnaire::ReferenceTranslator::Translate(const CString& script, bool& missing)
{
    CString text = script;
    for (const std::u16string_view marker : kReferenceMarkers)
        text = TranslateBetween(text, marker, missing);
    return TranslateQuotedShortcuts(text);
}

// Changes the condition in place and must run once per copy: afterwards the leaves hold target
// ids, which a second run would look up in the source. It stops at the first child that fails,
// with the earlier children already translated.
bool CMergeQuestionnaire::ReferenceTranslator::TranslateCondition(CConditionVirtual* condition)
{
    if (!condition)
        return true;
    if (CConditionBlock* block = condition->AsBlock()) {
        for (const auto& child : *block->GetAdrConditions()) {
            if (!TranslateCondition(child.get()))
                return false;
        }
        return true;
    }
    CCondition& leaf = *condition->AsLeaf();
    int sourceIndex = 0;
    // sourceIndex is meaningful only when found is true. A leaf whose question the source does not
    // know keeps its question id and response ids.
    const bool found = m_source.FindQuestionById(leaf.GetQuestionId(), sourceIndex);
    const CQuestion* target = nullptr;
    if (found) {
        // A leaf without a target question keeps the source's id, which would name another question.
        target = TargetOf(sourceIndex);
        if (!target)
            return false;
        leaf.SetQuestionId(target->GetCodeQuestion());
        if (HasResponses(*target)) {
            std::vector<int32_t> own;
            // Response ids that are neither special nor among the source question's codes are
            // dropped. The ids kept are still the source's here; they become target ids further
            // down.
            m_source.GetQuestion(sourceIndex).GetAllModalityCodes(own, true);
            std::vector<int32_t> kept;
            for (const int32_t id : leaf.GetResponseIds()) {
                if (IsSpecialResponseCode(id) || IndexOf(own, id) >= 0)
                    kept.push_back(id);
            }
            leaf.SetResponseIds(std::move(kept));
        }
    }
    // A script leaf is translated even when its question was not found, and it returns before the
    // response ids would be translated.
    if (leaf.GetConditionType() == ConditionType::Script) {
        bool missing = false;
        leaf.SetScript(Translate(leaf.GetScript(), missing));
        return !missing;
    }
    // When found is true, target is not null, since a missing target has already returned. The ids
    // go through the stored text form, separated by semicolons, because that is what
    // TransformFilterCodeItems takes.
    if (found && HasResponses(*target)) {
        const CString translated =
            TransformFilterCodeItems(JoinIds(leaf.GetResponseIds()), m_source.GetQuestion(sourceIndex), *target);
        std::vector<int32_t> ids;
        CStaticTools::FindTokensLong(translated, u';', ids);
        leaf.SetResponseIds(std::move(ids));
    }
    return true;
}

// The condition comes first. When it fails, the values and the version are left as they were.
bool CMergeQuestionnaire::ReferenceTranslator::UpdateAllScripts(CFiltre& routing, const IdMap& versions)
{
    if (!TranslateCondition(routing.GetConditionObject()))
        return false;
    // Shared by both values, so that one missing reference in either makes the result false.
    bool missing = false;
    const auto translateIfTrue = [&] { routing.SetValueIfTrue(Translate(routing.GetValueIfTrue(), missing)); };
    const auto translateIfFalse = [&] { routing.SetValueIfFalse(Translate(routing.GetValueIfFalse(), missing)); };
    // The type decides which values are read as scripts. Types that are not named here keep both
    // values as they stand.
    switch (routing.GetTypeFiltre()) {
    case RoutingType::SetValue:
    case RoutingType::SetValueAndSkip:
    case RoutingType::WebService:
        translateIfTrue();
        translateIfFalse();
        break;
    case RoutingType::OrderQuestions:
    case RoutingType::OrderResponses:
    case RoutingType::RunScript:
    case RoutingType::SetQmxProperties: translateIfTrue(); break;
    case RoutingType::IgnoreResponses:
        // Values set through the GUI are not put through the script translation.
        if (!routing.IsIgnoreResponseByGUI())
            translateIfTrue();
        break;
    case RoutingType::ChangeVersion:
        // A version that is not in the map keeps its id.
        if (const auto found = versions.find(routing.GetVersionId()); found != versions.end())
            routing.SetVersionId(found->second);
        break;
    default: break;
    }
    return !missing;
}

CString CMergeQuestionnaire::ReferenceTranslator::TranslateBetween(const CString& text, std::u16string_view marker,
                                                                   bool& missing) const
{
    return ReplaceMarkers(text, MarkerKind{marker, marker}, [&](CString& result, const Marker& reference) {
        result += marker;
        result += TranslateReference(reference.body, missing);
        result += marker;
    });
}

CString CMergeQuestionnaire::ReferenceTranslator::TranslateReference(const CString& reference, bool& missing) const
{
    int32_t id = 0;
    int sourceIndex = 0;
    // Text that is no number, or a number that is no question of the source, is not taken for a
    // reference: it stays and does not count as missing.
    if (!CStaticTools::EstLong(reference, id) || !m_source.FindQuestionById(id, sourceIndex))
        return reference;
    const CQuestion* target = TargetOf(sourceIndex);
    if (!target) {
        // Here the source does have the question, but the target has no counterpart. The old id
        // stays in the text and the caller learns of it through the flag.
        missing = true;
        return reference;
    }
    return Formatted(u"%d", target->GetCodeQuestion());
}

/// "Shortcut" and "Shortcut: in one pass, so that a replacement is never replaced again.
CString CMergeQuestionnaire::ReferenceTranslator::TranslateQuotedShortcuts(const CString& text)
{
    // Spares building the shortcut table for a text without quotes.
    if (!text.Contains(u'"'))
        return text;
    const auto& shortcuts = Shortcuts();
    CString result;
    int position = 0;
    for (;;) {
        const int open = text.Find(u'"', position);
        if (open < 0)
            break;
        result += text.Mid(position, open + 1 - position);
        position = open + 1;
        int end = position;
        // A candidate word runs up to the next quote or colon, whichever comes first.
        while (end < text.GetLength() && text[end] != u'"' && text[end] != u':')
            ++end;
        // The last quote is not closed. It has been copied already, and the text after it is added
        // by the return.
        if (end == text.GetLength())
            break;
        const auto found =
            shortcuts.find(text.View().substr(static_cast<size_t>(position), static_cast<size_t>(end - position)));
        // Only the opening quote has been copied, so the search goes on right behind it and the
        // closing quote is tried as an opening one. In "x" + "Q1", the words tried are x, the plus
        // sign with its spaces, and then Q1, which is still found.
        if (found == shortcuts.end())
            continue;
        result += found->second;
        // The ending character is consumed together with the word, so that the closing quote of a
        // replaced shortcut does not open a new one.
        result += text[end];
        position = end + 1;
    }
    return result + text.Mid(position);
}

/// Of two source questions with one shortcut, the first one counts.
const CMergeQuestionnaire::ReferenceTranslator::ShortcutTable& CMergeQuestionnaire::ReferenceTranslator::Shortcuts()
{
    // Built on first use and kept for the translator's life, so shortcuts that change later are
    // not seen. Source questions without a target are left out, and their quoted shortcuts
    // therefore stay as written.
    if (!m_shortcuts) {
        m_shortcuts.emplace();
        for (int index = 0; index < m_source.GetNbreQuestion(); ++index) {
            if (const CQuestion* target = TargetOf(index))
                m_shortcuts->emplace(m_source.GetQuestion(index).GetShortcut(), target->GetShortcut());
        }
    }
    return *m_shortcuts;
}

void CMergeQuestionnaire::AddRoutings(CQuestionnaire& target, const CQuestionnaire& source,
                                      const QuestionMapping& mapping, const IdMap& versions)
{
    ReferenceTranslator translator(target, source, mapping);
    // Number of routings per start question of the target, deleted ones included. It gives the
    // next order without scanning the target for each copy.
    std::unordered_map<int32_t, int> routingsPerStart;
    for (int index = 0; index < target.GetNbreFiltre(); ++index)
        ++routingsPerStart[target.GetFiltre(index).GetCodeQuestionDepart()];
    const int32_t targetLanguage = target.GetDefaultLanguageId();
    const int32_t sourceLanguage = source.GetDefaultLanguageId();

    for (int index = 0; index < source.GetNbreFiltre(); ++index) {
        const CFiltre& routing = source.GetFiltre(index);
        if (routing.IsDeleted() || routing.IsImplicit())
            continue;
        const int32_t startId = routing.GetCodeQuestionDepart();
        int startIndex = -1;
        const CQuestion* start = nullptr;
        // A special start is no question and keeps its id. For any other start, a routing is not
        // copied unless the question is found in the source and has a counterpart in the target.
        if (!IsSpecialStartQuestion(startId)) {
            if (!source.FindQuestionById(startId, startIndex))
                continue;
            start = translator.TargetOf(startIndex);
            if (!start)
                continue;
        }

        auto copy = std::make_unique<CFiltre>(routing);
        copy->SetCodeFiltre(0);
        copy->SetVersions(TranslateVersionList(copy->GetVersions(), versions));
        if (start) {
            copy->SetCodeQuestionDepart(start->GetCodeQuestion());
            const CQuestion& sourceStart = source.GetQuestion(startIndex);
            // The response list belongs to the start question, so it is translated from that
            // question to its counterpart.
            if (HasResponses(sourceStart))
                copy->SetModalites(TransformFilterCodeItems(routing.GetModalites(), sourceStart, *start));
        }
        // Needs the start id of the target, so it comes after the start is set. With two routings
        // already at that question, the copy gets order 2 and the next one 3.
        copy->SetRoutingOrder(routingsPerStart[copy->GetCodeQuestionDepart()]++);
        copy->SetCurrentlyMoving(true);

        // The question that takes a web service's answer is optional, but when there is one it must follow the copy.
        // Without one the copy has -1, as every routing that needs no question: 0 and -1 both name none.
        const RoutingType type = routing.GetTypeFiltre();
        const int32_t arrivalId = routing.GetCodeQuestionArrivee();
        if (CFiltre::IsArrivalQuestionNeeded(type) || (type == RoutingType::WebService && arrivalId > 0)) {
            int arrivalIndex = 0;
            const CQuestion* arrival =
                source.FindQuestionById(arrivalId, arrivalIndex) ? translator.TargetOf(arrivalIndex) : nullptr;
            // A missing arrival question does not hold the copy back; it then arrives at -1.
            copy->SetCodeQuestionArrivee(arrival ? arrival->GetCodeQuestion() : -1);
            // The ignored responses are those of the arrival question, not of the start.
            if (arrival && HasResponses(source.GetQuestion(arrivalIndex))) {
                copy->SetIgnoredReponses(
                    TransformFilterCodeItems(routing.GetIgnoredReponses(), source.GetQuestion(arrivalIndex), *arrival));
            }
        } else {
            copy->SetCodeQuestionArrivee(-1);
        }

        // Readers of the target see its default language, so an empty message there takes the text
        // of the source's default language.
        if (targetLanguage != sourceLanguage) {
            const CString& message = routing.GetLocalisedMessage(sourceLanguage);
            if (!message.IsEmpty() && copy->GetLocalisedMessage(targetLanguage).IsEmpty())
                copy->SetLocalisedMessage(targetLanguage, message);
        }
        translator.UpdateAllScripts(*copy, versions);

        // Taken before the move, which leaves copy empty.
        CFiltre& added = *copy;
        target.AddFiltre(std::move(copy));
        HandleAddRouting(added, target);
    }
}

// Counts from 0, so the result is the order that the next routing of this question would take.
// Deleted routings are counted too, as in AddRoutings.
int CMergeQuestionnaire::FindRoutingOrder(int32_t startQuestionId, const CQuestionnaire& questionnaire)
{
    int count = 0;
    for (int index = 0; index < questionnaire.GetNbreFiltre(); ++index) {
        if (questionnaire.GetFiltre(index).GetCodeQuestionDepart() == startQuestionId)
            ++count;
    }
    return count;
}

// Responses correspond by position in the two code lists. With source codes 11, 12, 13 and target
// codes 21, 22, the list "12;13" becomes "22": 12 is at position 1, while 13 is at position 2,
// where the target has nothing, and is dropped.
CString CMergeQuestionnaire::TransformFilterCodeItems(const CString& ids, const CQuestion& source,
                                                      const CQuestion& target)
{
    CDWordArray sourceIds;
    source.DonnerCodeModalites(sourceIds, true);
    CDWordArray targetIds;
    target.DonnerCodeModalites(targetIds, true);
    std::unordered_map<uint32_t, size_t> positions;
    for (size_t position = 0; position < sourceIds.size(); ++position)
        positions.emplace(sourceIds[position], position);

    std::vector<int32_t> listed;
    CStaticTools::FindTokensLong(ids, u';', listed);
    CStringArray written;
    for (const int32_t id : listed) {
        if (IsSpecialResponseCode(id)) {
            written.push_back(Formatted(u"%ld", id));
            continue;
        }
        const auto found = positions.find(static_cast<uint32_t>(id));
        if (found != positions.end() && found->second < targetIds.size())
            written.push_back(Formatted(u"%lu", targetIds[found->second]));
    }
    CString text;
    CStaticTools::WriteTokensString(text, u';', written);
    return text;
}

// Translates by an explicit map instead of by position. Special codes get no exception here: an id
// that is not in the map is dropped.
CString CMergeQuestionnaire::TransformFilterCodeItems(const CString& ids, const IdMap& responses)
{
    std::vector<int32_t> listed;
    CStaticTools::FindTokensLong(ids, u';', listed);
    std::vector<int32_t> written;
    for (const int32_t id : listed) {
        if (const auto found = responses.find(id); found != responses.end())
            written.push_back(found->second);
    }
    return JoinIds(written);
}

// Each call makes its own translator, and with it a new shortcut table when a script has quotes.
// The caller must start missing at false.
CString CMergeQuestionnaire::TranslateFilterCondition(const CString& script, const CQuestionnaire& target,
                                                      const CQuestionnaire& source, const QuestionMapping& mapping,
                                                      bool& missing)
{
    ReferenceTranslator translator(target, source, mapping);
    return translator.Translate(script, missing);
}

bool CMergeQuestionnaire::TranslateFilterCondition(CConditionVirtual* condition, const CQuestionnaire& target,
                                                   const CQuestionnaire& source, const QuestionMapping& mapping)
{
    ReferenceTranslator translator(target, source, mapping);
    return translator.TranslateCondition(condition);
}

// The routing must not be null. As with a condition, it is to be translated once, while its ids
// are still the source's.
bool CMergeQuestionnaire::UpdateAllScripts(CFiltre* routing, const CQuestionnaire& target, const CQuestionnaire& source,
                                           const QuestionMapping& mapping, const IdMap& versions)
{
    ReferenceTranslator translator(target, source, mapping);
    return translator.UpdateAllScripts(*routing, versions);
}

// Gives the first script among the leaves. When there is none, script is left unchanged.
bool CMergeQuestionnaire::GetScriptInCondition(const CConditionVirtual* condition, CString& script)
{
    if (!condition)
        return false;
    for (const CCondition* leaf : condition->GetLeaves()) {
        if (leaf->GetConditionType() == ConditionType::Script) {
            script = leaf->GetScript();
            return true;
        }
    }
    return false;
}

}  // namespace velto
