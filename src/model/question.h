#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <unordered_map>
#include <vector>

#include "model/modalite.h"
#include "model/semi_open.h"

namespace velto {

/// A chapter, question or loop. A questionnaire keeps them in one list in document order, nested by their indents.
/// A question owns its responses ("modalites") and its semi-open answers. Any number of threads may read it at once; a
/// change needs it for itself. An index out of range throws the invalid-argument exception. A question starts a cache
/// line, so that what a page of an interview reads of it takes few lines (see the members).
class alignas(64) CQuestion : public CObjet, public CAuditStamps<SYSTEMTIME> {
public:
    static const CRuntimeClass kRuntimeClass;
    const CRuntimeClass* GetRuntimeClass() const override { return &kRuntimeClass; }

    CQuestion() = default;
    /// A deep copy without questionnaire, resolved link source, linked visibilities, categories and stamps.
    CQuestion(const CQuestion& other);
    /// Takes the stamps too. Keeps the own questionnaire, linked visibilities and categories.
    CQuestion& operator=(const CQuestion& other);

    /// As assignment, but the responses and semi-open answers stay.
    void CopyPropertiesNotModalities(const CQuestion& other);
    /// Takes over the design settings and responses of another copy of this question.
    void UpdateQuestion(const CQuestion& source, CQuestionnaire* questionnaire);

    // Identity and place

    /// The question's id, unique in the questionnaire.
    int32_t GetCodeQuestion() const { return m_core.codeQuestion; }
    void SetCodeQuestion(int32_t value);
    /// The name that scripts use.
    const CString& GetShortcut() const { return m_settings.shortcut; }
    void SetShortcut(const CString& value);
    /// The nesting level, 1 at the top. A change marks the question as moving.
    int16_t GetIndent() const { return m_core.indent; }
    void SetIndent(int16_t value);
    /// A change marks the question as moved.
    bool IsDeleted() const { return m_core.deleted; }
    void SetDeleted(bool value);
    const CQuestionnaire* GetQuestionnaire() const { return m_questionnaire; }
    void SetQuestionnaire(const CQuestionnaire* questionnaire) { m_questionnaire = questionnaire; }
    /// Tells the questionnaire's indexes of a change of the id, shortcut, indent, kind or deleted flag, and of the
    /// values that its item summaries copy.
    CListLink& GetListLink() const { return m_listLink; }

    // Kind and type

    ElementKind GetTypeElement() const { return m_core.typeElement; }
    void SetTypeElement(ElementKind value);
    /// One stored number serves questions and loops, and neither getter looks at the kind; the Is tests do.
    QuestionType GetTypeQuestion() const { return m_core.typeQuestion; }
    LoopType GetLoopType() const { return static_cast<LoopType>(m_core.typeQuestion); }
    void SetTypeQuestion(QuestionType value)
    {
        m_core.typeQuestion = value;
        m_listLink.ValueChanged();
    }
    void SetTypeQuestion(LoopType value) { SetTypeQuestion(static_cast<QuestionType>(value)); }
    BundleType GetBundleType() const { return m_settings.bundleType; }
    void SetBundleType(BundleType value) { m_settings.bundleType = value; }

    bool IsChapter() const { return GetTypeElement() == ElementKind::Chapter; }
    bool IsQuestion() const { return GetTypeElement() == ElementKind::Question; }
    bool IsLoop() const { return GetTypeElement() == ElementKind::Loop; }
    bool Is(QuestionType type) const { return IsQuestion() && GetTypeQuestion() == type; }
    bool Is(LoopType type) const { return IsLoop() && GetLoopType() == type; }
    /// Has a response list: a closed question of any type, or a loop other than a counter loop.
    bool EstAModalite() const;
    /// Is answered with several responses.
    bool EstCommeUneMultiple() const { return (IsQuestion() && EstMultiple()) || Is(LoopType::Preliminary); }
    bool EstDate() const { return Is(QuestionType::Date); }
    /// Is an open question.
    bool EstOuverte() const { return Is(QuestionType::Open); }
    /// Has a numeric value, whether typed or carried by its responses.
    bool EstNumerique() const;
    /// Is answered with a typed number.
    bool EstNumeriqueLibre() const { return Is(QuestionType::Numeric) || Is(LoopType::Counter); }
    bool IsLikeOrdered() const { return (IsQuestion() && EstMultiple() && EstClasse()) || Is(LoopType::Preliminary); }
    bool IsBundleContainer() const { return IsChapter() && GetBundleType() != BundleType::None; }

    // What an answer may be

    /// "Don't know" is allowed.
    bool EstNonReponse() const { return m_core.nonReponse; }
    void SetNonReponse(bool value) { m_core.nonReponse = value; }
    /// A scale: the responses carry numeric values.
    bool EstEchelle() const { return m_core.echelle; }
    void SetEchelle(bool value)
    {
        m_core.echelle = value;
        m_listLink.ValueChanged();
    }
    /// Has a semi-open part.
    bool EstSemiOuverte() const { return m_core.semiOuverte; }
    void SetSemiOuverte(bool value) { m_core.semiOuverte = value; }
    bool IsSemiOpenMandatory() const { return m_core.semiOpenMandatory; }
    void SetSemiOpenMandatory(bool value) { m_core.semiOpenMandatory = value; }
    /// For a question that receives a response's semi-open text, that response's id; otherwise -1.
    int32_t GetSemiOpenResponseId() const { return m_settings.semiOpenResponseId; }
    void SetSemiOpenResponseId(int32_t value) { m_settings.semiOpenResponseId = value; }
    bool EstMultiple() const { return m_core.multiple; }
    /// Told to the list, as SetTableau and SetEchelle are: a script compiled for the questionnaire takes the shape of
    /// an answer, or what it may name, from them.
    void SetMultiple(bool value)
    {
        m_core.multiple = value;
        m_listLink.ValueChanged();
    }
    /// The chosen responses are ranked.
    bool EstClasse() const { return m_core.classe; }
    void SetClasse(bool value) { m_core.classe = value; }
    /// The most and the fewest responses; for a loop, iterations.
    int16_t GetNbMaxReponse() const { return m_core.nbMaxReponse; }
    void SetNbMaxReponse(int16_t value)
    {
        m_core.nbMaxReponse = value;
        m_listLink.ValueChanged();
    }
    int16_t GetNbMinReponse() const { return m_core.nbMinReponse; }
    void SetNbMinReponse(int16_t value) { m_core.nbMinReponse = value; }
    /// The limit was set explicitly.
    bool IsNbMinResponseFixed() const { return m_settings.nbMinResponseFixed; }
    void SetNbMinResponseFixed(bool value) { m_settings.nbMinResponseFixed = value; }
    bool IsNbMaxResponseFixed() const { return m_settings.nbMaxResponseFixed; }
    void SetNbMaxResponseFixed(bool value) { m_settings.nbMaxResponseFixed = value; }
    /// The decimals of a numeric question; the most characters of an open one.
    int16_t GetNbreDecimal() const { return m_core.nbreDecimal; }
    void SetNbreDecimal(int16_t value) { m_core.nbreDecimal = value; }
    /// The bounds of a number or date; the empty number when unset.
    double GetBorneMin() const { return m_settings.borneMin; }
    void SetBorneMin(double value) { m_settings.borneMin = value; }
    double GetBorneMax() const { return m_settings.borneMax; }
    void SetBorneMax(double value) { m_settings.borneMax = value; }
    /// Stored formats keep the fewest responses in the place of the lower bound. These two convert.
    double GetBorneMinForSave() const;
    void SetMinResponseFromBorneMin();
    /// The text that stands for no answer to a numeric question.
    const CString& GetNREntry() const { return m_settings.nrEntry; }
    void SetNREntry(const CString& value) { m_settings.nrEntry = value; }
    const CString& GetPattern() const { return m_settings.pattern; }
    void SetPattern(const CString& value) { m_settings.pattern = value; }
    /// An open question that holds an array of texts.
    bool IsTableau() const { return m_core.tableau; }
    void SetTableau(bool value)
    {
        m_core.tableau = value;
        m_listLink.ValueChanged();
    }
    bool IsUppercase() const { return m_core.uppercase; }
    void SetUppercase(bool value) { m_core.uppercase = value; }
    /// The search list of an open answer.
    const CString& GetFastFinderBase() const { return m_settings.fastFinderBase; }
    void SetFastFinderBase(const CString& value) { m_settings.fastFinderBase = value; }
    const CString& GetFastFinderQuery() const { return m_settings.fastFinderQuery; }
    void SetFastFinderQuery(const CString& value) { m_settings.fastFinderQuery = value; }
    bool IsFastFinderMustMatch() const { return m_settings.fastFinderMustMatch; }
    void SetFastFinderMustMatch(bool value) { m_settings.fastFinderMustMatch = value; }
    DateType GetDateType() const { return m_settings.dateType; }
    void SetDateType(DateType value) { m_settings.dateType = value; }
    /// The parts of `date` and `time` that the date type keeps; null when a part that it needs is null.
    static COleDateTime CombineDateTime(DateType dateType, const COleDateTime& date, const COleDateTime& time);
    CString FormatDateTime(const COleDateTime& value, int32_t languageId) const;

    // Presentation

    bool EstVisible() const { return m_core.visible; }
    void SetVisible(bool value)
    {
        m_core.visible = value;
        m_listLink.ValueChanged();
    }
    /// The interview pauses on this chapter or loop.
    bool EstArret() const { return m_core.arret; }
    void SetArret(bool value)
    {
        m_core.arret = value;
        m_listLink.ValueChanged();
    }
    /// The order of the responses, or of a chapter's children.
    RotationType GetOrdreReponse() const { return m_settings.ordreReponse; }
    void SetOrdreReponse(RotationType value)
    {
        m_settings.ordreReponse = value;
        m_listLink.ValueChanged();
    }
    int GetRotationSeed() const { return m_settings.rotationSeed; }
    void SetRotationSeed(int value)
    {
        m_settings.rotationSeed = value;
        m_listLink.ValueChanged();
    }
    /// A text, since it may hold placeholders.
    const CString& GetMaxVisibleResponses() const { return m_settings.maxVisibleResponses; }
    void SetMaxVisibleResponses(const CString& value) { m_settings.maxVisibleResponses = value; }
    HierarchicalType GetHierarchicalType() const { return m_settings.hierarchicalType; }
    void SetHierarchicalType(HierarchicalType value) { m_settings.hierarchicalType = value; }
    char16_t GetHierarchicalSeparator() const { return m_settings.hierarchicalSeparator; }
    void SetHierarchicalSeparator(char16_t value) { m_settings.hierarchicalSeparator = value; }
    HierarchicalDisplay GetHierarchicalDefaultDisplay() const { return m_settings.hierarchicalDefaultDisplay; }
    void SetHierarchicalDefaultDisplay(HierarchicalDisplay value) { m_settings.hierarchicalDefaultDisplay = value; }
    bool IsRecording() const { return m_core.recording; }
    void SetRecording(bool value) { m_core.recording = value; }
    const CString& GetIVRNumber() const { return m_settings.ivrNumber; }
    void SetIVRNumber(const CString& value) { m_settings.ivrNumber = value; }
    /// The DOM page element that shows the question; -1 for none. A change sets the merge-changed mark.
    int32_t GetMergingPageElementId() const { return m_settings.mergingPageElementId; }
    void SetMergingPageElementId(int32_t value);

    // Links ("liaisons") to the responses of another question

    LinkType GetTypeLiaison() const { return m_core.typeLiaison; }
    /// Const, like SetQuestionSource, because the questionnaire resolves its links through const questions.
    void SetTypeLiaison(LinkType value) const
    {
        m_core.typeLiaison = value;
        m_listLink.ValueChanged();
    }
    bool IsLinkTopLevel() const;
    int32_t GetCodeQuestionSource() const { return m_settings.codeQuestionSource; }
    void SetCodeQuestionSource(int32_t value)
    {
        m_settings.codeQuestionSource = value;
        m_listLink.ValueChanged();
    }
    const CQuestion* GetQuestionSource() const { return m_questionSource; }
    void SetQuestionSource(const CQuestion* source) const { m_questionSource = source; }
    /// The id of a source loop.
    int32_t GetCodeBoucleSource() const { return m_settings.codeBoucleSource; }
    void SetCodeBoucleSource(int32_t value) { m_settings.codeBoucleSource = value; }
    /// A loop that shares the level of its link source.
    bool IsLevelLink() const { return m_settings.levelLink; }
    void SetLevelLink(bool value) { m_settings.levelLink = value; }
    /// Response ids joined by ";".
    const CString& GetLinkedModalities() const { return m_settings.linkedModalities; }
    void SetLinkedModalities(const CString& value) { m_settings.linkedModalities = value; }
    std::map<int32_t, LinkedVisibility>& AccessLinkedModalitiesVisibility() { return m_linkedVisibility; }
    const std::map<int32_t, LinkedVisibility>& AccessLinkedModalitiesVisibility() const { return m_linkedVisibility; }
    void AddLinkedModalite(int32_t id, LinkedVisibility visibility);
    /// True when the id had a visibility.
    bool RemoveLinkedModalite(int32_t id);

    // Imported answers

    ImportType GetTypeImportation() const { return m_core.typeImportation; }
    void SetTypeImportation(ImportType value) { m_core.typeImportation = value; }
    /// The key or query of the import.
    const CString& GetChaineImportation() const { return m_settings.chaineImportation; }
    void SetChaineImportation(const CString& value) { m_settings.chaineImportation = value; }
    /// The connection text of a database import.
    const CString& GetBaseImportation() const { return m_settings.baseImportation; }
    void SetBaseImportation(const CString& value) { m_settings.baseImportation = value; }
    ClosedImportType GetClosedImportationType() const { return m_settings.closedImportationType; }
    void SetClosedImportationType(ClosedImportType value) { m_settings.closedImportationType = value; }
    bool IsInvisibleWhenImported() const { return m_settings.invisibleWhenImported; }
    void SetInvisibleWhenImported(bool value) { m_settings.invisibleWhenImported = value; }

    // Storage and analysis

    bool IsSaved() const { return m_settings.saved; }
    void SetSaved(bool value) { m_settings.saved = value; }
    AnonymityType GetAnonymity() const { return m_settings.anonymity; }
    void SetAnonymity(AnonymityType value) { m_settings.anonymity = value; }
    bool EstQuota() const { return m_settings.quota; }
    void SetQuota(bool value) { m_settings.quota = value; }
    bool IsInAnalyse() const { return m_settings.inAnalyse; }
    void SetInAnalyse(bool value) { m_settings.inAnalyse = value; }
    /// The loop's levels are developed in analysis.
    bool IsDevelopperNiveau() const { return m_settings.developperNiveau; }
    void SetDevelopperNiveau(bool value) { m_settings.developperNiveau = value; }
    bool IsProbabilityQuestion() const { return m_settings.probabilityQuestion; }
    void SetProbabilityQuestion(bool value) { m_settings.probabilityQuestion = value; }
    StraightliningType GetStraightliningType() const { return m_settings.straightliningType; }
    void SetStraightliningType(StraightliningType value) { m_settings.straightliningType = value; }
    /// Where the answers lie in the classic response tables.
    struct Placement {
        int16_t table = 0;           ///< The table that holds the answer.
        int16_t loopTable = 0;       ///< For a loop, the table in use at the end of its body.
        int16_t referenceTable = 0;  ///< For a loop, the first table of its body.
        CString additionalTables;    ///< Runs of "table:first slot,last slot" joined by ";".
    };
    const Placement& GetPlacement() const { return m_settings.placement.Get(); }
    /// A placement that a store gave in the work that `work` marks, which a rollback of that work takes back.
    void SetPlacement(Placement placement, CWorkMark work)
    {
        m_settings.placement.Set(std::move(placement), std::move(work));
    }
    int16_t GetNroTableReponse() const { return GetPlacement().table; }
    void SetNroTableReponse(int16_t value) { m_settings.placement.Edit().table = value; }
    int16_t GetNroTableReponseBoucle() const { return GetPlacement().loopTable; }
    void SetNroTableReponseBoucle(int16_t value) { m_settings.placement.Edit().loopTable = value; }
    int16_t GetNroTableReponseReference() const { return GetPlacement().referenceTable; }
    void SetNroTableReponseReference(int16_t value) { m_settings.placement.Edit().referenceTable = value; }
    const CString& GetAdditionalTables() const { return GetPlacement().additionalTables; }
    void SetAdditionalTables(const CString& value) { m_settings.placement.Edit().additionalTables = value; }
    /// Answer slot s, counted from 1, lies in table `tables[slots[s]]`; `tables[0]` is the main table. The getter
    /// appends.
    void GetTablePerResponse(std::vector<int>& tables, std::vector<int>& slots) const;
    void SetTablePerResponse(const std::vector<int>& tables, const std::vector<int>& slots);
    /// The additional tables of that placement of the slots.
    static CString AdditionalTablesOf(const std::vector<int>& tables, const std::vector<int>& slots);
    /// Forgets all response tables.
    void ResetZEVSettings();

    // The designer's own data

    const CDWordArray& GetVersions() const { return m_settings.versions; }
    void SetVersions(const CDWordArray& value) { m_settings.versions = value; }
    const std::vector<int32_t>& GetTags() const { return m_settings.tags; }
    void SetTags(const std::vector<int32_t>& value) { m_settings.tags = value; }
    std::vector<int32_t>& AccessCategoryIds() { return m_categoryIds; }
    const std::vector<int32_t>& AccessCategoryIds() const { return m_categoryIds; }
    /// -1 for none.
    int GetQuestionClass() const { return m_settings.questionClass; }
    void SetQuestionClass(int value) { m_settings.questionClass = value; }
    const CString& GetUserData() const { return m_settings.userData; }
    void SetUserData(const CString& value) { m_settings.userData = value; }
    bool IsTranslated() const { return m_settings.translated; }
    void SetTranslated(bool value) { m_settings.translated = value; }
    bool IsSystem() const { return m_settings.system; }
    void SetSystem(bool value) { m_settings.system = value; }
    int32_t GetIncrementQuestionID() const { return m_settings.incrementQuestionId; }
    void SetIncrementQuestionID(int32_t value) { m_settings.incrementQuestionId = value; }

    // Marks for hosts and stores; neither archived nor in XML

    int32_t GetInternalUserData() const { return m_settings.internalUserData; }
    void SetInternalUserData(int32_t value) { m_settings.internalUserData = value; }
    /// Is in the database.
    bool EstDansBase() const { return m_settings.dansBase; }
    void SetDansBase(bool value) { m_settings.dansBase = value; }
    bool HasMoved() const { return m_settings.moved.Get(); }
    void SetMoved(bool value) { m_settings.moved.Set(value); }
    /// Cleared by the store that saved the place, in the work that the rollback of that save takes back.
    void SetMoved(bool value, CWorkMark work) { m_settings.moved.Set(value, std::move(work)); }
    bool IsCurrentlyMoving() const { return m_settings.currentlyMoving; }
    void SetCurrentlyMoving(bool value) { m_settings.currentlyMoving = value; }
    bool HasMergeChanged() const { return m_settings.mergeChanged.Get(); }
    void SetMergeChanged(bool value) { m_settings.mergeChanged.Set(value); }
    /// Cleared by the store that saved the question, in the work that the rollback of that save takes back.
    void SetMergeChanged(bool value, CWorkMark work) { m_settings.mergeChanged.Set(value, std::move(work)); }

    // Captions. The references stay valid until the next change.

    static const CString& EmptyString();
    const CString& GetLocalisedLongCaption(int32_t languageId) const;
    const CString& GetLocalisedShortCaption(int32_t languageId) const;
    /// Fall back on the questionnaire's default language, or on kNoLanguage without a questionnaire.
    const CString& GetLongCaption(int32_t languageId) const;
    const CString& GetShortCaption(int32_t languageId) const;
    /// The short caption, or else the long one.
    const CString& GetRunTimeCaption(int32_t languageId) const;
    /// An empty text removes the language's caption.
    void SetLocalisedLongCaption(int32_t languageId, const CString& text);
    void SetLocalisedShortCaption(int32_t languageId, const CString& text);
    void SetLongCaption(int32_t languageId, const CString& text) { SetLocalisedLongCaption(languageId, text); }
    void SetShortCaption(int32_t languageId, const CString& text) { SetLocalisedShortCaption(languageId, text); }
    void DeleteAllCaptions() { m_captions = {}; }
    /// Refills parallel lists: the languages of the long captions, then those with only a short one.
    void GetAllLocalisedTexts(std::vector<int32_t>& languages, CStringArray& longTexts, CStringArray& shortTexts) const;

    // Fetching ahead: both ask the processor to start bringing memory into its cache, wait for none of it, and change
    // nothing.

    /// The whole of the question's own memory, over which the few lines that a page reads are spread. It reads nothing
    /// itself.
    void PrefetchForPage() const;
    /// The text of the long caption in that language, which lies outside the question. Finding it reads the captions,
    /// so it is best called a while after PrefetchForPage.
    void PrefetchCaptionForPage(int32_t languageId) const;

    // Own responses, in display order. Deleted ones stay in the list until the question is saved.

    int GetNbreModalite() const { return static_cast<int>(m_responses.size()); }
    const CModalite& GetModalite(int index) const { return *At(m_responses, index); }
    CModalite* GetAdrModalite(int index) { return At(m_responses, index).get(); }
    /// Returns the index of the new response.
    int AddModalite(std::unique_ptr<CModalite> response);
    /// Both mark the neighbours whose relations change as moving. Inserting returns the last index of the list.
    int InsertModalite(int position, std::unique_ptr<CModalite> response);
    std::unique_ptr<CModalite> RemoveModalite(int index);
    /// Destroys all responses.
    void DetruireModalites();
    /// The first own response with that id. Without one, `index` is the number of responses.
    bool FindModaliteById(int32_t id, int& index) const;
    /// Searches the link sources first.
    bool FindModaliteById(int32_t id, const CModalite*& found) const;
    bool FindAdrModaliteById(int32_t id, CModalite*& found);
    bool FindModaliteByAdr(const CModalite* response, int& index) const;
    /// The nearest earlier response one level up that is not deleted; -1 for none.
    int GetParentModalite(int index) const;
    bool IsModaliteAncestor(int index, int ancestor) const;
    /// Neither the response nor any of its ancestors is deleted.
    bool IsModaliteReachable(int index) const;

    // All responses: those of the link sources, deepest first, then the own ones. These append to their list.

    void GetAdrModalities(std::vector<const CModalite*>& responses, bool withDeleted) const;
    /// The summaries of the same responses as GetAdrModalities.
    void GetResponseSummaries(std::vector<ResponseSummary>& summaries, bool withDeleted) const;
    /// The summary of the response that FindModaliteById finds; null for none. Valid until the responses change.
    const ResponseSummary* FindResponseSummary(int32_t id) const;
    /// Copies that point at this question. A source's deleted responses are always included.
    void DonnerModalites(std::vector<std::unique_ptr<CModalite>>& copies, bool withDeleted) const;
    void GetAllModalityCodes(std::vector<int32_t>& ids, bool withDeleted) const;
    /// A source's deleted responses are always included.
    void DonnerCodeModalites(CDWordArray& ids, bool withDeleted) const;
    int GetNbreModaliteIncludingLinkedQuestions() const;
    /// Adds the ids of the questions that take the semi-open texts of the own responses.
    void GetSemiOpenQuestionIDs(std::set<int32_t>& ids) const;
    /// How many responses can be chosen together.
    int EvaluateMaxNumberOfResponses(bool countExclusive) const;
    /// Replaces ids by their positions from 1, the semi-open and don't-know codes coming last. Drops unknown ids.
    void TransformCodeIntoOrder(std::vector<int32_t>& codes) const;
    /// Refills `codes` with the ids at positions from 1. No answer gives kDontKnowCode, a bad position nothing.
    void TransformOrderIntoCode(const std::vector<double>& orders, std::vector<int32_t>& codes) const;

    // Editing the responses. A selection holds response ids.

    void MarkNextSiblingsResponsesAsMoved(int index);
    /// False, with nothing changed, when an id has no response.
    bool IndentResponses(const std::set<int>& ids);
    bool UnindentResponses(const std::set<int>& ids);
    /// Moves the responses and their descendants in front of position `target`, their tops at `level`.
    bool MoveResponses(const std::set<int>& ids, int target, int level);
    /// Updates, removes and adds responses by id. Added ones take new ids from the questionnaire.
    void UpdateModalities(const CQuestion& source, CQuestionnaire* questionnaire);
    /// By value for a scale, then by caption. Draws from the thread's random generator.
    void SortModalites(int32_t languageId);
    /// The entries of `parallel`, when there is one, follow their responses.
    void QuickSortModalites(int32_t languageId, std::vector<const CModalite*>& responses, CDWordArray* parallel) const;

    // Entry codes: one for each of all responses, then the semi-open and don't-know codes where the question has them.
    // The lists are left alone when the question has no response list. True means that every code is a number.

    bool GetStandardEntryCodes(CStringArray& codes, const CString& dontKnowCode, const CString& semiOpenCode,
                               bool withDeleted) const;
    /// Padded to `width`, which grows to fit the longest.
    bool GetExportEntryCodes(CStringArray& codes, int& width, const CString& dontKnowCode, const CString& semiOpenCode,
                             bool withDeleted) const;
    /// Every code is empty or a number without leading zeros.
    bool AreAllEntryCodesNumeric(const CString& dontKnowCode, const CString& semiOpenCode, bool withDeleted) const;
    /// Each call builds all codes: in a loop, take GetStandardEntryCodes and DonnerCodeModalites once instead.
    /// An unknown id gives an empty text, an unknown code -1.
    CString GetEntryCodeFromResponseID(int32_t id) const;
    int32_t GetResponseIDFromEntryCode(const CString& code) const;

    // Semi-open answers

    int GetSemiOpenCount() const { return static_cast<int>(m_semiOpens.Get().size()); }
    const CSemiOpen& GetSemiOpen(int index) const { return *At(m_semiOpens.Get(), index); }
    CSemiOpen* GetAdrSemiOpen(int index) const { return At(m_semiOpens.Get(), index).get(); }
    /// Returns the index of the new answer.
    int AddSemiOpen(std::unique_ptr<CSemiOpen> semiOpen);
    /// Replaces all of them by copies.
    void SetSemiOpens(const std::vector<std::unique_ptr<CSemiOpen>>& semiOpens);
    /// Overwrites the answer with the same id, or appends a copy, in the work of the store that wrote its row: a
    /// rollback of that work takes the change back with the row.
    void UpdateSemiOpen(const CSemiOpen& semiOpen, CWorkMark work);
    bool FindSemiOpenById(int32_t id, const CSemiOpen*& found) const;

    // External forms

    using CObjet::Serialize;
    void Serialize(CArchiveVersion& archive) override;
    static void SerializeMapLongString(CArchiveVersion& archive, CaptionMap& texts);
    static void SerializeMapLongString(CArchiveVersion& archive, CaptionTexts& texts);
    /// Fills the current "Question" element and stays inside it. `order` is the rank among the siblings, or -1.
    void ToXML(CMarkup& xml, int order) const;
    /// Reads the current "Question" element. `languageId` is the language of a caption element's own text.
    void FromXML(CMarkup& xml, int32_t languageId);

    uint32_t CalculateMemoryUsage(bool withoutSelf) const;

protected:
    void CopyProperties(const CQuestion& other);
    int CompareModalite(const CModalite* left, const CModalite* right, int32_t languageId) const;

private:
    // What the interview reads of a question on every page, and when it creates its entries.
    struct Core {
        int32_t codeQuestion = -1;
        ElementKind typeElement = ElementKind::Unset;
        QuestionType typeQuestion = QuestionType::Unset;
        int16_t indent = 1;
        bool deleted = false;
        bool visible = true;
        bool arret = true;
        bool multiple = false;
        bool classe = false;
        bool nonReponse = false;
        bool semiOuverte = false;
        bool semiOpenMandatory = false;
        mutable LinkType typeLiaison = LinkType::None;
        ImportType typeImportation = ImportType::None;
        int16_t nbMaxReponse = 1;
        int16_t nbMinReponse = 0;
        int16_t nbreDecimal = 0;
        bool echelle = false;
        bool tableau = false;
        bool uppercase = false;
        bool recording = false;
    };

    // The rest of the settings. The bounds and the no-answer entry, which a numeric page reads, come first; the
    // numbers and flags after them leave no gap.
    struct Settings {
        double borneMin = kEmptyNumber;
        double borneMax = kEmptyNumber;
        CString nrEntry;

        bool levelLink = false;
        bool nbMinResponseFixed = false;
        bool nbMaxResponseFixed = false;
        bool fastFinderMustMatch = false;
        int32_t semiOpenResponseId = -1;
        int32_t codeQuestionSource = -1;
        int32_t mergingPageElementId = -1;
        DateType dateType = DateType::DateAndTime;
        RotationType ordreReponse = RotationType::None;
        int rotationSeed = -1;
        AnonymityType anonymity = AnonymityType::None;
        bool quota = false;
        bool invisibleWhenImported = false;
        BundleType bundleType = BundleType::None;
        HierarchicalType hierarchicalType = HierarchicalType::None;
        HierarchicalDisplay hierarchicalDefaultDisplay = HierarchicalDisplay::Default;
        int32_t codeBoucleSource = -1;
        ClosedImportType closedImportationType = ClosedImportType::ByCaption;
        bool saved = true;
        bool inAnalyse = true;
        bool developperNiveau = true;
        bool probabilityQuestion = false;
        char16_t hierarchicalSeparator = u'\\';
        bool translated = false;
        bool system = false;
        StraightliningType straightliningType = StraightliningType::None;
        int questionClass = -1;
        int32_t incrementQuestionId = 0;
        bool dansBase = false;
        CUndoable<bool> moved = false;
        bool currentlyMoving = false;
        CUndoable<bool> mergeChanged = false;
        int32_t internalUserData = 0;

        CString shortcut;
        CString pattern;
        CString fastFinderBase;
        CString fastFinderQuery;
        CString maxVisibleResponses;
        CString ivrNumber;
        CString linkedModalities;
        CString chaineImportation;
        CString baseImportation;
        CUndoable<Placement> placement;
        CDWordArray versions;
        std::vector<int32_t> tags;
        CString userData;
    };

    void SerializeFirstFields(CArchiveVersion& archive);
    void SerializeLaterFields(CArchiveVersion& archive);
    int FindResponse(int32_t id) const;
    int FindIndexedResponse(int32_t id, int count) const;
    /// One summary for each own response, brought up to date by the first read after a change.
    const ResponseSummary* OwnSummaries() const;
    const ResponseSummary* UpdateSummaries() const;
    template <class Visit>
    void ForEachOwnSummary(bool withDeleted, Visit visit) const;

    // What a page of an interview reads of these takes one cache line for an open question and two for the others. The
    // block that a closed page reads (where the summaries are, the link source and the response list) fills the line
    // after the stamps; the core and the first language of the long caption, which every page reads, start the next
    // one; a numeric page also reads the start of the settings, which begin a line of their own. A closed page reads
    // the summaries of a short list from the end of the object as well. The questionnaire is read only for a caption
    // that is missing.
    //
    // As many summaries as there are responses whenever the list's summary mark says that they are up to date: in
    // m_fewSummaries for a short list, else in m_summaryBlock.
    mutable const ResponseSummary* m_summaries = nullptr;
    mutable const CQuestion* m_questionSource = nullptr;
    CIndexedList<CModalite> m_responses;
    alignas(64) Core m_core;
    Captions m_captions;
    const CQuestionnaire* m_questionnaire = nullptr;
    alignas(64) Settings m_settings;
    // The answers that another list still holds are not changed in place, since it may be the list that a rollback
    // gives back.
    CUndoable<std::vector<std::shared_ptr<CSemiOpen>>> m_semiOpens;
    std::map<int32_t, LinkedVisibility> m_linkedVisibility;
    std::vector<int32_t> m_categoryIds;
    mutable CListLink m_listLink;

    // The positions of the ids of a long response list, brought up to date by the first search after a change. A short
    // list is scanned, so most questions never make one.
    struct ResponseIndex {
        int indexed = 0;
        std::unordered_map<int32_t, int> positions;
    };
    // Also guards the summaries while they are brought up to date.
    mutable std::mutex m_responseIndexLock;
    mutable std::unique_ptr<ResponseIndex> m_responseIndex;
    struct SummaryBlockDelete {
        void operator()(ResponseSummary* summaries) const;
    };
    mutable std::unique_ptr<ResponseSummary[], SummaryBlockDelete> m_summaryBlock;
    // The summaries of a short list stay inside the question, so that a page reads them without touching memory of its
    // own. They start a cache line, so that four of them take one; so does the block of a longer list.
    alignas(64) mutable std::array<ResponseSummary, 8> m_fewSummaries;
};

}  // namespace velto
