#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <vector>

#include "platform/collections.h"
#include "platform/object.h"
#include "platform/string.h"

namespace velto {

class CConditionVirtual;
class CDOMElement;
class CEcran;
class CFiltre;
class CLanguage;
class CMasqueLanguage;
class CMediaResource;
class CModalite;
class CPrecompiledModule;
class CQmxObject;
class CQuestion;
class CQuestionnaire;
class CQuota;
class CQuotaQuestionSet;
class CScreenGroup;
class CSurveyTag;
class CTreePosition;
class CVersion;
class CWnd;

/// Which web settings UpdateWebParameters copies. The field lists name "css", "js", "beforecontent" and "aftercontent",
/// joined by ",".
struct CMergeQuestionnaire_WebParametersUpdate {
    bool copySpecialPages = false;
    bool copyPageTemplate = false;
    bool applyTheme = false;
    CString fieldsToReplace;
    CString fieldsToAppend;
    CString fieldsWithinMarkers;
    /// Property names joined by ","; "*" for all of them.
    CString pageTemplateProperties;
    bool copyGenerationSettings = false;
    bool copyErrorMessages = false;
};

/// The results of an insert or an import. Hosts see the numbers.
namespace MergeResult {
enum Code : int {
    Done = 0,
    RootNotInSource = -1,
    QuestionAlreadyDefined = -2,  ///< A question of the module has the shortcut of one outside the chapter.
    Refused = -3,
    ResourceNotFound = -4,  ///< A resource whose name begins with "-" has no counterpart in the target.
};
}  // namespace MergeResult

/// The results of a quota merge. Hosts see the numbers.
namespace QuotaMergeResult {
enum Code : int {
    Done = 0,
    NothingToUpdate = 1,
    NoSourceQuota = -1,
    QuestionNotInSource = -2,
    QuestionNotInTarget = -3,
    NotTranslatable = -4,
    CannotAppend = -5,
};
}  // namespace QuotaMergeResult

/// Copies the content of one questionnaire (the source, only read) into another (the target, edited in place), and
/// translates every id and index on the way. It keeps nothing between calls. A host derives from it to hear of each
/// change. No interview may be running on the target.
///
/// A source question whose shortcut begins with "-" is a reference: it stands for the target question named by the
/// rest.
class CMergeQuestionnaire {
public:
    /// Source id to target id.
    using IdMap = std::map<int32_t, int32_t>;
    using IdSet = std::set<int32_t>;
    using IdList = std::vector<int32_t>;
    /// Source resource index to target resource index; -1 for a resource that was not taken.
    using ResourceMap = std::map<int, int>;
    /// For each source question, the index of its target question or -1.
    using QuestionMapping = std::vector<int>;
    using PropertyMap = std::map<CString, CString>;
    template <class Item>
    using Owned = std::vector<std::unique_ptr<Item>>;

    enum class OperationType : int { Append = 0, Replace = 1, ReplaceWithinMarkers = 2 };

    CMergeQuestionnaire() = default;
    CMergeQuestionnaire(const CMergeQuestionnaire&) = default;
    CMergeQuestionnaire& operator=(const CMergeQuestionnaire&) = default;
    virtual ~CMergeQuestionnaire() = default;

    // ---- Whole questionnaires ----

    /// Copies the source under the target question at `position`, or to the end for -1. Screens are left to
    /// HandleMergeScreens, which gets `screens`.
    void Merge(CQuestionnaire& target, const CQuestionnaire& source, bool screens, int position);
    /// Appends the questions of a template whose texts are patterns (see FindsTokensForMerge). `parameters` takes a
    /// parameter number less one to a target index; `existing` takes a template index to the target question that
    /// stands for it. Always true.
    bool MergeStructure(CQuestionnaire& target, const CQuestionnaire& pattern, std::map<int, int>& parameters,
                        std::map<int, int>& existing);
    /// Whether every reference of the source has a target question of its kind; fills `questionIds` with them.
    bool IsInsertAuthorised(const CQuestionnaire& target, const CQuestionnaire& source, IdMap& questionIds);
    /// Inserts at `position`, `level` deeper, the source questions that are no key of `questionIds`, with the routings
    /// and screens. Gives a MergeResult; after a failure the languages, tags, versions and resources added so far stay.
    int InsertFullQuestionnaire(CQuestionnaire& target, const CQuestionnaire& source, const CString& unused,
                                int position, int16_t level, IdMap& questionIds, const CString& extractionFolder,
                                bool mergeLanguages, const CString& duplicateNames, QuestionMapping& mapping,
                                ResourceMap& resources);

    // ---- Modules: chapters that are edited as questionnaires of their own ----

    /// Brings the edited module back into the chapter at `chapter`, matching questions by shortcut. Gives a
    /// MergeResult; only after ResourceNotFound has a failure changed the target. `actions` is just passed to the
    /// hooks, and `treePositions` gets an entry for each new question.
    int ImportChanges(CQuestionnaire* target, int chapter, const CQuestionnaire& module, const CString& moduleName,
                      CDWordArray& treeIndexes, CDWordArray& treeLevels, Owned<CTreePosition>& treePositions,
                      CObArray& actions, bool keepMissing, bool underParent, bool mergeLanguages,
                      QuestionMapping& mapping, ResourceMap& resources);
    /// For a host that places and deletes the questions itself: gets the target index and the level below the chapter
    /// of each imported question. `base` is the questionnaire from which the module was taken.
    int ImportChangesFromTree(const CQuestionnaire& base, CQuestionnaire* target, int chapter,
                              const CQuestionnaire& module, CDWordArray& treeIndexes, CDWordArray& treeLevels,
                              Owned<CTreePosition>& treePositions, CObArray& actions, bool mergeLanguages);
    /// Removes a question with its descendants, their pages, the routings that name them and the routings marked for
    /// the module.
    void DeleteSubSurvey(CQuestionnaire& questionnaire, int root, const CString& moduleName);

    // ---- What is carried over by calls of its own ----

    /// Reuses, updates or adds each resource, matched by file name, and adds its entry to `resources`. A file named in
    /// `duplicateNames` (joined by ",") is added beside the target's. With `dashedNames`, a name that begins with "-"
    /// refers to a target resource, and the result is false when there is none. `needed` holds ids; null for all.
    bool AddResources(CQuestionnaire& target, const CQuestionnaire& source, const CString& duplicateNames,
                      ResourceMap& resources, const IdMap& versions, bool dashedNames, const IdSet* needed);
    /// Both give a QuotaMergeResult. A question that `mapping` lacks is found by shortcut, a response by entry code.
    int AppendQuota(CQuestionnaire& target, const CQuestionnaire& source, const QuestionMapping& mapping);
    int UpdateQuota(CQuestionnaire& target, const CQuestionnaire& source, const QuestionMapping& mapping);
    void UpdateWebParameters(CQuestionnaire& target, const CQuestionnaire& source,
                             const CMergeQuestionnaire_WebParametersUpdate& selection, const CString& moduleName,
                             const ResourceMap& resources);

    // ---- Texts ----

    /// Makes every caption plain text: scripts become "___", except the references to enclosing loops.
    void CleanSurveyCaptions(CQuestionnaire& questionnaire, bool convertHtml, bool removeScripts);
    /// Gives each missing translation of a caption or routing message the text of the default language.
    static void PrefillEmptyResponses(CQuestionnaire& questionnaire);
    /// Splits a pattern at its tokens, "%[parameter.]body[#comment]%", and appends to the four lists: one part more
    /// than tokens. A code is a response number, or -1 to -6 for the bodies s, c, l, n, z and y.
    static void FindsTokensForMerge(const CString& text, CStringArray& parts, CStringArray& tokens,
                                    std::vector<int>& parameterIndexes, std::vector<int>& codes, const CString& prefix);
    /// Reads UTF-16 with a byte-order mark, or UTF-8.
    static bool ReadTextFile(const CString& path, CString& text, CString& error);

protected:
    // ---- Hooks ----

    virtual void HandleMergeScreens(CQuestionnaire& target, const CQuestionnaire& source, QuestionMapping& mapping,
                                    const ResourceMap& resources, bool screens);
    virtual bool HandleQuestionNotFoundInSource(const CString& shortcut);
    virtual void HandleQuestionNotFoundInTarget(const CString& shortcut);
    virtual void HandleQuestionIncompatibleType(const CString& shortcut);
    virtual bool HandleQuestionAlreadyDefined(const CQuestion& question);
    /// `previous` holds the changed objects as they were, and `indexes` where they stood; an object marked deleted
    /// stands for one that was added. A host that offers undo moves them out; the defaults destroy them.
    virtual void HandleQuestionsActionDone(CObArray& actions, Owned<CQuestion>& previous, CDWordArray& indexes);
    virtual void HandleRoutingsActionDone(CObArray& actions, Owned<CFiltre>& previous, CDWordArray& indexes);
    virtual void HandleScreensActionDone(CObArray& actions, Owned<CEcran>& previous, CDWordArray& indexes);
    virtual void HandleDOMScreensActionDone(const CQuestionnaire& questionnaire, CObArray& actions,
                                            Owned<CDOMElement>& previous, CDWordArray& indexes);
    /// False cancels an import. What is deleted has ids of `before`, what is added ids of `source`.
    virtual bool HandleImportValidation(const CQuestionnaire& before, IdList& deletedQuestions,
                                        IdList& deletedResponses, IdList& questionsOfDeletedResponses,
                                        const CQuestionnaire& source, IdList& addedQuestions, IdList& addedResponses,
                                        IdList& questionsOfAddedResponses, CWnd* parent);
    virtual void HandleAddLanguage(const CLanguage& language);
    virtual void HandleAddVersion(const CVersion& version);
    virtual void HandleAddTag(const CSurveyTag& tag);
    virtual void HandleAddRouting(const CFiltre& routing, const CQuestionnaire& target);
    virtual void HandleAddResource(const CMediaResource& resource);
    virtual void HandleUpdateResource(const CMediaResource& resource);
    /// These three get routings as exchange XML.
    virtual void HandleRoutingUpdated(const CString& oldText, const CString& newText);
    virtual void HandleRoutingAdded(const CString& text);
    virtual void HandleRoutingDeleted(const CString& text);
    virtual void HandleUpdateMessage(const CLanguage& language, int number, const CString& text);
    virtual void HandleQuestionDeleted(const CString& shortcut);

    // ---- Languages, versions and tags ----

    void MergeLanguages(CQuestionnaire& target, const CQuestionnaire& source);
    void MergeVersions(CQuestionnaire& target, const CQuestionnaire& source, IdMap& versions);
    void MergeTags(CQuestionnaire& target, const CQuestionnaire& source, IdMap& tags);
    /// Drops the ids that the map lacks.
    static void TranslateTagsOrVersions(IdList& ids, const IdMap& map);
    /// TranslateTagsOrVersions for the version lists of questions, responses, routings and resources.
    static CDWordArray TranslateVersionList(const CDWordArray& versions, const IdMap& map);
    static IdSet GetQuestionnaireLanguages(const CQuestionnaire& questionnaire);
    /// The ids of the tags of `questionnaire` whose names `other` does not have.
    static IdSet GetUnspecifiedTags(const CQuestionnaire& questionnaire, const CQuestionnaire& other);

    // ---- Questions and responses ----

    void AddQuestions(CQuestionnaire& target, const CQuestionnaire& source, const IdMap& tags, const IdMap& versions,
                      const ResourceMap& resources, int position);
    void InsertQuestions(CQuestionnaire& target, const CQuestionnaire& source, int position, int16_t level,
                         IdMap& questionIds, const ResourceMap& resources, const IdMap& tags, const IdMap& versions,
                         bool mergeLanguages);
    /// Whether the shortcut is that of a reference; only then is `existing` written.
    static bool IsShortcutForExistingQuestion(const CString& shortcut, CString& existing);
    /// Fits the captions of a copy to the target's languages: where the default languages differ, an empty caption in
    /// the target's takes the one in the source's; then, unless `mergeLanguages`, the captions in the languages that
    /// `languages` lacks are emptied.
    static void AdaptCaptionLanguages(CQuestion& copy, const IdSet& languages, bool mergeLanguages,
                                      int32_t targetLanguage, int32_t sourceLanguage);
    static void AdaptCaptionLanguages(CModalite& copy, const IdSet& languages, bool mergeLanguages,
                                      int32_t targetLanguage, int32_t sourceLanguage);
    /// Both pair the own responses of `question` with those of `existing`, by index, and flag the latter in `used`.
    /// Only by code can two responses get the same partner. Always true.
    static bool MatchResponsesByCode(CQuestion* question, const CQuestion& existing, std::map<int, int>& matches,
                                     std::vector<bool>& used);
    static bool MatchResponsesByCaption(CQuestion* question, const CQuestion& existing, std::map<int, int>& matches,
                                        std::vector<bool>& used);
    /// Removes the responses whose caption in one of the languages contains its text, less the first character.
    static void RemoveModalities(CQuestion* question, const IdList& languages, const CStringArray& texts);
    static bool IsAnyEntryCodeDefined(const CQuestion& question);
    int DoImportChanges(const CQuestionnaire& base, CQuestionnaire* target, bool treeMode, int chapter,
                        const CQuestionnaire& module, const CString& moduleName, CDWordArray& treeIndexes,
                        CDWordArray& treeLevels, Owned<CTreePosition>& treePositions, CObArray& actions,
                        bool keepMissing, bool underParent, bool mergeLanguages, QuestionMapping& mapping,
                        ResourceMap& resources);

    // ---- Patterns and captions ----

    /// Refills `languages` and `texts` with the expansions of a pattern, the default language first. `chosen` holds the
    /// response that each parameter's "n" token stands for, and may be null.
    static void MergeCaptions(const CString& pattern, const std::map<int, int>& parameters, IdList& languages,
                              CStringArray& texts, const CQuestionnaire& questionnaire,
                              const std::vector<const CModalite*>* chosen);
    void MergeQuestionStructure(CQuestionnaire& target, const CQuestionnaire& pattern, std::map<int, int>& parameters,
                                std::map<int, int>& existing, QuestionMapping& mapping);
    /// True when the caption changed.
    static bool CleanCaption(CString& caption, bool convertHtml, bool removeScripts,
                             const std::set<CString>& keptNames);

    // ---- Routings ----

    /// A routing is added even when its scripts keep a reference that cannot be translated.
    void AddRoutings(CQuestionnaire& target, const CQuestionnaire& source, const QuestionMapping& mapping,
                     const IdMap& versions);
    /// The number of routings that start there.
    static int FindRoutingOrder(int32_t startQuestionId, const CQuestionnaire& questionnaire);
    /// Translate response ids joined by ";", by position or through a map, and drop those without a counterpart.
    static CString TransformFilterCodeItems(const CString& ids, const CQuestion& source, const CQuestion& target);
    static CString TransformFilterCodeItems(const CString& ids, const IdMap& responses);
    /// A reference to a question that maps to -1 stays, and sets `missing`.
    static CString TranslateFilterCondition(const CString& script, const CQuestionnaire& target,
                                            const CQuestionnaire& source, const QuestionMapping& mapping,
                                            bool& missing);
    /// These two are false when a reference cannot be translated.
    static bool TranslateFilterCondition(CConditionVirtual* condition, const CQuestionnaire& target,
                                         const CQuestionnaire& source, const QuestionMapping& mapping);
    static bool UpdateAllScripts(CFiltre* routing, const CQuestionnaire& target, const CQuestionnaire& source,
                                 const QuestionMapping& mapping, const IdMap& versions);
    /// The script of the first script leaf.
    static bool GetScriptInCondition(const CConditionVirtual* condition, CString& script);
    /// The indexes of the routings, in list order, that start at, lead to or test a question from `first` to `last`, or
    /// name one in a script: those that have to go with these questions.
    static std::vector<int> FindRoutingsNamingQuestions(const CQuestionnaire& questionnaire, int first, int last);
    /// Reads "/****Module name text*/" from the description. The text tells a module's routings apart.
    static bool ParseRoutingDescription(const CFiltre& routing, CString& moduleName, CString& routingText);
    /// `snapshot` is the base before the import, against which the old routings are described.
    void UpdateSubSurveyRoutings(const CQuestionnaire& base, CQuestionnaire* target, const CQuestionnaire& module,
                                 const CString& moduleName, int chapter, int descendants, int moduleRoot,
                                 int moduleDescendants, bool keepMissing, const QuestionMapping& mapping,
                                 const IdMap& responses, const IdMap& versions, const CQuestionnaire& snapshot,
                                 CObArray& actions);

    // ---- Screens and pages. Those that show a question of `skipped` (source ids) are not copied. ----

    void AddScreens(CQuestionnaire& target, const CQuestionnaire& source, const QuestionMapping& mapping,
                    const ResourceMap& resources, const IdSet& skipped, bool createGroups);
    /// True when at least one screen was copied.
    static bool CopyWholeScreenGroup(CQuestionnaire& target, CScreenGroup* targetGroup, const CQuestionnaire& source,
                                     const CScreenGroup& sourceGroup, int targetGroupIndex,
                                     const QuestionMapping& mapping, const ResourceMap& resources,
                                     const IdSet& skipped);
    static void ResetIDs(CEcran* screen);
    static void UpdateScreenResource(CEcran* screen, const CQuestionnaire& target, const CQuestionnaire& source,
                                     const QuestionMapping& mapping, const ResourceMap& resources);
    /// True when a property was rewritten.
    static bool UpdateQMXQuestionAndFileProperties(const CQmxObject* package, PropertyMap& properties,
                                                   const CQuestionnaire& target, const CQuestionnaire& source,
                                                   const QuestionMapping& mapping, const ResourceMap& resources);
    static void AddDOMScreens(CQuestionnaire& target, const CQuestionnaire& source, const QuestionMapping& mapping,
                              const ResourceMap& resources, const IdSet& skipped);
    /// Appends a copy of the element and its descendants to the target, which owns the result.
    static CDOMElement* ImportDOMScreen(const CDOMElement& element, CQuestionnaire& target,
                                        const CQuestionnaire& source, const QuestionMapping& mapping,
                                        const ResourceMap& resources, const IdSet& skipped);
    void UpdateScreensV5(const CQuestionnaire& base, CQuestionnaire* target, const CQuestionnaire& module, int chapter,
                         int descendants, const IdSet& skipped, int moduleRoot, int moduleDescendants,
                         const IdMap& responses, const ResourceMap& resources, CObArray& actions);
    void UpdateScreensV6(const CQuestionnaire& base, CQuestionnaire* target, const CQuestionnaire& module, int chapter,
                         int descendants, const QuestionMapping& mapping, const IdSet& skipped,
                         const ResourceMap& resources, CObArray& actions);
    static bool IsDOMPagesEqual(const CDOMElement& sourcePage, const CDOMElement& targetPage,
                                const ResourceMap& resources, const CQuestionnaire& source,
                                const CQuestionnaire& target);
    static bool CompareResources(int sourceIndex, int targetIndex, const ResourceMap& resources);
    /// Marks an element and its descendants deleted, and records each as it was.
    static void DeleteDOMELements(int index, Owned<CDOMElement>& previous, CDWordArray& indexes,
                                  CQuestionnaire* target);
    /// Destroys an element and its descendants.
    static void DeleteDOMElement(CQuestionnaire& questionnaire, int index);

    // ---- Resources. The Identify operations add resource ids to `needed`. ----

    static int32_t FindUniqueResourceCode(const CQuestionnaire& questionnaire);
    static CString GetFileDirectory(const CString& path);
    static CString GetFileTitle(const CString& path);
    static void IdentifyNecessaryResources(const CQuestionnaire& module, int first, int last, const CString& moduleName,
                                           const IdSet& skipped, IdSet& needed);
    static void IdentifyNecessaryScriptExtensions(const CQuestionnaire& module, int first, int last,
                                                  const CString& moduleName, const IdSet& skipped, IdSet& needed);
    static void IdentifyNecessaryQMX(const CQuestionnaire& module, int first, int last, const CString& moduleName,
                                     const IdSet& skipped, IdSet& needed);
    static void IdentifyNecessaryQMX(const CQuestionnaire& module, const CDOMElement* element, IdSet& needed);
    static void IdentifyModulesInRouting(const CQuestionnaire& module, const CFiltre& routing, IdSet& needed);
    static void IdentifyModulesInScript(const CString& script, CMasqueLanguage& dialect, IdSet& needed);
    static void IdentifyModulesInModule(const CPrecompiledModule& scriptModule, const CQuestionnaire& questionnaire,
                                        IdSet& needed);

    // ---- Quotas ----

    /// Completes `mapping` by shortcut for the questions of the source's quota tree. Gives a QuotaMergeResult.
    static int FindUnmatchedQuotaQuestions(const CQuestionnaire& target, const CQuestionnaire& source,
                                           QuestionMapping& mapping);
    static bool MergeSubQuota(CQuotaQuestionSet* questions, const CQuestionnaire& target, const CQuestionnaire& source,
                              const QuestionMapping& mapping);

    // ---- Web settings ----

    static void UpdateListfOfFields(const CString& fields, OperationType operation, CQuestionnaire& target,
                                    const CQuestionnaire& source, const CString& moduleName);
    static CString DoMergeOperation(OperationType operation, const CString& targetText, const CString& sourceText,
                                    const CString& moduleName, bool htmlMarkers);
    /// Swaps the module's block of the target text for that of the source text; appends when the target has none.
    static CString ReplaceWithinModuleMarkers(const CString& targetText, const CString& sourceText,
                                              const CString& moduleName, bool htmlMarkers);
    void CopyErrorMessages(CQuestionnaire& target, const CQuestionnaire& source);

private:
    /// Tag and version translation of a copied question or response; defined where the questions are copied.
    template <class Object>
    static void TranslateTagsAndVersions(Object& copy, const IdMap& tags, const IdMap& versions);
    /// Adds to `question` the responses that one template response expands into.
    static void ExpandResponse(CQuestionnaire& target, CQuestion& question, const CModalite& model,
                               const std::map<int, int>& parameters, int32_t patternLanguage);
    /// The source's quota tree, translated into `copy` for the target's questions; gives a QuotaMergeResult, and no
    /// copy unless it is Done.
    static int TranslatedQuota(const CQuestionnaire& target, const CQuestionnaire& source,
                               const QuestionMapping& mapping, std::unique_ptr<CQuota>& copy);

    // The long procedures that report to the hooks, each defined in the source file that runs it.
    class ModuleImport;
    class ModuleRoutingUpdate;
    /// Translates the references in the scripts and conditions of one source's routings into one target.
    class ReferenceTranslator;
};

}  // namespace velto
