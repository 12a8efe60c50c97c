/*
 * Sets up an empty survey document, empties its lists again and answers its simplest properties.
 * Construction ties the index to the question, routing and DOM element lists, then raises the file
 * version from 0.0 to 5.6. DeleteAllArrays is the common way back to empty: it runs the separate
 * Delete methods, and the destructor relies on it too. Default controls and their properties sit
 * in maps keyed by question type.
 */
#include "questionnaire/questionnaire.h"

#include "model/language.h"
#include "model/media.h"
#include "model/question.h"
#include "model/question_class.h"
#include "model/revision.h"
#include "model/survey_tag.h"
#include "model/version.h"
#include "platform/path.h"
#include "questionnaire/questionnaire_index.h"
#include "quota/quota.h"
#include "routing/filtre.h"
#include "screens/dom_element.h"
#include "screens/ecran.h"
#include "screens/screen_group.h"
#include "script/precompiled_module.h"
#include "web-pages/internet_options.h"

namespace velto {
namespace {

/// The default control of a bundle is kept under the question type of chapters.
constexpr int32_t kBundleControlKey = 0;

}  // namespace

const CRuntimeClass CQuestionnaire::kRuntimeClass = CRuntimeClass::Of<CQuestionnaire, CObjet>("CQuestionnaire");

CQuestionnaire::CQuestionnaire()
    : m_internetOptions(std::make_unique<CInternetOptions>()),
      m_index(std::make_unique<CQuestionnaireIndex>(m_questions, m_routings, m_domElements))
{
    SetNewestFileVersion();
}

CQuestionnaire::~CQuestionnaire()
{
    // Runs while the index and the locks are still alive, since members are destroyed only after
    // this body.
    DeleteAllArrays();
}

void CQuestionnaire::SetId(int32_t id)
{
    m_id.Set(id);
}

void CQuestionnaire::SetGivenId(int32_t id, CWorkMark given)
{
    m_id.Set(id, std::move(given));
}

// The quota tree, web options and default controls also survive this call.
void CQuestionnaire::DeleteAllArrays()
{
    // Lowered first, so the document does not report itself prepared while its lists are being
    // emptied.
    m_entryPrepared = false;
    {
        const std::lock_guard lock(m_questionListLock);
        m_questions.clear();
    }
    DeleteLanguages();
    DeleteTags();
    DeleteRoutings();
    DeleteScreens();
    DeleteVersions();
    DeleteScreenGroups();
    DeleteDOMElements();
    DeleteQuestionClasses();
    DeleteResources();
    m_scriptExtensions.clear();
    DeleteRevisions();
    m_errorMessages.clear();
}

void CQuestionnaire::DeleteRoutings()
{
    // The lookup tables hold bare pointers to routings that m_routings owns, so they go before
    // their targets do.
    ClearQuestionRoutings();
    m_routings.clear();
    m_implicitRoutingsPrepared = false;
}

void CQuestionnaire::DeleteScreens()
{
    m_screens.clear();
}

void CQuestionnaire::DeleteScreenGroups()
{
    m_screenGroups.clear();
}

void CQuestionnaire::DeleteDOMElements()
{
    m_domElements.clear();
}

void CQuestionnaire::DeleteResources()
{
    // Drops only this document's share; a resource lives on while another holder keeps it.
    m_resources.clear();
}

void CQuestionnaire::DeleteLanguages()
{
    m_languages.clear();
}

void CQuestionnaire::DeleteQuestionClasses()
{
    m_questionClasses.clear();
}

void CQuestionnaire::DeleteVersions()
{
    m_versions.clear();
}

void CQuestionnaire::DeleteRevisions()
{
    m_revisions.clear();
}

void CQuestionnaire::DeleteTags()
{
    m_tags.clear();
}

void CQuestionnaire::DeleteAllMedia()
{
    m_media.clear();
}

void CQuestionnaire::SetQuota(std::unique_ptr<CQuota> quota)
{
    // Destroys the previous tree, so pointers obtained from GetAdrQuota become invalid. Null
    // leaves the survey without a quota.
    m_quota = std::move(quota);
}

void CQuestionnaire::SetTemporaryPath(const CString& path)
{
    m_temporaryPath = WithTrailingSeparator(path);
}

int32_t CQuestionnaire::GetSurveyID() const
{
    return 0;
}

const CString& CQuestionnaire::GetSurveyName() const
{
    return CQuestion::EmptyString();
}

const CString& CQuestionnaire::GetSurveyFileName() const
{
    return CQuestion::EmptyString();
}

double CQuestionnaire::GetInterviewDurationMedian() const
{
    return 0;
}

double CQuestionnaire::GetInterviewSpeedMedian() const
{
    return 0;
}

void CQuestionnaire::GetNewestFileVersion(int& major, int& minor)
{
    major = 5;
    minor = 6;
}

void CQuestionnaire::GetNewestFileVersion6(int& major, int& minor)
{
    major = 6;
    minor = 4;
}

void CQuestionnaire::SetNewestFileVersion(CWorkMark work)
{
    int major = 0;
    int minor = 0;
    GetNewestFileVersion(major, minor);
    // Pairs compare major first, then minor: 5.4 is raised to 5.6, while 6.0 stays although its
    // minor number is lower.
    if (std::pair(GetMajorVersion(), GetMinorVersion()) < std::pair(major, minor)) {
        // The mark is copied here because the minor version needs it as well.
        m_majorVersion.Set(major, work);
        m_minorVersion.Set(minor, std::move(work));
    }
}

int32_t CQuestionnaire::GetQuestionTypeDefaultControlId(int32_t questionType) const
{
    // A lookup with find adds no entry for an unknown type, as operator[] would.
    const auto found = m_defaultControls.find(questionType);
    return found == m_defaultControls.end() ? -1 : found->second;
}

int32_t CQuestionnaire::GetBundleTypeDefaultControlId(BundleType /*type*/) const
{
    return GetQuestionTypeDefaultControlId(kBundleControlKey);
}

void CQuestionnaire::SetDefaultControlProperty(int32_t questionType, const CString& name, const CString& value)
{
    // Creates the type's map on first use and overwrites an earlier value of the same name.
    m_controlProperties[questionType][name] = value;
}

}  // namespace velto
