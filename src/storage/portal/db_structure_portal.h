#pragma once

#include <functional>

#include "storage/db_structure_ado.h"
#include "storage/portal/question_columns.h"
#include "storage/portal/routing_columns.h"

namespace velto {

class CTblCaptionsPortal;
class CTblElementsPortal;
class CTblRevisionsPortal;
class CTblTagPortal;
class CTblTranslationsPortal;

/// The store over the portal database, whose tables hold the definitions of all surveys side by side, with the
/// libraries that they share. A questionnaire's id selects its survey; LirePropriete and SaveSurvey set it.
///
/// A database error gives false and a last error, which the questionnaire concerned gets too. Every save is all or
/// nothing, also one that saves many objects. A save leaves the rows of objects that the questionnaire no longer holds,
/// versions and revisions apart; hosts delete through the deleted flag.
class CDBStructurePortal : public CDBStructureAdo {
public:
    explicit CDBStructurePortal(const CString& connectionText) : CDBStructureAdo(connectionText) {}
    /// Shares an open connection.
    explicit CDBStructurePortal(ConnectionPtr connection) : CDBStructureAdo(std::move(connection), -1, false) {}

    /// The portal keeps the media files in its tables.
    bool KeepsMediaFilesBesideItsFile() const override { return false; }

    /// Empty for a shared connection.
    const CString& GetConnectString() const { return m_connectionString; }

    // ---- Finding surveys. A survey that is flagged deleted still exists. ----

    bool CheckSurveyExist(int32_t id, bool isPortalId) override;
    bool CheckSurveysExist(std::map<int32_t, bool>& exists, bool isPortalId) override;

    // The catalogue: questionnaires that hold only what their row says.
    bool ReadSurveysInformation(QuestionnairesById& surveys, bool byPortalId) override;
    bool ReadAllSurveysInformation(QuestionnairesById& surveys, bool byPortalId) override;
    bool ReadSurveyTemplatesInformation(QuestionnairesById& templates) override;
    bool ReadAllSurveyTemplatesInformation(QuestionnairesById& templates) override;
    bool ReadQuestionsTemplatesInformation(QuestionnairesById& templates) override;
    bool ReadAllQuestionsTemplatesInformation(QuestionnairesById& templates) override;
    bool ReadAllSurveyTemplates(std::vector<std::unique_ptr<CQuestionnaire>>& templates) override;
    bool ReadAllQuestionsTemplates(std::vector<std::unique_ptr<CQuestionnaire>>& templates) override;

    // ---- Reading a survey ----

    /// These two find the survey by its id, or else by its portal id. False, without a last error, when there is none.
    bool LirePropriete(CQuestionnaire& questionnaire) override;
    bool ReadSurvey(CQuestionnaire& questionnaire) override;
    bool ReadLanguages(CQuestionnaire& questionnaire) override;
    bool ReadVersions(CQuestionnaire& questionnaire) override;
    bool ReadTags(CQuestionnaire& questionnaire) override;
    bool ReadRevisions(CQuestionnaire& questionnaire) override;
    bool ReadQuestionClasses(CQuestionnaire& questionnaire) override;
    bool ReadInternetSettings(CQuestionnaire& questionnaire) override;
    /// A survey's own message hides the global one of that code in every language.
    bool ReadErrorMessages(CQuestionnaire& questionnaire) override;
    bool ReadResources(CQuestionnaire& questionnaire) override;
    /// False, without a last error, at a module that the library lacks.
    bool ReadRoutingModules(CQuestionnaire& questionnaire) override;
    bool LireQuestions(CQuestionnaire& questionnaire, bool allLanguages) override;
    bool LireModalites(CQuestionnaire& questionnaire, bool allLanguages) override;
    bool LireFiltres(CQuestionnaire& questionnaire) override;
    /// The DOM pages, with the controls and page templates that they use.
    bool LireEcrans(CQuestionnaire& questionnaire) override;
    /// The default controls.
    bool LireControles(CQuestionnaire& questionnaire) override;

    // ---- Saving a survey ----

    bool DoSaveQuestionnaire(CQuestionnaire* questionnaire) override;
    bool DoSaveFilters(CQuestionnaire* questionnaire) override;
    /// Removes the survey's content and leaves its row.
    bool HardDeleteSurvey(CQuestionnaire& questionnaire) override;

    /// False, without a last error, for a survey of the type Other.
    bool SaveSurvey(CQuestionnaire& questionnaire, int32_t userId) override;
    bool SaveInternetSettings(CQuestionnaire& questionnaire) override;
    bool SaveAdditionalOption(CQuestionnaire& questionnaire, AdditionalOptionTypes type, const CString& text) override;
    bool SaveErrorMessages(CQuestionnaire& questionnaire) override;
    bool SaveLanguages(CQuestionnaire& questionnaire) override;
    bool SaveVersions(CQuestionnaire& questionnaire) override;
    bool SaveVersion(CQuestionnaire& questionnaire, CVersion& version, int32_t userId) override;
    bool SaveAllRevisions(CQuestionnaire& questionnaire) override;
    bool SaveRevision(CQuestionnaire& questionnaire, CRevision& revision, int32_t userId) override;
    bool SaveTags(CQuestionnaire& questionnaire) override;
    bool SaveTags(CQuestionnaire& questionnaire, int32_t userId) override;
    bool SaveTags(CQuestionnaire& questionnaire, const std::vector<CSurveyTag*>& tags, int32_t userId) override;
    bool SaveTag(CQuestionnaire& questionnaire, CSurveyTag* tag, int32_t userId) override;
    virtual bool SaveQuestionClasses(CQuestionnaire& questionnaire);
    bool SaveQuestionClass(CQuestionnaire& questionnaire, CQuestionClass& questionClass, int32_t userId) override;
    virtual bool SaveAllResources(CQuestionnaire& questionnaire, int32_t userId);
    /// Passes over a library item. A resource of code 0 may be given a code of its own.
    bool SaveMediaResource(CQuestionnaire& questionnaire, CMediaResource& resource, int32_t userId) override;

    /// The objects of a list must all be in the questionnaire, or the question, of the first.
    bool SaveQuestions(const std::vector<CQuestion*>& questions, int32_t userId) override;
    bool SaveQuestion(CQuestion& question, int32_t userId) override;
    bool SaveModalities(const std::vector<CModalite*>& responses, int32_t userId) override;
    bool SaveModalite(CModalite& response, int32_t userId) override;
    /// Implicit routings are left out.
    bool SaveFiltres(const std::vector<CFiltre*>& routings, int32_t userId) override;
    bool SaveFiltre(CFiltre& routing, int32_t userId) override;
    virtual bool SaveAllDOMElements(CQuestionnaire& questionnaire, int32_t userId);
    bool SaveDOMElement(CQuestionnaire& questionnaire, CDOMElement& element, int32_t userId) override;
    /// Only the elements' own rows, without properties and captions.
    bool SaveDOMElements(CQuestionnaire& questionnaire, const std::vector<CDOMElement*>& elements,
                         int32_t userId) override;

    // Places only. The list forms write what is flagged as moved; the single forms need a stored row.
    bool SaveAllQuestionsLocation(CQuestionnaire& questionnaire, int32_t userId) override;
    bool SaveQuestionLocation(CQuestion& question, int32_t userId) override;
    bool SaveModaliteLocation(CModalite& response, int32_t userId) override;
    /// These two also flag the rows of objects that have gone as deleted.
    bool SaveAllModalityLocations(CQuestion& question, int32_t userId) override;
    bool SaveAllFiltresLocation(CQuestionnaire& questionnaire, int32_t userId) override;

    // ---- Libraries. A single read that finds nothing is false without a last error; a save sets the item's id. ----

    bool ReadAllLanguages(std::vector<std::unique_ptr<CLanguage>>& languages) override;
    /// By message code, then by language id.
    bool ReadAllGlobalErrorMessages(std::map<int32_t, std::map<int32_t, CString>>& messages) override;
    bool ReadAllRoutingModules(std::vector<std::shared_ptr<CMediaResource>>& modules) override;
    bool ReadAllControls(std::vector<std::shared_ptr<CMediaResource>>& controls) override;
    bool ReadAllPageTemplates(std::vector<std::shared_ptr<CMediaResource>>& templates) override;
    bool ReadAllThemes(std::vector<std::unique_ptr<CInternetTheme>>& themes) override;
    bool ReadRoutingModule(CMediaResource& module) override;
    /// These two look for the resource's portal id, else for its GUID, else for its name.
    bool ReadControl(CMediaResource& control) override;
    bool ReadPageTemplate(CMediaResource& pageTemplate) override;
    bool ReadTheme(CInternetTheme& theme) override;

    using CDBStructureAdo::SaveLanguage;
    virtual bool SaveLanguage(const CLanguage& language, int32_t userId);
    /// These three pass over a resource of another type.
    bool SaveRoutingModule(CMediaResource& module, int32_t userId) override;
    bool SaveControl(CMediaResource& control, int32_t userId) override;
    bool SavePageTemplate(CMediaResource& pageTemplate, int32_t userId) override;
    bool SaveTheme(CInternetTheme& theme, int32_t userId) override;

    // ---- What the portal does not keep, or never deletes ----

    bool LireModalitesSemiOuvertes(CQuestionnaire&) override { return true; }
    bool ReadGenerationSettings(CQuestionnaire&) override { return true; }
    bool WriteUpdateQuestionnaire() override { return true; }
    bool SauverEcrans(CQuestionnaire&) override { return true; }
    bool DeleteAllFiltersNotInThisQuestionnaire(CQuestionnaire&) override { return true; }
    bool DeleteAllScreensNotInThisQuestionnaire(CQuestionnaire&) override { return true; }

    // ---- The data columns of an object's row. The index and the flag change nothing. ----

    void SaveQuestionInTbl(const CQuestionnaire& questionnaire, int index, CQuestion& question,
                           CTblQuestionsPortal& row, bool isNew);
    void SaveModaliteInTbl(const CQuestionnaire& questionnaire, int index, CModalite& response,
                           CTblResponsesPortal& row, bool isNew);
    void SaveElementInTbl(const CQuestionnaire& questionnaire, int index, CDOMElement& element, CTblElementsPortal& row,
                          bool isNew);
    void SaveRevisionInTbl(const CQuestionnaire& questionnaire, const CRevision& revision, CTblRevisionsPortal& row,
                           bool isNew);
    void SaveTagInTbl(const CQuestionnaire& questionnaire, CSurveyTag& tag, CTblTagPortal& row);

protected:
    bool SaveSurveyIfNotInDB(CQuestionnaire& questionnaire);
    bool SaveQuestionClasses(const std::vector<CQuestionClass*>& classes, CQuestionnaire* questionnaire,
                             int32_t userId);

    // The update and deletion stamps of an object's row and, for a question or a response, its place in the tree.
    // The index is ignored: the object is found in its list. The list saves place all their rows in one pass.
    void SaveQuestionInTbl(const CQuestionnaire* questionnaire, CQuestion* question, int index,
                           CTblQuestionsPortal& row, int32_t userId, TIMESTAMP_STRUCT now);
    void SaveModaliteInTbl(const CQuestionnaire* questionnaire, const CQuestion* question, CModalite* response,
                           int index, CTblResponsesPortal& row, int32_t userId, TIMESTAMP_STRUCT now);
    void SaveElementInTbl(const CQuestionnaire* questionnaire, CDOMElement* element, CTblElementsPortal& row,
                          int32_t userId, COleDateTime now);
    void SaveRoutingInTbl(const CQuestionnaire* questionnaire, const CFiltre* routing, CTblRoutingsPortal& row,
                          int32_t userId, TIMESTAMP_STRUCT now);
    void SaveTagInTbl(const CQuestionnaire* questionnaire, CSurveyTag* tag, CTblTagPortal& row, int32_t userId,
                      COleDateTime now);

    void SaveRoutingInTbl(const CQuestionnaire* questionnaire, const CFiltre* routing, CTblRoutingsPortal& row,
                          bool isNew);
    /// These three add a routing's rows to record sets that are open.
    void SaveRoutingTargetsInTbl(const CQuestionnaire* questionnaire, CTblRoutingTargetsPortal& rows,
                                 const CFiltre* routing);
    void SaveRoutingActionParametersInTbl(const CQuestionnaire* questionnaire, CTblRoutingActionParametersPortal& rows,
                                          const CFiltre* routing);
    void SaveRoutingCaptionsInTbl(const CQuestionnaire* questionnaire, CTblCaptionsPortal& captions,
                                  CTblTranslationsPortal& translations, CFiltre* routing, int32_t userId,
                                  COleDateTime now);

private:
    using Work = std::function<bool(const ConnectionPtr&)>;
    using Steps = std::function<void(const ConnectionPtr&)>;

    /// Runs an operation and reports its database error. The questionnaire may be null.
    bool Run(std::u16string_view operation, const CQuestionnaire* questionnaire, const Work& work);
    /// The same for work that only a database error can make fail.
    bool Read(std::u16string_view operation, const CQuestionnaire* questionnaire, const Steps& steps);
    bool Write(std::u16string_view operation, const CQuestionnaire* questionnaire, const Steps& steps);
    /// Runs work that writes, and keeps it only when it gives true: AttemptWriting.
    bool WriteAll(std::u16string_view operation, const CQuestionnaire* questionnaire, const Work& work);
    /// Sets both last errors, and gives false.
    bool Fail(CQuestionnaire& questionnaire, const CString& error);

    /// Calls `add(row)` with each of the survey's rows.
    template <class Record, class Adder>
    bool ReadList(std::u16string_view operation, CQuestionnaire& questionnaire, Adder add);
    bool ReadCatalogue(std::u16string_view operation, QuestionnairesById& surveys, SurveyType type, bool onlyListed,
                       bool byPortalId);
    bool ReadTemplates(std::u16string_view operation, std::vector<std::unique_ptr<CQuestionnaire>>& templates,
                       SurveyType type);
};

}  // namespace velto
