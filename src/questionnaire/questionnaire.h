#pragma once

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "foundation/indexed_list.h"
#include "foundation/objet.h"
#include "model/audit_stamps.h"
#include "platform/collections.h"
#include "platform/database/work_mark.h"
#include "platform/ole_date_time.h"
#include "platform/string.h"
#include "questionnaire/question_set.h"
#include "questionnaire/routings_by_question.h"

namespace velto {

class CADOConnection;
class CArchiveVersion;
class CCondition;
class CConditionVirtual;
class CDBStructureVirtual;
class CDOMElement;
class CEcran;
class CFile;
class CFiltre;
class CGenerationSettings;
class CInternetOptions;
class CItemSummaries;
class CLanguage;
class CMarkup;
class CMedia;
class CMediaResource;
class CModalite;
class CPrecompiledModule;
class CPrecompiledScript;
class CQuestion;
class CQuestionClass;
class CQuestionnaireCompatibilityCheckResultList;
class CQuestionnaireIndex;
class CQuota;
class CRevision;
class CScreenGroup;
class CSemiOpen;
class CSurveyTag;
class CTreeIndex;
class CVersion;
enum class BundleType : int16_t;
enum class ConditionType : int16_t;
enum class DataBaseType : int32_t;

/// What a portal survey is used as. The numbers are stored.
enum class SurveyType : int32_t { Other = -1, Survey = 0, SurveyTemplate = 1, QuestionTemplate = 2 };

/// The web texts that the portal keeps as separate option rows. The numbers are stored.
enum class AdditionalOptionTypes : int32_t {
    FinalPage = 0,
    PausePage = 1,
    OutOfQuotaPage = 2,
    ScreenOutPage = 3,
    OfflinePage = 4,
    AlreadyCompletedPage = 5,
    InternalErrorPage = 6,
    FrauderPage = 7,
    MainCss = 100,
    MainJavaScript = 101,
    BeforeContent = 102,
    AfterContent = 103,
};

/// The step that a read was performing. Hosts see the numbers.
enum class LoadStage : int16_t {
    Open = 0,
    Properties = 1,
    Languages = 2,
    Versions = 3,
    QuestionClasses = 4,
    Revisions = 5,
    Questions = 6,
    Responses = 7,
    Routings = 8,
    Resources = 9,
    Screens = 10,
    ScreenElements = 11,
    ErrorMessages = 12,
    InternetSettings = 13,
    Tags = 14,
};

/// A whole survey: questions, routings ("filtres"), classic screens ("écrans") or DOM pages, languages, versions, tags,
/// resources, quota tree and web options. It owns all of them; resources are shared.
///
/// The question tree is one flat list in display order. An item's indent is its depth, 1 at top level, and its
/// descendants are the items that follow it with a greater indent. Edited objects are flagged deleted, not removed.
///
/// An index outside a list throws CInvalidArgException. Unless a finder says otherwise, a miss leaves its index at the
/// size of the list and its pointer untouched.
///
/// Once PrepareSurveyForCollection has run, any number of interview threads may use the const operations. Editing a
/// document while interviews run on it is not supported.
class CQuestionnaire : public CObjet, public CQuestionSet, public CDeletableStamps<COleDateTime> {
public:
    using CheckResults = CQuestionnaireCompatibilityCheckResultList;
    using PropertyMap = std::map<CString, CString>;
    using GenerationOptions = std::map<CString, PropertyMap>;
    using ResourcesById = std::map<int, std::shared_ptr<CMediaResource>>;

    /// An empty document of version 5.06.
    CQuestionnaire();
    CQuestionnaire(const CQuestionnaire&) = delete;
    /// Copies the properties and the lists. The copy is not prepared.
    CQuestionnaire& operator=(const CQuestionnaire& source);
    ~CQuestionnaire() override;

    static const CRuntimeClass kRuntimeClass;
    const CRuntimeClass* GetRuntimeClass() const override { return &kRuntimeClass; }

    // ---- Properties ----

    /// The survey's id in the portal database, -1 without one.
    int32_t GetId() const { return m_id.Get(); }
    void SetId(int32_t id);
    /// An id that a store gave a new survey in work that a rollback may still take back. The questionnaire then has
    /// the id that it had before, so that it never names a survey that another save may have been given since.
    void SetGivenId(int32_t id, CWorkMark given);
    int32_t GetPortalId() const { return m_portalId; }
    void SetPortalId(int32_t id) { m_portalId = id; }
    const CString& GetName() const { return m_name; }
    void SetName(const CString& name) { m_name = name; }
    const CString& GetDescription() const { return m_description; }
    void SetDescription(const CString& description) { m_description = description; }
    SurveyType GetType() const { return m_type; }
    void SetType(SurveyType type) { m_type = type; }
    int32_t GetDefaultLanguageId() const { return m_defaultLanguageId; }
    void SetDefaultLanguageId(int32_t id) { m_defaultLanguageId = id; }
    int32_t GetRevisionID() const { return m_revisionId; }
    void SetRevision(int32_t id) { m_revisionId = id; }
    /// The user on whose behalf the document is saved.
    int32_t GetContextUserId() const { return m_contextUserId; }
    void SetContextUserId(int32_t id) { m_contextUserId = id; }
    const CString& GetTemporaryPath() const { return m_temporaryPath; }
    /// Stores the path with a separator at its end.
    void SetTemporaryPath(const CString& path);
    const CString& GetLastError() const { return m_lastError; }
    void SetLastError(const CString& error) { m_lastError = error; }
    LoadStage GetErrorLevel() const { return m_loadStage; }
    void SetErrorLevel(LoadStage stage) { m_loadStage = stage; }
    /// The store that the document was read from; not owned.
    CDBStructureVirtual* GetDatabase() const { return m_database; }
    void SetDatabase(CDBStructureVirtual* database) { m_database = database; }

    bool IsAllowBlocked() const { return m_allowBlocked; }
    void SetIsAllowBlocked(bool allow) { m_allowBlocked = allow; }
    bool IsBlockMultipleSessions() const { return m_blockMultipleSessions; }
    void BlockMultipleSessions(bool block) { m_blockMultipleSessions = block; }
    bool IsPrefixResourceUrl() const { return m_prefixResourceUrl; }
    void SetPrefixResourceUrl(bool prefix) { m_prefixResourceUrl = prefix; }
    bool IsSavedForImport() const { return m_savedForImport; }
    void SetSavedForImport(bool saved) { m_savedForImport = saved; }
    bool IsDataEntryStructureUpdated() const { return m_dataEntryStructureUpdated.Get(); }
    void SetDataEntryStructureUpdated(bool updated, CWorkMark work = {})
    {
        m_dataEntryStructureUpdated.Set(updated, std::move(work));
    }
    const COleDateTime& GetLastStructureUpdate() const { return m_lastStructureUpdate.Get(); }
    void SetLastStructureUpdate(const COleDateTime& date, CWorkMark work = {})
    {
        m_lastStructureUpdate.Set(date, std::move(work));
    }
    /// -1 until a store has counted its classic response tables. A count that a store took, or gave the tables, in
    /// work that a rollback takes back is taken back with it, since the tables may have gone with that work.
    int16_t GetResponseTableCount() const
    {
        const std::lock_guard lock(m_responseTableLock);
        return m_responseTableCount.Get();
    }
    void SetResponseTableCount(int16_t count, CWorkMark work = {}) const
    {
        const std::lock_guard lock(m_responseTableLock);
        m_responseTableCount.Set(count, std::move(work));
    }

    /// What a host's derived document knows of the survey. This class answers 0 and empty texts.
    virtual int32_t GetSurveyID() const;
    virtual const CString& GetSurveyName() const;
    virtual const CString& GetSurveyFileName() const;
    virtual double GetInterviewDurationMedian() const;
    virtual double GetInterviewSpeedMedian() const;

    // ---- File version ----

    int GetMajorVersion() const { return m_majorVersion.Get(); }
    void SetMajorVersion(int major) { m_majorVersion.Set(major); }
    int GetMinorVersion() const { return m_minorVersion.Get(); }
    void SetMinorVersion(int minor) { m_minorVersion.Set(minor); }
    int32_t GetVersion() const { return GetMajorVersion() * 100 + GetMinorVersion(); }
    bool IsUsingDOMScreens() const { return GetMajorVersion() >= 6; }
    /// The newest version with classic screens, and the newest with DOM pages.
    static void GetNewestFileVersion(int& major, int& minor);
    static void GetNewestFileVersion6(int& major, int& minor);
    /// Raises an older version to the newest classic one; for a store that has upgraded its file, as part of the work
    /// that `work` marks, so that a rollback of the upgrade gives back the version of the file that it leaves.
    void SetNewestFileVersion(CWorkMark work = {});
    /// Whether a version has the fields added in 5.06, which 6.00 and 6.01 lack.
    static bool IsCompatible506(int version) { return (version >= 506 && version < 600) || version >= 602; }

    // ---- The highest id given to each kind of object ----

    int32_t GetCodeSettingsMax() const { return m_highestIds.settings; }
    void SetCodeSettingsMax(int32_t id) { m_highestIds.settings = id; }
    int32_t GetCodeQuestionMax() const { return m_highestIds.question; }
    void SetCodeQuestionMax(int32_t id) { m_highestIds.question = id; }
    int32_t GetCodeModaliteMax() const { return m_highestIds.response; }
    void SetCodeModaliteMax(int32_t id) { m_highestIds.response = id; }
    int32_t GetCodeEcranMax() const { return m_highestIds.screen; }
    void SetCodeEcranMax(int32_t id) { m_highestIds.screen = id; }
    int32_t GetCodeVersionMax() const { return m_highestIds.version; }
    void SetCodeVersionMax(int32_t id) { m_highestIds.version = id; }
    int32_t GetCodeTagMax() const { return m_highestIds.tag; }
    void SetCodeTagMax(int32_t id) { m_highestIds.tag = id; }
    int32_t GetCodeElementMax() const { return m_highestIds.screenElement; }
    void SetCodeElementMax(int32_t id) { m_highestIds.screenElement = id; }
    int32_t GetCodeFiltreMax() const { return m_highestIds.routing; }
    void SetCodeFiltreMax(int32_t id) { m_highestIds.routing = id; }
    int32_t GetQuestionClassIdMax() const { return m_highestIds.questionClass; }
    void SetQuestionClassIdMax(int32_t id) { m_highestIds.questionClass = id; }
    int32_t GetResourceIdMax() const { return m_highestIds.resource; }
    void SetResourceIdMax(int32_t id) { m_highestIds.resource = id; }
    int32_t GetCodeDOMElementMax() const { return m_highestIds.domElement; }
    void SetCodeDOMElementMax(int32_t id) { m_highestIds.domElement = id; }

    // ---- Lists ----
    // Add gives the index of the new object. Where a kind numbers itself, an id below 1 is replaced by the next one
    // and any other raises the highest id. Remove hands the object over. Delete keeps the highest ids.

    int GetNbreQuestion() const { return CountOf(m_questions); }
    /// Changes with every change of the question list's order and of a question's id, kind, indent or deletion, and
    /// is 0 until the change has been taken in.
    uint64_t GetQuestionPlacesStamp() const;
    /// Changes with every change of the places, of a question's shortcut and of what it holds (its type, its most
    /// responses, whether it is a scale): what a compiled script has taken from the questions holds while it is the
    /// same. It brings the indexes up to date, so it is never 0.
    uint64_t GetQuestionsStamp() const;
    const CQuestion& GetQuestion(int index) const { return *GetAdrQuestion(index); }
    CQuestion* GetAdrQuestion(int index) const { return At(m_questions, index).get(); }
    /// Keeps the question's id and leaves the highest id alone.
    int AddQuestion(std::unique_ptr<CQuestion> question);
    /// Gives the question the next id.
    int AppendQuestion(std::unique_ptr<CQuestion> question);
    /// Gives the index of the last question, wherever the new one went. Flags its neighbours as moving.
    int InsertQuestion(int index, std::unique_ptr<CQuestion> question);
    /// Inserts a run of questions at once, and flags the same neighbours as inserting them one after the other would.
    int InsertQuestions(int index, std::vector<std::unique_ptr<CQuestion>> questions);
    /// Moves each question of `questions` in turn to `index` + its place in the list, unless it is there already,
    /// keeping its indent. The order and the moving flags are those of removing and inserting each question in turn,
    /// but the list is rearranged once.
    void MoveQuestions(int index, const std::vector<CQuestion*>& questions);
    /// Flags its former neighbours as moving.
    std::unique_ptr<CQuestion> RemoveQuestion(int index);
    /// Removes the questions at these indexes at once, and flags the neighbours as removing them from the last to the
    /// first would. Hands them over in list order.
    std::vector<std::unique_ptr<CQuestion>> RemoveQuestions(std::vector<int> indexes);
    /// Removes a question with its descendants at once, and flags the neighbours as removing them one by one would.
    std::vector<std::unique_ptr<CQuestion>> RemoveQuestionTree(int index);

    int GetNbreFiltre() const { return CountOf(m_routings); }
    const CFiltre& GetFiltre(int index) const { return *GetAdrFiltre(index); }
    CFiltre* GetAdrFiltre(int index) const { return At(m_routings, index).get(); }
    int AddFiltre(std::unique_ptr<CFiltre> routing);
    /// Null for an index outside the list.
    std::unique_ptr<CFiltre> RemoveRouting(int index);
    void DeleteRoutings();

    int GetNbreEcran() const { return CountOf(m_screens); }
    const CEcran& GetEcran(int index) const { return *GetAdrEcran(index); }
    CEcran* GetAdrEcran(int index) const { return At(m_screens, index).get(); }
    int AddEcran(std::unique_ptr<CEcran> screen);
    std::unique_ptr<CEcran> RemoveEcran(int index);
    void DeleteScreens();

    int GetScreenGroupCount() const { return CountOf(m_screenGroups); }
    const CScreenGroup& GetScreenGroup(int index) const { return *GetAdrScreenGroup(index); }
    CScreenGroup* GetAdrScreenGroup(int index) const { return At(m_screenGroups, index).get(); }
    CGenerationSettings* GetSettingsFromScreenGroup(int index) const;
    /// Keeps the group's id.
    int AddScreenGroup(std::unique_ptr<CScreenGroup> group);
    int AddScreenGroupFromSettings(std::unique_ptr<CGenerationSettings> settings, bool newId);
    std::unique_ptr<CScreenGroup> RemoveScreenGroup(int index);
    void DeleteScreenGroups();

    /// The page trees, flattened.
    int GetDOMElementCount() const { return CountOf(m_domElements); }
    const CDOMElement& GetDOMElement(int index) const { return *GetAdrDOMElement(index); }
    CDOMElement* GetAdrDOMElement(int index) const { return At(m_domElements, index).get(); }
    /// Keeps the element's id and raises the highest id to it.
    int AddDOMElement(std::unique_ptr<CDOMElement> element);
    /// Gives the element the next id.
    int AppendDOMElement(std::unique_ptr<CDOMElement> element);
    std::unique_ptr<CDOMElement> RemoveDOMElement(int index);
    /// Removes these elements at once; the links between elements are left as they are.
    std::vector<std::unique_ptr<CDOMElement>> RemoveDOMElements(const std::set<const CDOMElement*>& elements);
    void DeleteDOMElements();

    int GetResourceCount() const { return CountOf(m_resources); }
    const CMediaResource& GetResource(int index) const { return *At(m_resources, index); }
    std::shared_ptr<CMediaResource> GetAdrResource(int index) const { return At(m_resources, index); }
    std::vector<std::shared_ptr<CMediaResource>>& AccessResources() { return m_resources; }
    const std::vector<std::shared_ptr<CMediaResource>>& AccessResources() const { return m_resources; }
    int AddResource(const std::shared_ptr<CMediaResource>& resource);
    /// An id in use is raised, with the resource's code, until it is free.
    int AddResourceFromPortal(const std::shared_ptr<CMediaResource>& resource);
    std::shared_ptr<CMediaResource> RemoveResource(int index);
    void DeleteResources();

    int GetLanguageCount() const { return CountOf(m_languages); }
    const CLanguage& GetLanguage(int index) const { return *GetAdrLanguage(index); }
    CLanguage* GetAdrLanguage(int index) const { return At(m_languages, index).get(); }
    /// A language flagged default becomes the document's default language.
    int AddLanguage(std::unique_ptr<CLanguage> language);
    std::unique_ptr<CLanguage> RemoveLanguage(int index);
    void DeleteLanguages();

    int GetQuestionClassCount() const { return CountOf(m_questionClasses); }
    const CQuestionClass& GetQuestionClass(int index) const { return *GetAdrQuestionClass(index); }
    CQuestionClass* GetAdrQuestionClass(int index) const { return At(m_questionClasses, index).get(); }
    int AddQuestionClass(std::unique_ptr<CQuestionClass> questionClass);
    void DeleteQuestionClasses();

    /// The survey's scenario versions.
    int GetVersionCount() const { return CountOf(m_versions); }
    const CVersion& GetVersion(int index) const { return *GetAdrVersion(index); }
    CVersion* GetAdrVersion(int index) const { return At(m_versions, index).get(); }
    int AddVersion(std::unique_ptr<CVersion> version);
    std::unique_ptr<CVersion> RemoveVersion(int index);
    void DeleteVersions();

    int GetRevisionCount() const { return CountOf(m_revisions); }
    const CRevision& GetRevision(int index) const { return *GetAdrRevision(index); }
    CRevision* GetAdrRevision(int index) const { return At(m_revisions, index).get(); }
    /// The revision's id becomes the document's revision id.
    int AddRevision(std::unique_ptr<CRevision> revision);
    void DeleteRevisions();

    int GetTagCount() const { return CountOf(m_tags); }
    const CSurveyTag& GetTag(int index) const { return *GetAdrTag(index); }
    CSurveyTag* GetAdrTag(int index) const { return At(m_tags, index).get(); }
    /// An id that another tag has is replaced too.
    int AddTag(std::unique_ptr<CSurveyTag> tag);
    void DeleteTags();
    /// By caption, ignoring case.
    void SortTags();

    int GetMediaCount() const { return CountOf(m_media); }
    const CMedia& GetMedia(int index) const { return *GetAdrMedia(index); }
    CMedia* GetAdrMedia(int index) const { return At(m_media, index).get(); }
    int AddMedia(std::unique_ptr<CMedia> media);
    void DeleteAllMedia();

    /// Empties the custom messages and every list but the media, as a reader does first. The document is unprepared.
    void DeleteAllArrays();

    const CInternetOptions& GetInternetOptions() const { return *m_internetOptions; }
    CInternetOptions& GetInternetOptions() { return *m_internetOptions; }
    /// Never null.
    CInternetOptions* GetAdrInternetOptions() const { return m_internetOptions.get(); }
    std::map<AdditionalOptionTypes, CString> GetAdditionalOptions() const;
    /// An unknown type is ignored.
    void SetAdditionalOption(AdditionalOptionTypes type, const CString& text);

    /// Null when the survey has no quota tree.
    const CQuota* GetQuota() const { return m_quota.get(); }
    CQuota* GetAdrQuota() const { return m_quota.get(); }
    void SetQuota(std::unique_ptr<CQuota> quota);

    // ---- Copying: each replaces one share of this document by a copy of the source's ----

    /// Leaves the id, portal id, revision id, last error, last structure update, context user, store and quota.
    void CopyPropertiesNotArrays(const CQuestionnaire& source);
    /// Every list but the media. A source without a quota leaves the present one.
    void CopyPropertiesArrays(const CQuestionnaire& source);
    /// Everything that goes with the questions, but not the questions themselves.
    void CopyScreenInformation(const CQuestionnaire& source);
    void CopyScenarioInformation(const CQuestionnaire& source);
    void CopyTagInformation(const CQuestionnaire& source);
    void CopyScreenGroupInformation(const CQuestionnaire& source);
    void CopyLanguageInformation(const CQuestionnaire& source);
    void CopyErrorMessagesInformation(const CQuestionnaire& source);
    void CopyInternalVersionInformation(const CQuestionnaire& source);
    void CopyMapQuestionResponseToDelete(const CQuestionnaire& source);
    /// The response-table numbers of the questions that both documents have.
    void CopyDataStructure(const CQuestionnaire& source);

    /// An estimate in bytes of the heap that the document holds; `contentOnly` leaves out the document object itself.
    /// It adds the temporary path, the last error, the custom messages, the web options (their theme apart), the
    /// capacity of the resource export indexes and, for the questions, routings, classic screens, screen groups,
    /// resources, languages, question classes, versions and revisions, the list slot of each item plus the item's own
    /// estimate. The name, the description, the tags, DOM elements, media, script extensions and the id map are not
    /// counted, nor the spare capacity of the other lists. The sum keeps its low 32 bits.
    uint32_t CalculateMemoryUsage(bool contentOnly) const;

    // ---- Lookups ----
    // Questions, routings and DOM elements are indexed, and the indexes follow every edit.

    /// Of two questions with one id, the later is found.
    bool FindQuestionById(int32_t id, int& index) const override;
    bool FindQuestionById(int32_t id, CQuestion*& question) const;
    bool FindQuestionById(int32_t id, const CQuestion*& question) const;
    bool FindQuestionByShortcut(const CString& shortcut, int& index, bool skipDeleted) const override;
    void GetQuestionTypeAndDimension(int index, bool withLoops, ValueType& type, int16_t& dimension,
                                     bool loopValue) const override;
    const CQuestion& GetQuestionFromSet(int index) const override;
    virtual bool FindQuestionByAdr(const CQuestion* question, int& index) const;
    /// Searches the own responses of the questions that are not deleted.
    bool FindModaliteById(int32_t id, CModalite*& response) const;

    bool FindRoutingById(int32_t id, int& index) const;
    bool FindRoutingById(int32_t id, CFiltre*& routing) const;
    virtual bool FindRoutingById(int32_t id, const CFiltre*& routing) const;
    virtual bool FindEcranById(int32_t id, int& index) const;
    virtual bool FindScreenById(int32_t id, const CEcran*& screen) const;
    bool FindMediaById(int32_t id, int& index) const;
    bool FindMediaById(int32_t id, CMedia*& media) const;
    bool FindVersionByShortCaption(const CString& caption, int& index) const;
    bool FindTagByName(const CString& name, int& index) const;
    /// For these six, id 0 is a miss that leaves the index untouched.
    bool FindLanguageById(int32_t id, int& index) const;
    bool FindQuestionClassById(int32_t id, int& index) const;
    bool FindVersionById(int32_t id, int& index) const;
    bool FindTagById(int32_t id, int& index) const;
    bool FindResourceById(int32_t id, int& index) const;
    bool FindScreenGroupById(int32_t id, int& index) const;
    /// Deleted screen groups are never found.
    bool FindScreenGroupById(int32_t id, const CScreenGroup*& group) const;
    bool FindScreenGroupByName(const CString& name, int& index) const;
    bool FindScreenGroupByName(const CString& name, const CScreenGroup*& group) const;
    bool FindAdrScreenGroupByName(const CString& name, CScreenGroup*& group) const;

    /// These two skip deleted resources; an empty text is a miss that leaves the index untouched.
    bool FindResourceByName(const CString& name, int& index) const;
    bool FindResourceByPath(const CString& path, int& index) const;
    /// For these four a miss gives the index -1. Package names are compared ignoring case.
    bool FindResourceControlByPortalId(int32_t portalId, int& index) const;
    bool FindResourcePageTemplateByPortalId(int32_t portalId, int& index) const;
    bool FindQmcByName(int& index, const CString& name) const;
    bool FindQmpByName(int& index, const CString& name) const;

    bool FindDOMElementById(int32_t id, int& index) const;
    bool FindDOMElementById(int32_t id, CDOMElement*& element) const;
    /// `index` is written only when the element is found.
    bool FindDOMElementByAdr(const CDOMElement* element, int& index) const;
    bool FindDOMElementPageByQuestionId(int32_t questionId, int& index) const;
    bool FindDOMElementPageByQuestionId(int32_t questionId, CDOMElement*& page) const;
    /// Unlike the two above, this form finds a deleted page too.
    bool FindDOMElementPageByQuestionId(int32_t questionId, const CDOMElement*& page) const;
    /// The element that holds a question's caption and control.
    bool FindDOMElementContainerByQuestionId(int32_t questionId, int& index) const;
    bool FindDOMElementContainerByQuestionId(int32_t questionId, CDOMElement*& container) const;
    bool FindDOMElementCaptionByQuestionId(int32_t questionId, int& index) const;
    bool FindDOMElementCaptionByQuestionId(int32_t questionId, CDOMElement*& caption) const;
    bool FindDOMElementControlByQuestionId(int32_t questionId, int& index) const;
    bool FindDOMElementControlByQuestionId(int32_t questionId, CDOMElement*& control) const;
    /// The question's merging page when it has one, else its own page. Only the index form skips a deleted merging
    /// page.
    bool FindTopMostDOMElementPageByQuestionId(int32_t questionId, int& index) const;
    bool FindTopMostDOMElementPageByQuestionId(int32_t questionId, CDOMElement*& page) const;
    /// The control that shows the question, or the caption of a chapter; null when there is none.
    CDOMElement* FindControlDOMElementForQuestion(const CQuestion& question) const;

    /// The classic screens that are not deleted and whose group is not.
    int GetScreensCount() const;
    bool IsScreenGenerated() const;
    /// The highest response-table number of the saved questions, or -1.
    int16_t GetNroTableReponseMax() const;
    /// An empty list stands for every version.
    static bool IsInScenario(const CDWordArray& versions, int32_t versionId);

    // ---- The question tree: indexes in, indexes out, -1 for none. A deleted item is never the answer. ----

    int GetParentQuestion(int index) const;
    int GetPreviousSiblingQuestion(int index) const;
    int GetPreviousSiblingOrParentQuestion(int index) const;
    int GetNextSiblingQuestion(int index) const;
    int GetNextSiblingOrNextUncleQuestion(int index) const;
    /// The number of descendants, deleted ones included.
    int DonnerNbreSousQuestion(int index) const;
    int GetSubQuestionCount(int index) const { return DonnerNbreSousQuestion(index); }
    /// Appends the indexes of the descendants, deleted ones included. Index -1 stands for the whole questionnaire.
    void TrouverSousQuestions(CDWordArray& indexes, int index, bool childrenOnly) const;
    bool IsQuestionAncestor(int index, int candidate) const;
    bool IsQuestionInLoop(int index) const;
    /// Appends the enclosing loops, innermost first.
    bool IsQuestionInLoop(int index, std::vector<int>& loops) const;
    /// The item itself when it is a loop, else its innermost enclosing loop; -1 for none. A question outside every
    /// loop, the most common case, is told by one look-up.
    int GetLoopAtOrAbove(int index) const;
    /// What creating an interview reads of each item, side by side, so that the items themselves stay out of the cache.
    const CItemSummaries& GetItemSummaries() const;
    /// The parent, indent and extent of each item, side by side.
    const CTreeIndex& GetTreeIndex() const;
    /// The bundle type of the nearest enclosing chapter that has one.
    BundleType GetBundleTypeContainingQuesiton(int index) const;
    bool IsQuestionReachable(int index) const;
    bool IsDOMElementReachable(int index, bool controlsNeedQuestion) const;

    // ---- Preparation for interviewing ----

    /// Resolves the links between questions and compiles the script modules, once, whichever thread comes first.
    void PrepareLinks() const;
    /// The ids of the questions that are linked to a source, directly or through others, as PrepareLinks found them.
    std::vector<int32_t> GetQuestionsLinkedTo(int32_t sourceId) const;
    /// Everything that interviews need; without it no routing runs. `reset` repeats what was done before.
    void PrepareSurveyForCollection(bool reset);
    /// Compiles every script-module resource anew. A failure appends the resource's index and the script error code.
    bool PrepareExtensions(bool fromDirectory, std::vector<int>& failedResources, std::vector<int>& errorCodes) const;
    /// Ignores case.
    bool FindScriptExtension(const CString& name, const CPrecompiledModule*& module) const;
    bool IsEntryPrepared() const { return m_entryPrepared; }
    void SetIsEntryPrepared(bool prepared) const { m_entryPrepared = prepared; }
    bool IsImplicitRoutingsPrepared() const { return m_implicitRoutingsPrepared; }
    void SetImplicitRoutingsPrepared(bool prepared) { m_implicitRoutingsPrepared = prepared; }

    // ---- Resources ----

    /// These three visit every resource, even after a failure.
    bool PrepareQMXWithoutExtraction();
    bool PrepareAndExtractAllResourcesFromMemory(const CString& directory);
    bool SaveMemoryResourcesToDisk(const CString& directory) const;
    virtual CString GetResourceUrl(int index) const;
    virtual CString GetResourceUrlForFlash(int index) const;
    /// The resource of a code for a language (-1: the default one) and a version (-1: any).
    bool FindLocalisedResource(int& index, int32_t code, int32_t languageId, int32_t versionId) const;
    /// Numbers the resources that are not deleted, as an export does; GetResourceNewIndex gives -1 for any other.
    void FindResourcesNewIndex() const;
    int GetResourceNewIndex(int index) const;
    /// The index of the default page template, or -1.
    int GetQMPResource() const;
    bool FindSurveyQmp(int& index) const;
    std::shared_ptr<CMediaResource> GetAdrCurrentDefaultResourcePageTemplate() const;
    /// A script as resource bytes: a UTF-16 byte-order mark, then the text.
    static CByteArray GetMemoryFromScript(std::u16string_view script);
    /// Bytes without the mark are Windows-1252. False for a null block.
    static bool GetScriptFromMemory(const uint8_t* bytes, int size, CString& script);

    // ---- Default page template and default controls ----

    /// A portal id when the page is in the portal, else a resource id; -1 for none.
    int32_t GetDefaultPageTemplateId() const { return m_defaultPageTemplateId; }
    void SetDefaultPageTemplateId(int32_t id) { m_defaultPageTemplateId = id; }
    bool IsPageInPortal() const { return m_pageInPortal; }
    void SetPageInPortal(bool inPortal) { m_pageInPortal = inPortal; }
    /// -1 when the question type has none.
    int32_t GetQuestionTypeDefaultControlId(int32_t questionType) const;
    void SetQuestionTypeDefaultControlId(int32_t questionType, int32_t id) { m_defaultControls[questionType] = id; }
    bool RemoveQuestionTypeDefaultControlId(int32_t questionType) { return m_defaultControls.erase(questionType) > 0; }
    void ClearQuestionTypeDefaultControlId() { m_defaultControls.clear(); }
    int32_t GetBundleTypeDefaultControlId(BundleType type) const;
    void SetDefaultControlProperty(int32_t questionType, const CString& name, const CString& value);
    void ClearAllDefaultControlsProperties() { m_controlProperties.clear(); }
    std::map<int32_t, int32_t>& AccessMapQuestionTypeToDefaultControlId() { return m_defaultControls; }
    const std::map<int32_t, int32_t>& AccessMapQuestionTypeToDefaultControlId() const { return m_defaultControls; }
    std::map<int32_t, PropertyMap>& AccessMapQuestionTypeDefaultControlProperties() { return m_controlProperties; }
    const std::map<int32_t, PropertyMap>& AccessMapQuestionTypeDefaultControlProperties() const
    {
        return m_controlProperties;
    }
    /// Fills the default controls from the web options' generation options, and the reverse.
    void SyncGenerationFromInternetOptions();
    void SyncGenerationFromQuestionnaire(const ResourcesById& controls);
    /// Makes the web options' main page template the default one.
    void SetPageIdFromInternetOptions();

    // ---- Interview messages ----

    /// The codes of the messages that have no standard text.
    static constexpr int32_t customMessageStart = 45;
    static constexpr int32_t customMessageEnd = 64;

    /// The custom messages, under language id * 100 + code.
    const std::map<int32_t, CString>& GetErrorMessages() const { return m_errorMessages; }
    std::map<int32_t, CString>& GetErrorMessages() { return m_errorMessages; }
    void SetErrorMessages(const std::map<int32_t, CString>& messages) { m_errorMessages = messages; }
    /// The custom text, else the standard one, else an empty text.
    CString GetErrorMessage(int32_t languageId, int32_t code) const;
    CString GetCustomErrorMessage(int32_t languageId, int32_t code) const;
    /// The text that the author wrote for a message: its own custom text or, for a message that refines an older one,
    /// the older one's, which is all that surveys written before the refinement carry. Empty when there is neither.
    CString GetAuthorsErrorMessage(int32_t languageId, int32_t code) const;
    /// An empty text removes the message.
    void SetCustomErrorMessage(int32_t languageId, int32_t code, const CString& text);
    static CString GetStandardErrorMessage(int32_t languageId, int32_t code);
    /// The string table's block for a language: 0 English (also for any unlisted language), 1 French, 2 German,
    /// 3 Italian, 4 Spanish, 5 Dutch, 6 Danish, 7 Norwegian.
    static int16_t GetErrorLanguageFromLanguage(int32_t languageId);
    /// Older documents have one text for every kind of missing answer; this gives it to each kind.
    void ApplyCustomErrorMessagesBackcompatibility();
    /// With months as numbers. Language 0 is the default language.
    CString GetShortDateFormat(int32_t languageId) const;
    CString GetDKCaption(int32_t languageId) const;
    CString GetOTHERCaption(int32_t languageId) const;
    CString GetOtherSpecifyCaption(int32_t languageId) const;
    CString GetRANGECaption(double low, double high) const;

    // ---- Shortcuts, and id lists as text ----

    /// Turns each run of characters that a script name cannot hold into one "_", and drops a leading run.
    static void RemoveForbiddenCharactersFromShortcut(CString& shortcut);
    /// Removes what XML 1.0 does not allow.
    static CString StripNonPrintableCharacters(const CString& text);
    /// Numbers `wanted` until it is not in `used`, and adds the result to `used`.
    static void MakeShortcutUnique(const CString& wanted, CString& result, std::set<CString>& used, int maxLength);
    /// Unique among the other questions that are not deleted.
    void MakeShortcutUnique(CString& shortcut, int32_t questionId) const;
    /// The texts are ids joined by ";". Ids that the document does not have are dropped.
    void StringToTags(const CString& text, std::vector<int32_t>& tags) const;
    CString TagsToString(const std::vector<int32_t>& tags) const;
    void StringToVersions(const CString& text, CDWordArray& versions) const;
    CString VersionsToString(const CDWordArray& versions) const;

    // ---- Routings ----

    /// Appends the routings of a start question or special list, as the last preparation found them.
    void GetRoutingsForQuestion(int32_t startQuestionId, std::vector<const CFiltre*>& routings) const;
    /// The same for the item at `index`, whose id is `startQuestionId`; quicker for an interview that walks the list.
    void GetRoutingsForQuestionAt(int index, int32_t startQuestionId, std::vector<const CFiltre*>& routings) const;
    /// The routings that ignore or order the responses of a target question, as the last preparation found them.
    const std::vector<const CFiltre*>& GetResponseRoutings(int32_t targetQuestionId) const;
    void ClearQuestionRoutings() const;
    /// By start question, then by order.
    void SortRoutings();
    /// Renumbers the orders of each start question from 0.
    void DefragmentRoutingsOrder();
    /// Adds the ids of the routings that may leave an answer on a question that is not asked.
    void GetInvisibleRoutings(std::set<int32_t>& ids) const;
    /// Whether a jump between two indexes enters no loop. -1 lies outside every loop.
    bool IsGotoOK(int from, int to) const;
    int CheckDepthOfBlock(const CConditionVirtual* condition, int depth) const;

    // ---- Conditions as script text ----

    CString CreateScriptFromCondition(const CConditionVirtual* condition) const;
    CString CreateScriptFromClosedCondition(const CQuestion& question, const CCondition& leaf) const;
    CString CreateScriptFromNumericCondition(const CQuestion& question, const CCondition& leaf) const;
    CString GetFormattedScriptFromClosedCondition(const CString& keyword, const CQuestion& question,
                                                  const CCondition& leaf) const;
    CString GetFormattedHasNA(const CQuestion& question, ConditionType type) const;
    /// The set constant of some responses. Their ids are replaced by their positions.
    CString AddResponseList(const CQuestion& question, std::vector<int32_t>& responseIds, bool withDontKnow) const;
    /// Null when the script has no shape that the assisted editor can show.
    std::unique_ptr<CConditionVirtual> CreateConditionFromScript(const CString& script) const;
    bool IsScriptTranslatableIntoConditionBlock(const CString& script,
                                                std::unique_ptr<CConditionVirtual>& condition) const;
    bool IsConditionRecognized(const CPrecompiledScript& script, int& position, std::unique_ptr<CCondition>& leaf,
                               int& key) const;
    void SimplifyBlockWithIntervalConditions(std::unique_ptr<CConditionVirtual>& condition) const;
    /// The condition as a block of blocks of leaves; empty when it does not fit that form.
    CString GetAssistedConditionAsXML(const CConditionVirtual* condition) const;

    // ---- The exchange archive ----

    using CObjet::Serialize;
    /// Reads or writes the whole document. When writing, version -1 is the document's own. Throws CArchiveException.
    void Serialize(CArchiveVersion& archive, const CString& resourceFolder, int32_t version);
    bool ReadFromExchangeFormat(const CString& path, const CString& resourceFolder);
    bool SaveToExchangeFormat(CFile& file, const CString& resourceFolder, int32_t version);
    /// Throws CFileException when the file cannot be created.
    bool SaveToExchangeFormat(const CString& path, const CString& resourceFolder, int32_t version);
    static int32_t ReadVersionFromExchangeFormat(CArchiveVersion& archive);

    // ---- Stores: a failure leaves its reason in GetLastError, and a read its step in GetErrorLevel ----

    /// `languageId` is the language of a file too old to name its own.
    bool Read(const CString& path, bool responses, bool routings, bool screens, bool unused, bool webSettings,
              DataBaseType type, int32_t languageId, bool semiOpens);
    bool Read(bool responses, bool routings, bool screens, bool unused, bool webSettings, CDBStructureVirtual* store,
              int32_t languageId, bool semiOpens);
    /// A save is all or nothing: a failure leaves the store as it was.
    bool SaveToZevFormat(const CString& path, DataBaseType type);
    /// Writes neither the languages nor the tags.
    bool SaveToZevFormat(CDBStructureVirtual* store);
    bool VerifyDataEntryStructures(const CString& connection, DataBaseType type);
    bool VerifyGhostDataEntryStructure(std::shared_ptr<CADOConnection> connection, int32_t surveyId, bool isAccess);

    // ---- The "Survey" XML ----

    /// `full` adds the messages, screens or pages, resources and web options.
    void GetQuestionsAsXML(CMarkup& xml, bool withRoutings, bool full) const;
    /// Replaces the whole content. False, with a reason, when there is no Survey element or a part of it cannot be
    /// read; nothing changes then.
    bool FromXML(CMarkup& xml);
    /// Reads the Questions child of the current element at an indent. False, with a last error, when a list of routings
    /// had to be dropped.
    bool ImportQuestions(CMarkup& xml, int level);

    /// Adds a child that holds the default text and, inside it, each translation that differs from it.
    static void WriteLocalisedTexts(CMarkup& xml, std::u16string_view name, const CString& defaultText,
                                    const std::vector<int32_t>& languageIds, const CStringArray& texts);
    static void ReadLocalisedTexts(CMarkup& xml, std::u16string_view name, std::map<int32_t, CString>& texts,
                                   int32_t defaultLanguageId);
    /// The Tags and Versions attributes of the current element. The questionnaire may be null.
    static void WriteTagAttribute(CMarkup& xml, const std::vector<int32_t>& tags, const CQuestionnaire* questionnaire);
    static void ReadTagsAttribute(CMarkup& xml, std::vector<int32_t>& tags, const CQuestionnaire* questionnaire);
    static void WriteVersionAttribute(CMarkup& xml, const CDWordArray& versions, const CQuestionnaire* questionnaire);
    static void ReadVersionAttribute(CMarkup& xml, CDWordArray& versions, const CQuestionnaire* questionnaire);

    // ---- Editing the tree. A selection is a set of question ids. ----

    /// The tests leave the reason for a refusal in GetLastError. The edits do not run them.
    bool CanIndentQuestions(const std::set<int>& selection);
    bool CanUnindentQuestions(const std::set<int>& selection);
    /// `offset` counts list items after the parent; parent -1 is the top level.
    bool CanMoveQuestions(const std::set<int>& selection, int32_t parentId, int offset);
    bool IndentQuestionsAndDOMElements(const std::set<int>& selection);
    bool UnindentQuestionsAndDOMElements(const std::set<int>& selection);
    bool MoveQuestionsAndDOMElements(const std::set<int>& selection, int targetIndex, int targetIndent);
    void MarkNextSiblingsQuestionsAsMoved(int index);
    /// Deletes a merging page that is left with fewer than two pages.
    bool TryDeleteDesertedMergingPage(int mergingPageId);
    bool TryDeleteDesertedMergingPage(CDOMElement* mergingPage);
    /// Index -1 appends.
    void RawMoveDOMElement(int32_t parentId, int32_t index, CDOMElement* element);

    // ---- Updating from other documents, and upkeep ----

    /// Fills an empty `target` with some questions and all that they need to run on their own.
    void CreateWorkingSubQuestionnaire(const CDWordArray& questionIndexes, CQuestionnaire& target,
                                       CDWordArray& responseTables, bool unused) const;
    /// Merges the source's questions under a root (0: all of them). False when either document lacks the root.
    bool UpdateSubSurvey(const CQuestionnaire& source, int32_t rootId);
    static void RemoveUnusedTranslations(CQuestionnaire* questionnaire, std::set<int>& changedQuestions,
                                         unsigned& removedCount);
    bool UpdateLanguages(const CQuestionnaire& source);
    bool UpdateQuestion(const CQuestion& source, CQuestion*& updated);
    /// Gives each semi-open answer that its question already knows the known id, and appends the others to `unknown`.
    void FindExistingSemiOpens(const std::vector<CSemiOpen*>& semiOpens, std::vector<CSemiOpen*>& unknown,
                               int32_t languageId) const;
    /// Adds the answers that a store wrote in the work that `work` marks to their questions, or updates them there.
    void UpdateSemiOpenResponses(const std::vector<CSemiOpen*>& semiOpens, const CWorkMark& work);
    /// A snapshot of a question's own semi-open answers. Interviews read them only this way, since the save of another
    /// interview may be adding to them.
    std::vector<std::unique_ptr<CSemiOpen>> CopySemiOpens(const CQuestion& question) const;
    /// Purges deleted responses, screen groups, classic screens and their elements.
    void RemoveDeletedObjects();
    /// Fills the three maps below with every id of the document.
    void CreateMapQuestionResponseToDelete();
    std::map<int32_t, bool>& GetQuestionInBase() { return m_inBase.questions; }
    const std::map<int32_t, bool>& GetQuestionInBase() const { return m_inBase.questions; }
    std::map<int32_t, bool>& GetResponseInBase() { return m_inBase.responses; }
    const std::map<int32_t, bool>& GetResponseInBase() const { return m_inBase.responses; }
    std::map<int32_t, bool>& GetSemiOpenInBase() { return m_inBase.semiOpens; }
    const std::map<int32_t, bool>& GetSemiOpenInBase() const { return m_inBase.semiOpens; }
    void MergeLastRevision();
    /// Brings the lookups up to date after a change of the question's id. False when it is not in the list.
    bool RemapQuestionCode(CQuestion* question);

    // ---- Conversions ----

    void UpgradeScreensToD6(int32_t defaultControlId, bool defaultControlInPortal);
    void MoveEcranPropertyToDomElement(const CEcran& screen, CDOMElement* page);
    bool GenerateMissingDOMElementsForQuestion(int index);
    bool GenerateMissingDOMElementsForAllQuestions();
    void DowngradeScreensToD5();
    /// Links each semi-open question back to its response and checks where it stands.
    bool UpgradeForPortal();

    // ---- Checks: each appends its findings and answers true when it has none ----

    /// Also repairs captions, link settings, date bounds and response counts.
    bool IsQuestionnaireStructureOK(CheckResults& results, bool caseSensitiveShortcuts, bool checkReservedKeywords,
                                    bool checkShortcutCharacters, bool allowDuplicateCaptions);
    /// Whether the item at `second` is asked after the one at `first` in every interview.
    bool IsQuestionAlwaysAfter(int first, int second) const;
    /// False when the links from a question run into `chain`, to which the ids followed are appended.
    bool VerifyCircularLinks(int32_t questionId, std::vector<int32_t>& chain) const;
    bool CheckStructure(CheckResults& results) const;
    bool CheckScreenGeneration(CheckResults& results) const;
    bool CheckScreenForQuestion(const CQuestion& question, CheckResults& results) const;
    bool CheckDOMElements(CheckResults& results) const;
    bool CheckLanguages(CheckResults& results) const;
    bool CheckTags(CheckResults& results) const;
    bool CheckVersions(CheckResults& results) const;
    /// Lists the resources whose file is missing or differs from its CRC-32 in `knownChecksums`.
    bool CheckResources(const std::map<int32_t, uint32_t>& knownChecksums, std::vector<int32_t>& changedIds) const;
    bool CheckRoutings(CheckResults& results) const;
    bool VerifyRoutingCondition(const CConditionVirtual* condition, CheckResults& results, int32_t startQuestionId,
                                int startIndex, int32_t routingId, const CString& routingName) const;
    bool VerifyScript(const CString& script, bool asCondition, bool allowArray, CheckResults& results,
                      int32_t startQuestionId, int32_t routingId) const;
    /// Raises the highest tag and version ids to those in use.
    void CheckTagAndVersions();
    /// These two renumber repeated ids and give the number of objects renumbered.
    int CheckDOMElementsIDs();
    int CheckQuestionAndResponseIDs();

    // ---- Whether `other` may replace this document ----

    bool IsCompatibleWith(const CQuestionnaire& other, bool checkLevelAndType, CheckResults& results) const;
    bool IsCompatibleWithForAPI(const CQuestionnaire& other, CheckResults& results) const;
    bool IsRevisionHistoryCompatibleWith(const CQuestionnaire& other, CheckResults& results) const;
    bool IsFileVersionCompatibleWith(const CQuestionnaire& other, CheckResults* results) const;
    bool CheckQuestionLevelAndType(const CQuestionnaire& other, CheckResults& results) const;
    bool VerifyStructureChangesCompatibleWithQuota(const CQuestionnaire& other) const;
    /// Whether an interview ("masque") of `other` would have the same entries.
    bool WouldGenerateSameMasque(const CQuestionnaire& other) const;
    /// Always false.
    bool IsEqualTo(CQuestionnaire& other, CheckResults* results);

protected:
    /// One routing for each semi-open response, which asks its question only while the response is chosen.
    void CreateImplicitRoutings();
    void DeleteImplicitRoutings();
    void QuickSortRoutings(std::vector<std::unique_ptr<CFiltre>>& routings) const;
    int CompareRouting(const CFiltre* first, const CFiltre* second) const;

    /// `owners` maps each response id to the question of `target` that holds it.
    void EnsureModalitiesAreImported(CQuestion* copy, const CQuestion& original, CQuestionnaire& target,
                                     std::map<int32_t, int32_t>& owners) const;
    void SetQuestionnaireGeneration(const GenerationOptions& options, int32_t questionType, const CString& group);
    void SetInternetOptionsGeneration(const ResourcesById& controls, GenerationOptions& options, int32_t questionType,
                                      const CString& group) const;
    bool CheckTranslations(CheckResults& results) const;

    void SerializeResource(CArchiveVersion& archive, const CString& resourceFolder);

    void ExportLanguages(CMarkup& xml) const;
    void ExportVersions(CMarkup& xml) const;
    void ExportTags(CMarkup& xml) const;
    void ExportTopRoutings(CMarkup& xml) const;
    void ExportSubQuestionnaire(int first, int last, CMarkup& xml, bool withRoutings, bool full) const;
    void ExportRouting(CMarkup& xml, const CFiltre& routing, bool& listOpen, const CQuestion* question) const;
    void ExportErrorMessages(CMarkup& xml) const;
    void ExportScreens(CMarkup& xml) const;
    void ExportResources(CMarkup& xml) const;
    bool ReadSurveyElement(CMarkup& xml);
    void ImportLanguages(CMarkup& xml);
    void ImportVersions(CMarkup& xml);
    void ImportTags(CMarkup& xml);
    bool ImportTopRoutings(CMarkup& xml);
    void ImportResources(CMarkup& xml);
    void ImportErrorMessages(CMarkup& xml);
    bool ImportScreens(CMarkup& xml);

private:
    // The long procedures over the document's own lists, each defined in the source file that runs it.
    class ArchiveTransfer;
    class ArchiveReader;
    class ArchiveWriter;

    /// Makes each screen group look again at which questions its screens are for.
    void ForgetQuestionsOfScreens() const;

    /// Every reader of a whole document runs through here (whole_read.h): the reason of an earlier read never outlives
    /// it, a read reports success only for a whole file, and one that fails gives its reason and leaves the document
    /// as it was before.
    template <class Reading>
    bool ReadWhole(Reading read);
    void RestoreAfterFailedRead(const CQuestionnaire& before);
    /// The counters and store properties that a copy leaves as they were, and that a read may change.
    void CopyWhatACopyLeaves(const CQuestionnaire& source);
    /// No form keeps whether a classic screen shows its default caption: each read tells it from the caption.
    void CheckDefaultScreenCaptions();

    template <class Item>
    using OwnedList = std::vector<std::unique_ptr<Item>>;

    using RoutingsByStart = std::unordered_map<int32_t, std::vector<const CFiltre*>>;

    void ExportQuestions(int first, int last, CMarkup& xml, const RoutingsByStart& routings, bool withPages) const;
    /// The lists that a copy takes whether or not it takes the questions, and whatever its kind of screens.
    void CopySharedLists(const CQuestionnaire& source);
    void RaiseHighestQuestionAndResponseIds();
    /// Gives the next id to each DOM element that was read with id 0, and tells its children and questions.
    void NumberNewDOMElements();

    struct HighestIds {
        int32_t settings = 0;
        int32_t question = 0;
        int32_t response = 0;
        int32_t screen = 0;
        int32_t version = 0;
        int32_t tag = 0;
        int32_t screenElement = 0;
        int32_t routing = 0;
        int32_t questionClass = 0;
        int32_t resource = 0;
        int32_t domElement = 0;
    };

    struct IdsInBase {
        std::map<int32_t, bool> questions;
        std::map<int32_t, bool> responses;
        std::map<int32_t, bool> semiOpens;
    };

    CIndexedList<CQuestion> m_questions;
    CIndexedList<CFiltre> m_routings;
    CIndexedList<CDOMElement> m_domElements;
    OwnedList<CEcran> m_screens;
    OwnedList<CScreenGroup> m_screenGroups;
    OwnedList<CLanguage> m_languages;
    OwnedList<CQuestionClass> m_questionClasses;
    OwnedList<CVersion> m_versions;
    OwnedList<CRevision> m_revisions;
    OwnedList<CSurveyTag> m_tags;
    OwnedList<CMedia> m_media;
    std::vector<std::shared_ptr<CMediaResource>> m_resources;
    std::unique_ptr<CInternetOptions> m_internetOptions;
    std::unique_ptr<CQuota> m_quota;

    CUndoable<int32_t> m_id = -1;
    int32_t m_portalId = -1;
    CString m_name;
    CString m_description;
    SurveyType m_type = SurveyType::Survey;
    CUndoable<int> m_majorVersion = 0;
    CUndoable<int> m_minorVersion = 0;
    HighestIds m_highestIds;
    int32_t m_defaultLanguageId = 0;
    int32_t m_revisionId = 0;
    int32_t m_contextUserId = -1;
    int32_t m_defaultPageTemplateId = -1;
    bool m_pageInPortal = true;
    bool m_allowBlocked = false;
    bool m_blockMultipleSessions = false;
    bool m_prefixResourceUrl = true;
    bool m_savedForImport = false;
    CUndoable<bool> m_dataEntryStructureUpdated = false;
    CUndoable<COleDateTime> m_lastStructureUpdate;
    mutable std::mutex m_responseTableLock;
    mutable CUndoable<int16_t> m_responseTableCount = int16_t{-1};
    CString m_temporaryPath;
    CString m_lastError;
    LoadStage m_loadStage = LoadStage::Open;
    CDBStructureVirtual* m_database = nullptr;
    std::map<int32_t, CString> m_errorMessages;
    std::map<int32_t, int32_t> m_defaultControls;
    std::map<int32_t, PropertyMap> m_controlProperties;
    IdsInBase m_inBase;

    /// The preparation lock may be held while the question-list lock is taken, never the reverse.
    mutable std::recursive_mutex m_preparationLock;
    mutable std::recursive_mutex m_questionListLock;
    mutable std::mutex m_semiOpenLock;
    mutable std::atomic<bool> m_entryPrepared = false;
    std::atomic<bool> m_implicitRoutingsPrepared = false;
    std::unique_ptr<CQuestionnaireIndex> m_index;
    mutable CRoutingsByQuestion m_routingsByQuestion;
    mutable std::unordered_map<int32_t, std::vector<const CFiltre*>> m_responseRoutingsByTarget;
    mutable std::unordered_multimap<int32_t, int32_t> m_linkedQuestionsBySource;
    mutable OwnedList<CPrecompiledModule> m_scriptExtensions;
    mutable std::vector<int> m_resourceExportIndexes;
};

}  // namespace velto
