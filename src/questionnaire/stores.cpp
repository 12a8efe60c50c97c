#include "foundation/static_tools.h"
#include "model/language.h"
#include "platform/path.h"
#include "questionnaire/questionnaire.h"
#include "questionnaire/whole_read.h"
#include "routing/filtre.h"
#include "storage/db_structure_ado.h"
#include "storage/questionnaire-file/file_versions.h"

namespace velto {
namespace {

using Store = CDBStructureVirtual;
using StoreStep = bool (Store::*)(CQuestionnaire&);

constexpr uint32_t kTooOldString = 103;

/// Passes a store's result on, and with a failure its text.
bool Outcome(bool done, const Store& store, CQuestionnaire& questionnaire)
{
    if (!done)
        questionnaire.SetLastError(store.GetLastError());
    return done;
}

std::unique_ptr<Store> MakeStore(DataBaseType type, const CString& path, CQuestionnaire& questionnaire)
{
    std::unique_ptr<Store> store = Store::Factory(type, path);
    if (!store)
        questionnaire.SetLastError(Formatted(u"Unknown database type %d", static_cast<int32_t>(type)));
    return store;
}

struct ReadRequest {
    bool responses;
    bool semiOpens;
    bool routings;
    bool screens;
    bool webSettings;
    int32_t languageId;
    bool routingModules;
    bool tagsBeforeResources;  ///< They then have no load stage of their own.
};

/// One read of a questionnaire from a store.
class StoreReader {
public:
    StoreReader(CQuestionnaire& questionnaire, Store& store, const ReadRequest& request)
        : m_questionnaire(questionnaire), m_store(store), m_request(request)
    {}

    bool Read()
    {
        // A store that the caller keeps holds the reason of its last failure, which may be an earlier read's; a step
        // that fails without one would pass it on as this read's.
        m_store.SetLastError({});
        Enter(LoadStage::Open);
        if (!Passed(m_store.Open(true)))
            return false;
        m_questionnaire.DeleteAllArrays();
        return ReadProperties() && ReadLanguages() && ReadDictionaries() && ReadTagsAndResources() && ReadQuestions() &&
               ReadResponses() && ReadRoutings() && Run(LoadStage::ErrorMessages, &Store::ReadErrorMessages) &&
               ReadScreens() && ReadWebSettings();
    }

private:
    void Enter(LoadStage stage) { m_questionnaire.SetErrorLevel(stage); }
    bool Passed(bool done) { return Outcome(done, m_store, m_questionnaire); }
    bool IsOlderThan(int version) const { return m_questionnaire.GetVersion() < version; }

    bool Run(LoadStage stage, StoreStep step)
    {
        Enter(stage);
        return Passed((m_store.*step)(m_questionnaire));
    }

    bool RunFrom(int version, LoadStage stage, StoreStep step) { return IsOlderThan(version) || Run(stage, step); }

    bool ReadProperties()
    {
        if (!Run(LoadStage::Properties, &Store::LirePropriete))
            return false;
        if (!IsOlderThan(FileVersion::kOldestReadable))
            return true;
        m_questionnaire.SetLastError(CStaticTools::InlineFormat(kTooOldString));
        return false;
    }

    bool ReadLanguages()
    {
        if (!IsOlderThan(FileVersion::kLanguages))
            return Run(LoadStage::Languages, &Store::ReadLanguages);
        auto language = std::make_unique<CLanguage>(static_cast<uint32_t>(m_request.languageId));
        language->SetDefault(true);
        m_questionnaire.AddLanguage(std::move(language));
        return true;
    }

    bool ReadDictionaries()
    {
        return RunFrom(FileVersion::kScenarios, LoadStage::Versions, &Store::ReadVersions) &&
               RunFrom(FileVersion::kScenarios, LoadStage::QuestionClasses, &Store::ReadQuestionClasses) &&
               RunFrom(FileVersion::kRevisions, LoadStage::Revisions, &Store::ReadRevisions);
    }

    bool ReadTagsAndResources()
    {
        if (m_request.tagsBeforeResources &&
            !RunFrom(FileVersion::kTags, m_questionnaire.GetErrorLevel(), &Store::ReadTags))
            return false;
        // A resource or module that cannot be read would be missing from a read that answers true, and from the next
        // save. A file that never had its screens saved has no table of resources, which its store reads as none.
        Enter(LoadStage::Resources);
        if (!Passed(m_store.ReadResources(m_questionnaire)) ||
            (m_request.routingModules && !Passed(m_store.ReadRoutingModules(m_questionnaire))))
            return false;
        return m_request.tagsBeforeResources || RunFrom(FileVersion::kTags, LoadStage::Tags, &Store::ReadTags);
    }

    bool ReadQuestions()
    {
        Enter(LoadStage::Questions);
        return Passed(m_store.LireQuestions(m_questionnaire, true));
    }

    bool ReadResponses()
    {
        if (!m_request.responses)
            return true;
        Enter(LoadStage::Responses);
        if (!Passed(m_store.LireModalites(m_questionnaire, true)))
            return false;
        // Their table comes with the response tables, which may not exist yet: its store reads none then.
        return !m_request.semiOpens || Passed(m_store.LireModalitesSemiOuvertes(m_questionnaire));
    }

    bool ReadRoutings()
    {
        if (!m_request.routings)
            return true;
        if (!Run(LoadStage::Routings, &Store::LireFiltres))
            return false;
        m_questionnaire.SortRoutings();
        for (int i = 0; i < m_questionnaire.GetNbreFiltre(); ++i)
            m_questionnaire.GetAdrFiltre(i)->Preparer(m_questionnaire);
        return true;
    }

    bool ReadScreens()
    {
        if (!m_request.screens)
            return true;
        return RunFrom(FileVersion::kScreenGroups, LoadStage::Screens, &Store::ReadGenerationSettings) &&
               Run(LoadStage::Screens, &Store::LireEcrans) && Run(LoadStage::ScreenElements, &Store::LireControles);
    }

    bool ReadWebSettings()
    {
        return !m_request.webSettings ||
               RunFrom(FileVersion::kWebSettings, LoadStage::InternetSettings, &Store::ReadInternetSettings);
    }

    CQuestionnaire& m_questionnaire;
    Store& m_store;
    ReadRequest m_request;
};

bool SaveTables(CQuestionnaire& questionnaire, Store& store, bool languagesAndTags)
{
    return store.DoSaveQuestionnaire(&questionnaire) && store.DoSaveFilters(&questionnaire) &&
           store.DeleteAllFiltersNotInThisQuestionnaire(questionnaire) && store.SauverEcrans(questionnaire) &&
           store.DeleteAllScreensNotInThisQuestionnaire(questionnaire) && store.SaveErrorMessages(questionnaire) &&
           store.SaveInternetSettings(questionnaire) && (!languagesAndTags || store.SaveLanguages(questionnaire)) &&
           store.SaveVersions(questionnaire) && (!languagesAndTags || store.SaveTags(questionnaire)) &&
           store.SaveAllRevisions(questionnaire);
}

/// The resource files go beside the database file. An ODBC store has no folder: its data source names a server or a
/// data source, and its connection text may hold a password.
bool SaveResourceFiles(CQuestionnaire& questionnaire, const Store& store, bool besideTheFile)
{
    if (!besideTheFile)
        return true;
    const CString folder = FolderOf(store.GetPath());
    if (questionnaire.SaveMemoryResourcesToDisk(folder))
        return true;
    questionnaire.SetLastError(Formatted(u"The resources cannot be written to '%s'", folder));
    return false;
}

/// The whole save is one store operation, so that a failure at any step leaves the store as the save found it.
bool Save(CQuestionnaire& questionnaire, Store& store, bool languagesAndTags, bool resourceFiles)
{
    if (!Outcome(store.Open(false), store, questionnaire))
        return false;
    return store.AttemptWriting({u"CQuestionnaire::SaveToZevFormat", &questionnaire}, [&] {
        return Outcome(SaveTables(questionnaire, store, languagesAndTags), store, questionnaire) &&
               SaveResourceFiles(questionnaire, store, resourceFiles);
    });
}

}  // namespace

bool CQuestionnaire::Read(const CString& path, bool responses, bool routings, bool screens, bool /*unused*/,
                          bool webSettings, DataBaseType type, int32_t languageId, bool semiOpens)
{
    m_loadStage = LoadStage::Open;
    const ReadRequest request = {.responses = responses,
                                 .semiOpens = semiOpens,
                                 .routings = routings,
                                 .screens = screens,
                                 .webSettings = webSettings,
                                 .languageId = languageId,
                                 .routingModules = type == DataBaseType::Portal,
                                 .tagsBeforeResources = false};
    return ReadWhole([&] {
        const std::unique_ptr<Store> store = MakeStore(type, path, *this);
        return store && StoreReader(*this, *store, request).Read();
    });
}

bool CQuestionnaire::Read(bool responses, bool routings, bool screens, bool /*unused*/, bool webSettings,
                          CDBStructureVirtual* store, int32_t languageId, bool semiOpens)
{
    const ReadRequest request = {.responses = responses,
                                 .semiOpens = semiOpens,
                                 .routings = routings,
                                 .screens = screens,
                                 .webSettings = webSettings,
                                 .languageId = languageId,
                                 .routingModules = true,
                                 .tagsBeforeResources = true};
    return ReadWhole([&] { return store && StoreReader(*this, *store, request).Read(); });
}

bool CQuestionnaire::SaveToZevFormat(const CString& path, DataBaseType type)
{
    const std::unique_ptr<Store> store = MakeStore(type, path, *this);
    return store && Save(*this, *store, true, store->KeepsMediaFilesBesideItsFile());
}

bool CQuestionnaire::SaveToZevFormat(CDBStructureVirtual* store)
{
    // A host that hands over a store of another kind writes the files itself.
    return store && Save(*this, *store, false, store->KeepsMediaFilesBesideItsFile());
}

bool CQuestionnaire::VerifyDataEntryStructures(const CString& connection, DataBaseType type)
{
    const std::unique_ptr<Store> store = MakeStore(type, connection, *this);
    return store && Outcome(store->VerifyResponseStructure(*this), *store, *this);
}

bool CQuestionnaire::VerifyGhostDataEntryStructure(std::shared_ptr<CADOConnection> connection, int32_t surveyId,
                                                   bool isAccess)
{
    CDBStructureAdo store(std::move(connection), surveyId, isAccess);
    return Outcome(store.VerifyGhostResponseStructure(*this), store, *this);
}

}  // namespace velto
