// Copying a questionnaire, whole or a share at a time, and the estimate of its size.

#include <algorithm>

#include "foundation/static_tools.h"
#include "model/language.h"
#include "model/media_resource.h"
#include "model/question.h"
#include "model/question_class.h"
#include "model/revision.h"
#include "model/survey_tag.h"
#include "model/version.h"
#include "questionnaire/questionnaire.h"
#include "quota/quota.h"
#include "routing/filtre.h"
#include "screens/dom_element.h"
#include "screens/ecran.h"
#include "screens/screen_group.h"
#include "web-pages/internet_options.h"

namespace velto {
namespace {

/// Replaces a list through its own two operations, so that ids, counters and back pointers follow their rules. The
/// copies are made first, which lets a document be its own source.
template <class List, class Add>
void Replace(CQuestionnaire& target, const List& originals, void (CQuestionnaire::*clear)(), Add add)
{
    using Item = std::remove_reference_t<decltype(**originals.begin())>;
    // Owns the copies until the target takes them over. If making a copy throws, the target still
    // has its old list, as nothing has been cleared yet.
    std::vector<std::unique_ptr<Item>> copies;
    for (const auto& original : originals)
        copies.push_back(std::make_unique<Item>(*original));
    (target.*clear)();
    // Adds in the order of the originals and hands over ownership, which leaves null pointers
    // behind in `copies`.
    for (std::unique_ptr<Item>& copy : copies)
        (target.*add)(std::move(copy));
}

void ReplaceDOMElements(CQuestionnaire& target, const CIndexedList<CDOMElement>& originals)
{
    Replace(target, originals, &CQuestionnaire::DeleteDOMElements, &CQuestionnaire::AddDOMElement);
    // A second pass, made once the copies are all in the target, so that a family link can lead to
    // an element that comes later in the list.
    for (int index = 0; index < target.GetDOMElementCount(); ++index)
        target.GetAdrDOMElement(index)->RemapFamilyLinksToQuestionnaire(&target);
}

template <class List>
size_t MemoryOf(const List& list)
{
    // Counts the pointers the list holds, then the objects behind them. sizeof does not evaluate
    // its operand, so an empty list is allowed and gives 0.
    size_t bytes = list.size() * sizeof(*list.begin());
    for (const auto& item : list)
        bytes += item->CalculateMemoryUsage(false);
    return bytes;
}

}  // namespace

CQuestionnaire& CQuestionnaire::operator=(const CQuestionnaire& source)
{
    if (this == &source)
        return *this;
    // The properties come first because they set the id counters, which the Add calls of the
    // second step then work with. What belongs to this one document, such as m_id and
    // m_revisionId, stays as it is; CopyWhatACopyLeaves names those fields.
    CopyPropertiesNotArrays(source);
    CopyPropertiesArrays(source);
    // What was prepared belonged to the former content and has to be prepared again for the new
    // one.
    m_entryPrepared = false;
    m_implicitRoutingsPrepared = false;
    return *this;
}

// Puts the document back to `before` but keeps the error and the stage of the failed read, so the
// caller can still tell what went wrong and where.
void CQuestionnaire::RestoreAfterFailedRead(const CQuestionnaire& before)
{
    const CString reason = m_lastError;
    // Has to be saved, because the assignment below takes over the stage of `before`.
    const LoadStage stage = m_loadStage;
    // The assignment sets a quota only if `before` has one. Without this line a quota from the
    // failed read would outlive the restoration.
    SetQuota(nullptr);
    *this = before;
    // Must follow the assignment, which keeps the larger of the two highest screen ids; this call
    // sets the counters to exactly those of `before`.
    CopyWhatACopyLeaves(before);
    m_lastError = reason;
    m_loadStage = stage;
}

void CQuestionnaire::CopyWhatACopyLeaves(const CQuestionnaire& source)
{
    // Taken over without the maximum that CopyPropertiesNotArrays applies to the screen id.
    m_highestIds = source.m_highestIds;
    m_id = source.m_id;
    m_portalId = source.m_portalId;
    m_revisionId = source.m_revisionId;
    m_contextUserId = source.m_contextUserId;
    m_savedForImport = source.m_savedForImport;
    m_lastStructureUpdate = source.m_lastStructureUpdate;
}

void CQuestionnaire::CopyPropertiesNotArrays(const CQuestionnaire& source)
{
    CDeletableStamps::operator=(source);
    // Read before the next line overwrites the counters. The highest screen id must not fall: with
    // 40 here and 25 in the source it stays 40, so ids already given out here are not given out
    // again.
    const int32_t highestScreenId = std::max(m_highestIds.screen, source.m_highestIds.screen);
    m_highestIds = source.m_highestIds;
    m_highestIds.screen = highestScreenId;
    CopyInternalVersionInformation(source);
    CopyErrorMessagesInformation(source);

    m_name = source.m_name;
    m_description = source.m_description;
    m_type = source.m_type;
    m_temporaryPath = source.m_temporaryPath;
    m_loadStage = source.m_loadStage;
    m_dataEntryStructureUpdated = source.m_dataEntryStructureUpdated;
    SetResponseTableCount(source.GetResponseTableCount());
    m_prefixResourceUrl = source.m_prefixResourceUrl;
    m_allowBlocked = source.m_allowBlocked;
    m_blockMultipleSessions = source.m_blockMultipleSessions;
    m_defaultLanguageId = source.m_defaultLanguageId;
    m_defaultPageTemplateId = source.m_defaultPageTemplateId;
    m_pageInPortal = source.m_pageInPortal;
    m_defaultControls = source.m_defaultControls;
    m_controlProperties = source.m_controlProperties;
    *m_internetOptions = *source.m_internetOptions;
}

void CQuestionnaire::CopyPropertiesArrays(const CQuestionnaire& source)
{
    // This check is needed here although Replace copes with a document as its own source: the
    // questions are cleared before they are copied, so a document copied onto itself would lose
    // them.
    if (this == &source)
        return;
    m_entryPrepared = false;
    {
        // Held for the clearing alone; the inner braces release it before AddQuestion is called.
        const std::lock_guard lock(m_questionListLock);
        m_questions.clear();
    }
    for (const auto& question : source.m_questions)
        AddQuestion(std::make_unique<CQuestion>(*question));

    CopySharedLists(source);
    Replace(*this, source.m_screens, &CQuestionnaire::DeleteScreens, &CQuestionnaire::AddEcran);
    CopyScreenGroupInformation(source);
    ReplaceDOMElements(*this, source.m_domElements);
    // A source without a quota leaves the target's own in place. A caller that wants it gone must
    // clear it first, as RestoreAfterFailedRead does.
    if (source.m_quota)
        SetQuota(std::make_unique<CQuota>(*source.m_quota));
}

// Takes over the shared lists and the screens but leaves the questions and the quota as they are.
// Which kind of screens is copied depends on the target and not on the source.
void CQuestionnaire::CopyScreenInformation(const CQuestionnaire& source)
{
    if (this == &source)
        return;
    // Set before the routings are copied, so that AddFiltre starts from the source's counter. The
    // value reached after the copying is the one kept further down.
    m_highestIds.routing = source.m_highestIds.routing;
    CopySharedLists(source);
    if (IsUsingDOMScreens()) {
        m_defaultPageTemplateId = source.m_defaultPageTemplateId;
        m_pageInPortal = source.m_pageInPortal;
        // With DOM screens the elements are replaced and the target's other screens and groups are
        // removed. In the other branch the target's DOM elements are not touched.
        ReplaceDOMElements(*this, source.m_domElements);
        DeleteScreens();
        DeleteScreenGroups();
    } else {
        Replace(*this, source.m_screens, &CQuestionnaire::DeleteScreens, &CQuestionnaire::AddEcran);
        CopyScreenGroupInformation(source);
    }

    // Swaps in the source's counters and keeps the target's as they stand after the copying. Four
    // are then put back: routing, version and tag as they were, and for screens the larger value,
    // so 12 here against 9 in the source stays 12. The rest follow the source.
    const HighestIds own = std::exchange(m_highestIds, source.m_highestIds);
    m_highestIds.screen = std::max(own.screen, m_highestIds.screen);
    m_highestIds.routing = own.routing;
    m_highestIds.version = own.version;
    m_highestIds.tag = own.tag;
    m_name = source.m_name;
    m_dataEntryStructureUpdated = source.m_dataEntryStructureUpdated;
    // Taken over here, whereas a plain assignment leaves this field alone.
    m_lastStructureUpdate = source.m_lastStructureUpdate;
    m_defaultLanguageId = source.m_defaultLanguageId;
    CopyInternalVersionInformation(source);
    CopyErrorMessagesInformation(source);
    CopyMapQuestionResponseToDelete(source);
    *m_internetOptions = *source.m_internetOptions;
}

// The lists that a full copy and a copy of the screens have in common. The default language is not
// among them, so both callers set it themselves.
void CQuestionnaire::CopySharedLists(const CQuestionnaire& source)
{
    Replace(*this, source.m_languages, &CQuestionnaire::DeleteLanguages, &CQuestionnaire::AddLanguage);
    Replace(*this, source.m_routings, &CQuestionnaire::DeleteRoutings, &CQuestionnaire::AddFiltre);
    Replace(*this, source.m_questionClasses, &CQuestionnaire::DeleteQuestionClasses, &CQuestionnaire::AddQuestionClass);
    Replace(*this, source.m_resources, &CQuestionnaire::DeleteResources, &CQuestionnaire::AddResource);
    Replace(*this, source.m_revisions, &CQuestionnaire::DeleteRevisions, &CQuestionnaire::AddRevision);
    CopyScenarioInformation(source);
    CopyTagInformation(source);
}

void CQuestionnaire::CopyScenarioInformation(const CQuestionnaire& source)
{
    Replace(*this, source.m_versions, &CQuestionnaire::DeleteVersions, &CQuestionnaire::AddVersion);
}

void CQuestionnaire::CopyTagInformation(const CQuestionnaire& source)
{
    Replace(*this, source.m_tags, &CQuestionnaire::DeleteTags, &CQuestionnaire::AddTag);
}

void CQuestionnaire::CopyScreenGroupInformation(const CQuestionnaire& source)
{
    Replace(*this, source.m_screenGroups, &CQuestionnaire::DeleteScreenGroups, &CQuestionnaire::AddScreenGroup);
}

void CQuestionnaire::CopyLanguageInformation(const CQuestionnaire& source)
{
    Replace(*this, source.m_languages, &CQuestionnaire::DeleteLanguages, &CQuestionnaire::AddLanguage);
    // Goes with the list: the former default might name a language that the new list does not
    // have.
    m_defaultLanguageId = source.m_defaultLanguageId;
}

void CQuestionnaire::CopyErrorMessagesInformation(const CQuestionnaire& source)
{
    m_errorMessages = source.m_errorMessages;
}

void CQuestionnaire::CopyInternalVersionInformation(const CQuestionnaire& source)
{
    m_majorVersion = source.m_majorVersion;
    m_minorVersion = source.m_minorVersion;
}

void CQuestionnaire::CopyMapQuestionResponseToDelete(const CQuestionnaire& source)
{
    m_inBase = source.m_inBase;
}

// Matches questions by code, not by position. Only the three response table numbers are taken
// over, and a question that the source does not have keeps its own.
void CQuestionnaire::CopyDataStructure(const CQuestionnaire& source)
{
    for (const auto& question : m_questions) {
        const CQuestion* original = nullptr;
        if (!source.FindQuestionById(question->GetCodeQuestion(), original))
            continue;
        question->SetNroTableReponse(original->GetNroTableReponse());
        question->SetNroTableReponseBoucle(original->GetNroTableReponseBoucle());
        question->SetNroTableReponseReference(original->GetNroTableReponseReference());
    }
}

// With contentOnly the object's own size is left out, for a caller that has already counted it.
uint32_t CQuestionnaire::CalculateMemoryUsage(bool contentOnly) const
{
    size_t bytes = contentOnly ? 0 : sizeof(*this);
    bytes += CStaticTools::CalculateMemoryUsage(m_temporaryPath, true) +
             CStaticTools::CalculateMemoryUsage(m_lastError, true);
    bytes += CStaticTools::CalculateMemoryUsage(m_errorMessages, true) + m_internetOptions->CalculateMemoryUsage(false);
    // Uses the capacity, since reserved but unused room takes up memory too.
    bytes += m_resourceExportIndexes.capacity() * sizeof(int);
    bytes += MemoryOf(m_questions) + MemoryOf(m_routings) + MemoryOf(m_screens) + MemoryOf(m_screenGroups);
    bytes += MemoryOf(m_resources) + MemoryOf(m_languages) + MemoryOf(m_questionClasses) + MemoryOf(m_versions) +
             MemoryOf(m_revisions);
    return static_cast<uint32_t>(bytes);
}

}  // namespace velto
