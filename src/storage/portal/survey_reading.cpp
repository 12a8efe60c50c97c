/*
 * Fills questionnaires from the rows of the portal database. The public methods hand a lambda to
 * Run, where the lambda's own bool says whether the read succeeded, or to Read, where it returns
 * nothing; inside, ReadRows calls back for each matching row and ReadFirstRow gives an optional.
 * Rows of a survey are filtered by the questionnaire's id, so that id has to be right before they
 * are read. LirePropriete and ReadSurvey can start from a portal id alone, because they find the
 * survey's row first and take the id from it; the other methods that are given a questionnaire use
 * the id it already has.
 */
#include <set>

#include "foundation/static_tools.h"
#include "model/language.h"
#include "model/question_class.h"
#include "model/revision.h"
#include "model/survey_tag.h"
#include "model/version.h"
#include "questionnaire/questionnaire.h"
#include "storage/portal/db_structure_portal.h"
#include "storage/portal/library_records.h"
#include "storage/portal/portal_rows.h"
#include "storage/portal/survey_records.h"
#include "web-pages/internet_options.h"

namespace velto {
namespace {

// Here -1 stands for an id that is not set. The questionnaire's own id wins: with id 5 and portal
// id 9 only Id = 5 is looked for, and there is no second try by portal id when that row is
// missing. With neither id no query is run, and the callers answer false.
std::optional<CTblSurveysPortal> FindSurvey(const ConnectionPtr& connection, const CQuestionnaire& questionnaire)
{
    if (questionnaire.GetId() != -1)
        return ReadFirstRow<CTblSurveysPortal>(connection, WithId(questionnaire.GetId()));
    if (questionnaire.GetPortalId() != -1)
        return ReadFirstRow<CTblSurveysPortal>(connection, Formatted(u"PortalId = %ld", questionnaire.GetPortalId()));
    return std::nullopt;
}

/// What every read takes from a survey's row.
void ReadDescription(const CTblSurveysPortal& row, CQuestionnaire& questionnaire)
{
    // A questionnaire that was found by its portal id gets its own id here, which OfSurvey needs
    // in the reads that follow.
    questionnaire.SetId(row.m_id);
    questionnaire.SetName(row.m_name);
    questionnaire.SetDescription(row.m_description);
    questionnaire.SetType(KnownSurveyType(row.m_type));
    questionnaire.SetDefaultLanguageId(row.m_defaultLanguageId);
    questionnaire.SetDefaultPageTemplateId(ValueOr(row.m_defaultPageTemplateId, -1));
    questionnaire.SetLastStructureUpdate(row.m_updatedAt);

    CDWordArray version;
    CStaticTools::LireChaineSeparateurLong(row.m_version, u'.', version);
    // Only a version of exactly two parts is taken: "6.4" gives major 6 and minor 4. With any
    // other number of parts the questionnaire keeps the numbers it had.
    if (version.size() == 2) {
        questionnaire.SetMajorVersion(static_cast<int>(version[0]));
        questionnaire.SetMinorVersion(static_cast<int>(version[1]));
    }
}

// Adds the portal id, the stamps and the structure flag to the description. ReadSurvey does not
// come through here: it sets the portal id itself and leaves the other two alone.
void ReadWholeRow(const CTblSurveysPortal& row, CQuestionnaire& questionnaire)
{
    ReadDescription(row, questionnaire);
    questionnaire.SetPortalId(row.m_portalId);
    ReadStamps(row, questionnaire);
    questionnaire.SetDataEntryStructureUpdated(true);
}

/// A page template value that the survey does not hold has no row, so those that the questionnaire held before are
/// cleared first: a read into one that held another survey would otherwise keep that survey's. The theme's properties
/// have values by default, and so rows, but for its style sheet and script, which the additional options carry.
void ReadTemplateAndThemeProperties(const ConnectionPtr& connection, CQuestionnaire& questionnaire)
{
    CInternetOptions& options = questionnaire.GetInternetOptions();
    options.GetAdrQMPValues()->clear();
    // Built from the questionnaire's id, so the description must have been read before this is
    // called.
    const CString filter = OfSurvey(questionnaire.GetId());
    ReadRows<CTblSurveyDefaultPageTemplatePropertiesPortal>(
        connection, filter, [&](const auto& row) { options.SetQmpProperty(row.m_name, row.m_value); });
    ReadRows<CTblSurveyThemePropertiesPortal>(
        connection, filter, [&](const auto& row) { options.GetAdrTheme()->SetPropValue(row.m_name, row.m_value); });
}

// Nothing is cleared here first, so a question type without a row is not touched. The properties
// are stored by question type and name; the control id that their rows also hold is not used.
void ReadDefaultControls(const ConnectionPtr& connection, CQuestionnaire& questionnaire)
{
    const CString filter = OfSurvey(questionnaire.GetId());
    ReadRows<CTblSurveyDefaultControlsPortal>(connection, filter, [&](const auto& row) {
        questionnaire.SetQuestionTypeDefaultControlId(row.m_questionType, row.m_controlId);
    });
    ReadRows<CTblSurveyDefaultControlsPropertiesPortal>(connection, filter, [&](const auto& row) {
        questionnaire.SetDefaultControlProperty(row.m_questionType, row.m_name, row.m_value);
    });
}

// Serves each model class that has an id, a caption and stamps. The class appears only in the
// return type, so callers must name it, as in ReadLabel<CSurveyTag>(row).
template <class Label>
std::unique_ptr<Label> ReadLabel(const CLabelRecord& row)
{
    auto label = std::make_unique<Label>();
    label->SetId(row.m_id);
    label->SetCaption(row.m_name);
    ReadStamps(row, *label);
    return label;
}

CString KeyColumn(bool portalId)
{
    return portalId ? u"PortalId" : u"Id";
}

CString OfType(SurveyType type)
{
    return Formatted(u"Type = %ld", StoredCode(type));
}

}  // namespace

// The filter has no condition on Type, so the id of a survey template or question template counts
// as existing too.
bool CDBStructurePortal::CheckSurveyExist(int32_t id, bool isPortalId)
{
    return Run(u"CheckSurveyExist", nullptr, [&](const ConnectionPtr& connection) {
        return ReadFirstRow<CTblSurveysPortal>(connection, Formatted(u"%s = %ld", KeyColumn(isPortalId), id))
            .has_value();
    });
}

bool CDBStructurePortal::CheckSurveysExist(std::map<int32_t, bool>& exists, bool isPortalId)
{
    // A survey that does not exist sends no row, so its answer has to be false beforehand. With
    // keys 3 and 8 and a row for 3 only, the map ends as 3 true and 8 false. The answers count
    // only when the method returns true, since a failed read leaves them false as well.
    for (auto& [id, answer] : exists)
        answer = false;
    // An empty map is answered without a query, because SQL does not accept an empty IN list.
    return exists.empty() || Read(u"CheckSurveysExist", nullptr, [&](const ConnectionPtr& connection) {
               ReadRows<CTblSurveysPortal>(
                   connection, Formatted(u"%s IN (%s)", KeyColumn(isPortalId), KeyList(exists)),
                   [&](const auto& row) { exists[isPortalId ? row.m_portalId : row.m_id] = true; });
           });
}

// With `onlyListed` the keys of the map are the request, and its values are filled in; without it
// the map only receives, and each row of the type is added. The map is not cleared in either case.
bool CDBStructurePortal::ReadCatalogue(std::u16string_view operation, QuestionnairesById& surveys, SurveyType type,
                                       bool onlyListed, bool byPortalId)
{
    // Nothing is asked for, and an empty IN list would not be valid SQL.
    if (onlyListed && surveys.empty())
        return true;
    // The type is checked for listed keys too, so the id of a template among the keys of a survey
    // read finds no row.
    const CString filter = onlyListed
                               ? Formatted(u"%s IN (%s) AND %s", KeyColumn(byPortalId), KeyList(surveys), OfType(type))
                               : OfType(type);
    return Read(operation, nullptr, [&](const ConnectionPtr& connection) {
        ReadRows<CTblSurveysPortal>(connection, filter, [&](const auto& row) {
            auto questionnaire = std::make_shared<CQuestionnaire>();
            ReadWholeRow(row, *questionnaire);
            // Replaces what the map held under this key. A listed key without a row keeps the
            // value the caller put there, so callers must expect entries that were not filled.
            surveys[byPortalId ? row.m_portalId : row.m_id] = std::move(questionnaire);
        });
    });
}

bool CDBStructurePortal::ReadSurveysInformation(QuestionnairesById& surveys, bool byPortalId)
{
    return ReadCatalogue(u"ReadSurveysInformation", surveys, SurveyType::Survey, true, byPortalId);
}

bool CDBStructurePortal::ReadAllSurveysInformation(QuestionnairesById& surveys, bool byPortalId)
{
    return ReadCatalogue(u"ReadAllSurveysInformation", surveys, SurveyType::Survey, false, byPortalId);
}

// Templates are keyed by their own Id and not by PortalId, here and in the three methods that
// follow; the last argument fixes this.
bool CDBStructurePortal::ReadSurveyTemplatesInformation(QuestionnairesById& templates)
{
    return ReadCatalogue(u"ReadSurveyTemplatesInformation", templates, SurveyType::SurveyTemplate, true, false);
}

bool CDBStructurePortal::ReadAllSurveyTemplatesInformation(QuestionnairesById& templates)
{
    return ReadCatalogue(u"ReadAllSurveyTemplatesInformation", templates, SurveyType::SurveyTemplate, false, false);
}

bool CDBStructurePortal::ReadQuestionsTemplatesInformation(QuestionnairesById& templates)
{
    return ReadCatalogue(u"ReadQuestionsTemplatesInformation", templates, SurveyType::QuestionTemplate, true, false);
}

bool CDBStructurePortal::ReadAllQuestionsTemplatesInformation(QuestionnairesById& templates)
{
    return ReadCatalogue(u"ReadAllQuestionsTemplatesInformation", templates, SurveyType::QuestionTemplate, false,
                         false);
}

// Unlike ReadCatalogue this gives a plain list and only the description of each template: no
// portal id, stamps or structure flag. The list is emptied before the read, so a failure leaves no
// entries from an earlier one.
bool CDBStructurePortal::ReadTemplates(std::u16string_view operation,
                                       std::vector<std::unique_ptr<CQuestionnaire>>& templates, SurveyType type)
{
    templates.clear();
    return Read(operation, nullptr, [&](const ConnectionPtr& connection) {
        ReadRows<CTblSurveysPortal>(connection, OfType(type), [&](const auto& row) {
            // emplace_back returns the new element, so the list already owns the questionnaire
            // while it is being filled.
            ReadDescription(row, *templates.emplace_back(std::make_unique<CQuestionnaire>()));
        });
    });
}

bool CDBStructurePortal::ReadAllSurveyTemplates(std::vector<std::unique_ptr<CQuestionnaire>>& templates)
{
    return ReadTemplates(u"ReadAllSurveyTemplates", templates, SurveyType::SurveyTemplate);
}

bool CDBStructurePortal::ReadAllQuestionsTemplates(std::vector<std::unique_ptr<CQuestionnaire>>& templates)
{
    return ReadTemplates(u"ReadAllQuestionsTemplates", templates, SurveyType::QuestionTemplate);
}

// Reads the survey's own row and its template and theme properties, but no default controls or
// routing modules. Without a row it answers false before anything in the questionnaire has been
// changed.
bool CDBStructurePortal::LirePropriete(CQuestionnaire& questionnaire)
{
    return Run(u"LirePropriete", &questionnaire, [&](const ConnectionPtr& connection) {
        const auto row = FindSurvey(connection, questionnaire);
        if (!row)
            return false;
        ReadWholeRow(*row, questionnaire);
        ReadTemplateAndThemeProperties(connection, questionnaire);
        return true;
    });
}

bool CDBStructurePortal::ReadSurvey(CQuestionnaire& questionnaire)
{
    return Run(u"ReadSurvey", &questionnaire, [&](const ConnectionPtr& connection) {
        const auto row = FindSurvey(connection, questionnaire);
        if (!row)
            return false;
        // Comes first because it sets the id that the property reads below filter by. A
        // questionnaire that knows only portal id 9, whose row has Id 5, gets the properties of
        // survey 5.
        ReadDescription(*row, questionnaire);
        questionnaire.SetPortalId(row->m_portalId);
        ReadDefaultControls(connection, questionnaire);
        ReadTemplateAndThemeProperties(connection, questionnaire);
        // Modules that could not be read would be missing from a read that answers true.
        return ReadRoutingModules(questionnaire);
    });
}

// Does not look for the survey's row, so the questionnaire must already have its id. Finding no
// rows is not a failure.
bool CDBStructurePortal::LireControles(CQuestionnaire& questionnaire)
{
    return Read(u"LireControles", &questionnaire,
                [&](const ConnectionPtr& connection) { ReadDefaultControls(connection, questionnaire); });
}

bool CDBStructurePortal::ReadLanguages(CQuestionnaire& questionnaire)
{
    return IsOpen() && Run(u"ReadLanguages", &questionnaire, [&](const ConnectionPtr& connection) {
               const auto survey = ReadFirstRow<CTblSurveysPortal>(connection, WithId(questionnaire.GetId()));
               if (!survey)
                   return false;
               // Starting with the default language includes it even when SurveyLanguages has no
               // row for it, and keeps the IN list below from being empty. The set drops repeats:
               // default 1 with rows 1 and 4 gives 1 and 4.
               std::set<int32_t> ids{survey->m_defaultLanguageId};
               ReadRows<CTblSurveyLanguagesPortal>(connection, OfSurvey(questionnaire.GetId()),
                                                   [&](const auto& row) { ids.insert(row.m_itemId); });
               // An id with no row in the languages table adds no language, and the read still
               // answers true.
               ReadRows<CTblLanguagesPortal>(connection, Formatted(u"Id IN (%s)", IdList(ids)), [&](const auto& row) {
                   auto language = std::make_unique<CLanguage>(static_cast<uint32_t>(row.m_id));
                   language->SetDefault(row.m_id == survey->m_defaultLanguageId);
                   questionnaire.AddLanguage(std::move(language));
               });
               return true;
           });
}

// Record chooses the table and is named by the caller; `add` is called with each row of the survey
// and must put what it builds into the questionnaire. Nothing is removed first, and a survey
// without rows answers true.
template <class Record, class Adder>
bool CDBStructurePortal::ReadList(std::u16string_view operation, CQuestionnaire& questionnaire, Adder add)
{
    if (!IsOpen())
        return false;
    return Read(operation, &questionnaire, [&](const ConnectionPtr& connection) {
        ReadRows<Record>(connection, OfSurvey(questionnaire.GetId()), add);
    });
}

bool CDBStructurePortal::ReadVersions(CQuestionnaire& questionnaire)
{
    return ReadList<CTblScenariosPortal>(u"ReadVersions", questionnaire, [&](const auto& row) {
        auto version = std::make_unique<CVersion>();
        version->SetId(row.m_id);
        // The versions are stored as scenarios, whose name and description become the short and
        // long captions.
        version->SetShortCaption(row.m_name);
        version->SetLongCaption(row.m_description);
        ReadStamps(row, *version);
        questionnaire.AddVersion(std::move(version));
    });
}

bool CDBStructurePortal::ReadTags(CQuestionnaire& questionnaire)
{
    return ReadList<CTblTagPortal>(u"ReadTags", questionnaire,
                                   [&](const auto& row) { questionnaire.AddTag(ReadLabel<CSurveyTag>(row)); });
}

bool CDBStructurePortal::ReadQuestionClasses(CQuestionnaire& questionnaire)
{
    return ReadList<CTblCategoriesPortal>(u"ReadQuestionClasses", questionnaire, [&](const auto& row) {
        // A deleted class can still have its row, marked as such, so it has to be left out here.
        if (!row.m_isDeleted)
            questionnaire.AddQuestionClass(ReadLabel<CQuestionClass>(row));
    });
}

bool CDBStructurePortal::ReadRevisions(CQuestionnaire& questionnaire)
{
    return ReadList<CTblRevisionsPortal>(u"ReadRevisions", questionnaire, [&](const auto& row) {
        auto revision =
            std::make_unique<CRevision>(row.m_id, row.m_author, COleDateTime(ModelTime(row.m_createdAt)), CString());
        // The constructor is given an empty last text; the description is set here. The next three
        // columns hold ids joined by ";", so "3;8" stands for ids 3 and 8, and the model's own
        // setters take them apart.
        revision->SetDescription(row.m_description);
        revision->SetQuestionsFromString(row.m_questions);
        revision->SetModalitiesFromString(row.m_responses);
        revision->SetRoutingsFromString(row.m_routings);
        ReadStamps(row, *revision);
        questionnaire.AddRevision(std::move(revision));
    });
}

bool CDBStructurePortal::ReadInternetSettings(CQuestionnaire& questionnaire)
{
    return Read(u"ReadInternetSettings", &questionnaire, [&](const ConnectionPtr& connection) {
        // An option left empty has no row.
        for (const auto& [type, text] : questionnaire.GetAdditionalOptions())
            questionnaire.SetAdditionalOption(type, {});
        // Must follow the clearing above, which would otherwise blank the texts just read. A
        // survey without rows therefore ends with its known options empty, and the answer is still
        // true.
        ReadRows<CTblSurveyAdditionalOptionsPortal>(connection, OfSurvey(questionnaire.GetId()), [&](const auto& row) {
            questionnaire.SetAdditionalOption(static_cast<AdditionalOptionTypes>(row.m_optionType), row.m_text);
        });
    });
}

}  // namespace velto
