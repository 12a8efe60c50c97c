// The full check of the question tree, which also repairs the settings that cannot be meant.

#include <algorithm>
#include <cmath>
#include <set>

#include "foundation/static_tools.h"
#include "interview-script/masque_language.h"
#include "model/language.h"
#include "questionnaire/check_helpers.h"
#include "questionnaire/question_helpers.h"

namespace velto {
namespace {

/// Follows the links from a question, as `isLinked(index)` gives them. False when they run into `chain`.
template <class IsLinked>
bool FollowLinks(const CQuestionnaire& questionnaire, int32_t id, std::vector<int32_t>& chain, IsLinked isLinked)
{
    // The chain holds the ids passed so far, and ids that the caller put there count as passed
    // too. If question 5 is linked to 8 and 8 back to 5, the chain grows to 5, 8, and the walk
    // stops with false when 5 comes up again.
    while (IndexOf(chain, id) < 0) {
        int index = 0;
        // An id without a question and an item without a link both end the walk as a success. A
        // missing source is CheckLinkSource's finding, not a circle.
        if (!questionnaire.FindQuestionById(id, index) || !isLinked(index))
            return true;
        // The id goes in before the step to its source, so that an item linked to itself is caught
        // on the next turn.
        chain.push_back(id);
        id = questionnaire.GetQuestion(index).GetCodeQuestionSource();
    }
    return false;
}

/// Gives a question or response without a long caption in the default language that of the first language with one.
template <class Captioned>
bool FillDefaultCaption(const CQuestionnaire& questionnaire, Captioned& item)
{
    const int32_t defaultLanguage = questionnaire.GetDefaultLanguageId();
    if (!item.GetLocalisedLongCaption(defaultLanguage).IsEmpty())
        return true;
    for (int index = 0; index < questionnaire.GetLanguageCount(); ++index) {
        const CString caption =
            item.GetLocalisedLongCaption(static_cast<int32_t>(questionnaire.GetLanguage(index).GetId()));
        if (!caption.IsEmpty()) {
            item.SetLocalisedLongCaption(defaultLanguage, caption);
            return true;
        }
    }
    // No language has a caption and the item is unchanged; reporting that is left to the caller.
    return false;
}

/// Keeps the whole days of a date, or the time of day of a time.
double NormalisedBound(double bound, DateType type)
{
    // The marker for "no bound" must come through untouched, because CheckBounds compares with it
    // exactly.
    if (bound == kEmptyNumber)
        return bound;
    // A bound of 45000.75 becomes 45000 for a date and 0.75 for a time; other date types keep both
    // parts.
    if (type == DateType::DateOnly)
        return std::floor(bound);
    return type == DateType::TimeOnly ? bound - std::floor(bound) : bound;
}

/// A response without an entry code is entered by its position.
int CountRepeatedEntryCodes(const std::vector<const CModalite*>& responses)
{
    // The first pass finds the longest code and whether all codes are numbers, since the form of
    // every key in the second pass depends on both.
    int width = 0;
    bool allNumbers = true;
    int32_t position = 0;
    for (const CModalite* response : responses) {
        const CString& code = response->GetEntryCode();
        int32_t number = ++position;
        width = std::max(width, (code.IsEmpty() ? CStaticTools::ToString(position) : code).GetLength());
        allNumbers = allNumbers && (code.IsEmpty() || CStaticTools::EstLong(code, number));
    }

    std::set<CString> keys;
    position = 0;
    for (const CModalite* response : responses) {
        ++position;
        const CString& code = response->GetEntryCode();
        const CString key = code.IsEmpty() ? CStaticTools::ToString(position) : code;
        // Numbers are compared by value, so "07" repeats "7", and a response without a code in
        // second place repeats a code "2".
        if (allNumbers)
            keys.insert(CStaticTools::ToString(CStaticTools::ToLong(key)));
        else
            keys.insert(CString(code.IsEmpty() ? u'0' : u' ', width - key.GetLength()) + key);
    }
    return CountOf(responses) - CountOf(keys);
}

// One run of the check over one questionnaire. Run appends to the link flags and the shortcuts, so
// an object serves for a single run.
class StructureCheck {
public:
    // The order of these members matters: IsQuestionnaireStructureOK fills them by position, and
    // the compiler would not notice two swapped flags.
    struct Options {
        bool caseSensitiveShortcuts;
        bool checkReservedKeywords;
        bool checkShortcutCharacters;
        bool allowDuplicateCaptions;
    };

    StructureCheck(CQuestionnaire& questionnaire, CQuestionnaire::CheckResults& results, Options options)
        : m_questionnaire(questionnaire),
          m_results(results),
          m_report(results),
          m_options(options),
          m_visible(InheritedVisibility(questionnaire))
    {}

    // Links are repaired and checked in a first pass over the items, and types, bounds, responses
    // and counts in a second. Findings do not stop the run, so one call reports them all.
    bool Run()
    {
        const int count = m_questionnaire.GetNbreQuestion();
        for (int index = 0; index < count; ++index)
            m_linked.push_back(Item(index).GetTypeLiaison() != LinkType::None);
        m_questionnaire.PrepareLinks();
        if (count == 0)
            m_results.Add(FindingType::NoQuestions);

        // RepairLink may clear the link flag of the item, so the flag is read after it.
        for (int index = 0; index < count; ++index) {
            CheckShortcut(Item(index));
            Require(FillDefaultCaption(m_questionnaire, Item(index)), FindingType::CaptionMissing, Item(index));
            RepairLink(index);
            if (m_linked[index])
                CheckLink(index);
            if (Item(index).IsLoop())
                CheckLoopContent(index);
        }
        // This waits until the links of all items have been repaired, because the responses of a
        // linked item can come from its source.
        for (int index = 0; index < count; ++index)
            CheckSettings(Item(index));
        return m_report.IsClean();
    }

private:
    CQuestion& Item(int index) const { return *m_questionnaire.GetAdrQuestion(index); }

    // Reports and goes on. Code after a call cannot rely on the condition; where it has to, the
    // method returns instead.
    void Require(bool holds, FindingType otherwise, const CQuestion& item)
    {
        if (!holds)
            m_report.Add(otherwise, item);
    }

    void CheckShortcut(const CQuestion& item)
    {
        const CString& shortcut = item.GetShortcut();
        Require(!shortcut.IsEmpty(), FindingType::ShortcutMissing, item);
        if (m_options.checkShortcutCharacters)
            Require(CVeltoLanguage::IsValidKeyword(shortcut), FindingType::ShortcutInvalid, item);
        if (m_options.checkReservedKeywords)
            Require(!CMasqueLanguage::IsRegisteredKeyword(shortcut), FindingType::ShortcutReserved, item);
        // The first holder of a shortcut passes and later ones are reported. Unless case counts,
        // "Q1" and "q1" are the same. An empty shortcut is entered as well, so a second empty one
        // is also a repeat.
        const bool isNew = m_shortcuts.insert(m_options.caseSensitiveShortcuts ? shortcut : ToLower(shortcut)).second;
        Require(isNew, FindingType::ShortcutRepeated, item);
    }

    void RepairLink(int index)
    {
        CQuestion& item = Item(index);
        // A chapter, or a question without a list of responses, has nothing that a link could
        // supply. Clearing the flag as well makes Run skip CheckLink here and ends other items'
        // chains at this one.
        if (item.IsChapter() || (item.IsQuestion() && !item.EstAModalite())) {
            item.SetTypeLiaison(LinkType::None);
            item.SetCodeQuestionSource(0);
            item.SetQuestionSource(nullptr);
            m_linked[index] = false;
        }
        // Of chapters, questions and loops, a loop with a link is the one that may keep a level
        // link. The flag tested is the one that the block above may just have cleared.
        if (item.IsChapter() || item.IsQuestion() || (item.IsLoop() && !m_linked[index]))
            item.SetLevelLink(false);
        if (item.IsLoop())
            item.SetSemiOuverte(false);
    }

    void CheckLink(int index)
    {
        const CQuestion& item = Item(index);
        if (item.IsQuestion() || item.IsLoop())
            CheckLinkSource(index);
        std::vector<int32_t> chain;
        // The stated return type turns the proxy object that a vector of bool hands out into a
        // plain bool.
        const auto isLinked = [this](int other) -> bool { return m_linked[other]; };
        Require(FollowLinks(m_questionnaire, item.GetCodeQuestion(), chain, isLinked), FindingType::LinkCircular, item);
    }

    void CheckLinkSource(int index)
    {
        const CQuestion& item = Item(index);
        int source = -1;
        // The checks below read the source by its index, so they cannot go on without one.
        if (!m_questionnaire.FindQuestionById(item.GetCodeQuestionSource(), source))
            return m_report.Add(FindingType::LinkSourceMissing, item);
        Require(Item(source).EstAModalite(), FindingType::LinkSourceNotClosed, item);
        // Standing earlier in the tree is not enough: a rotated chapter around both may put the
        // source second.
        Require(m_questionnaire.IsQuestionAlwaysAfter(source, index), FindingType::LinkSourceNotBefore, item);
        if (item.IsLevelLink()) {
            Require(Item(source).IsLoop(), FindingType::LevelLinkSourceNotLoop, item);
            Require(LoopsAround(m_questionnaire, index) == LoopsAround(m_questionnaire, source),
                    FindingType::LevelLinkSourceInOtherLoop, item);
        }
    }

    // The questions inside are judged by the visibility found when the check was constructed,
    // indexed like the questionnaire.
    void CheckLoopContent(int loop)
    {
        const CDWordArray inside = QuestionsInside(m_questionnaire, loop);
        bool anyVisible = false;
        for (const uint32_t index : inside) {
            const CQuestion& question = Item(static_cast<int>(index));
            anyVisible = anyVisible || m_visible[index];
            Require(!question.EstQuota(), FindingType::QuotaQuestionInLoop, question);
        }
        Require(!inside.empty(), FindingType::LoopWithoutQuestion, Item(loop));
        // A hidden loop needs no visible question. A visible loop with nothing inside gets this
        // finding in addition to the one above.
        Require(anyVisible || !m_visible[loop], FindingType::LoopWithoutVisibleQuestion, Item(loop));
    }

    void CheckSettings(CQuestion& item)
    {
        if (item.IsQuestion())
            CheckQuestionType(item);
        else if (!item.IsChapter())
            CheckLoopType(item);
        if (item.EstAModalite())
            CheckResponses(item);
        // The counts come last, because CheckResponseCounts clears the multiple setting that the
        // type and response checks read as it was stored.
        if (item.IsQuestion())
            CheckResponseCounts(item);
        else if (item.IsLoop())
            CheckIterationCount(item);
    }

    void CheckQuestionType(CQuestion& question)
    {
        const bool quota = question.EstQuota();
        switch (question.GetTypeQuestion()) {
        case QuestionType::Closed:
        case QuestionType::ClosedValues:
        case QuestionType::ClosedRanges:
            // Closed types can carry a quota as long as they take a single response.
            return Require(!quota || !question.EstMultiple(), FindingType::QuotaNotSupported, question);
        case QuestionType::Date:
            // With a quota, the bounds of a date are neither normalised nor compared; a numeric
            // question below still has its bounds compared.
            if (quota)
                return m_report.Add(FindingType::QuotaNotSupported, question);
            question.SetBorneMin(NormalisedBound(question.GetBorneMin(), question.GetDateType()));
            question.SetBorneMax(NormalisedBound(question.GetBorneMax(), question.GetDateType()));
            return CheckBounds(question);
        case QuestionType::Open: return Require(!quota, FindingType::QuotaNotSupported, question);
        case QuestionType::Numeric:
            Require(!quota, FindingType::QuotaNotSupported, question);
            return CheckBounds(question);
        default: return m_report.Add(FindingType::QuestionTypeInvalid, question);
        }
    }

    void CheckBounds(const CQuestion& question)
    {
        const double min = question.GetBorneMin();
        const double max = question.GetBorneMax();
        // Equal bounds are reported too. A date without time with bounds 10.25 and 10.75 has both
        // normalised to 10 by now and fails here.
        Require(min == kEmptyNumber || max == kEmptyNumber || min < max, FindingType::BoundsReversed, question);
    }

    void CheckLoopType(CQuestion& loop)
    {
        const LoopType type = loop.GetLoopType();
        if (type == LoopType::Iteration)
            loop.SetNonReponse(true);
        // The range test depends on the order of the enumerators: a loop type declared outside
        // Table to Counter would be reported as invalid.
        Require(type >= LoopType::Table && type <= LoopType::Counter, FindingType::LoopTypeInvalid, loop);
    }

    void CheckResponses(CQuestion& item)
    {
        // The result is not needed here, as a caption that is still empty is reported in the loop
        // below.
        for (int index = 0; index < item.GetNbreModalite(); ++index)
            FillDefaultCaption(m_questionnaire, *item.GetAdrModalite(index));

        std::vector<const CModalite*> responses;
        item.GetAdrModalities(responses, true);
        Require(!responses.empty(), FindingType::NoResponses, item);
        std::set<CString> captions;
        for (const CModalite* response : responses) {
            const CString& caption = response->GetLocalisedLongCaption(m_questionnaire.GetDefaultLanguageId());
            Require(!caption.IsEmpty(), FindingType::ResponseCaptionMissing, item);
            // When duplicates are allowed the insertion is skipped and the set stays empty.
            // Otherwise two responses without a caption also count as a repeat.
            Require(m_options.allowDuplicateCaptions || captions.insert(caption).second,
                    FindingType::ResponseCaptionRepeated, item);
            Require(!item.EstMultiple() || response->GetBaseType() == 0 || response->IsExclusive(),
                    FindingType::BaseTypeNotExclusive, item);
        }
        // One finding for each response beyond the first with its code: the codes 1, 1, 1, 2 give
        // two.
        for (int repeats = CountRepeatedEntryCodes(responses); repeats > 0; --repeats)
            m_report.Add(FindingType::EntryCodeRepeated, item);
    }

    void CheckResponseCounts(CQuestion& question)
    {
        // Multiple responses are kept for the plain closed type alone; the setting is dropped
        // elsewhere, and the maximum then becomes 1.
        if (!question.Is(QuestionType::Closed))
            question.SetMultiple(false);
        if (!question.EstMultiple())
            return question.SetNbMaxReponse(1);
        Require(question.GetNbMaxReponse() >= 1, FindingType::MaxResponsesMissing, question);
        Require(question.GetNbMinReponse() <= question.GetNbMaxReponse(), FindingType::ResponseCountsReversed,
                question);
        // A maximum of 10 with six responses becomes 6. A semi-open question keeps the maximum it
        // was given.
        if (!question.EstSemiOuverte())
            question.SetNbMaxReponse(std::min(question.GetNbMaxReponse(), ResponseCountOf(question)));
    }

    void CheckIterationCount(CQuestion& loop)
    {
        // A table loop runs once for each of its responses, so its stored maximum is overwritten
        // without a check.
        if (loop.Is(LoopType::Table))
            return loop.SetNbMaxReponse(ResponseCountOf(loop));
        if (loop.EstAModalite() || loop.Is(LoopType::Counter))
            Require(loop.GetNbMaxReponse() >= 1, FindingType::MaxResponsesMissing, loop);
        // A counter loop without responses keeps its maximum, since there is no list to limit it.
        if (loop.EstAModalite())
            loop.SetNbMaxReponse(std::min(loop.GetNbMaxReponse(), ResponseCountOf(loop)));
    }

    CQuestionnaire& m_questionnaire;
    CQuestionnaire::CheckResults& m_results;
    CCheckReport m_report;
    Options m_options;
    std::vector<bool> m_visible;
    /// Which items had a link before the preparation, which drops the very links that are to be reported.
    std::vector<bool> m_linked;
    // Shortcuts met so far, in lower case unless case counts.
    std::set<CString> m_shortcuts;
};

}  // namespace

// Besides filling the results, this changes the questionnaire: it fills captions, drops links and
// adjusts bounds and counts.
bool CQuestionnaire::IsQuestionnaireStructureOK(CheckResults& results, bool caseSensitiveShortcuts,
                                                bool checkReservedKeywords, bool checkShortcutCharacters,
                                                bool allowDuplicateCaptions)
{
    const StructureCheck::Options options{caseSensitiveShortcuts, checkReservedKeywords, checkShortcutCharacters,
                                          allowDuplicateCaptions};
    return StructureCheck(*this, results, options).Run();
}

// True when the first item comes before the second in every order that rotation can produce. An
// index of -1 stands for no item and sets no condition.
bool CQuestionnaire::IsQuestionAlwaysAfter(int first, int second) const
{
    if (first == -1 || second == -1)
        return true;
    if (first > second)
        return false;
    // Climbs from the first item to the nearest one that is the second or contains it. For
    // questions 1 and 2 in chapter 0 that is chapter 0, and the answer is false if the chapter
    // rotates its content. Rotation further out moves both together and does not matter.
    int common = first;
    while (common != -1 && common != second && !IsQuestionAncestor(second, common))
        common = GetParentQuestion(common);
    return common == -1 || !GetQuestion(common).IsChapter() ||
           GetQuestion(common).GetOrdreReponse() == RotationType::None;
}

// True when the links do not run in a circle. It goes by the present link types, while the full
// check uses those noted before the links were prepared.
bool CQuestionnaire::VerifyCircularLinks(int32_t questionId, std::vector<int32_t>& chain) const
{
    return FollowLinks(*this, questionId, chain,
                       [this](int index) { return GetQuestion(index).GetTypeLiaison() != LinkType::None; });
}

}  // namespace velto
