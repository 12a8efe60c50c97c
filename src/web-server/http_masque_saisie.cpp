#include "web-server/http_masque_saisie.h"

#include <algorithm>
#include <chrono>

#include "model/media_resource.h"
#include "model/question_codes.h"
#include "platform/encoding.h"
#include "platform/tick_count.h"
#include "web-pages/internet_options.h"
#include "web-pages/internet_page_state.h"
#include "web-server/http_output_virtual.h"
#include "web-server/http_questionnaire_virtual.h"
#include "web-server/server_codes.h"

namespace velto {
namespace {

constexpr int kDefaultTimeoutMinutes = 5;
constexpr uint64_t kCachedScreenLifeMilliseconds = 10'000;

constexpr COleDateTimeSpan Minutes(int minutes)
{
    return COleDateTimeSpan(0, 0, minutes, 0);
}

}  // namespace

int CHttpMasqueSaisie::m_nInterviewTimeOut_m = kDefaultTimeoutMinutes;
COleDateTimeSpan CHttpMasqueSaisie::m_dtsInterviewTimeOut = Minutes(kDefaultTimeoutMinutes);

CHttpMasqueSaisie::CHttpMasqueSaisie(const CHttpQuestionnaireVirtual* questionnaire, int32_t number)
    : CMasqueSaisieErrorStoring(questionnaire)
{
    SetSeed(number);
}

CHttpMasqueSaisie::CHttpMasqueSaisie(const CHttpMasqueSaisie& other)
    : CMasqueSaisieErrorStoring(other), m_session(other.m_session)
{}

const CHttpQuestionnaireVirtual& CHttpMasqueSaisie::GetHttpQuestionnaire() const
{
    return dynamic_cast<const CHttpQuestionnaireVirtual&>(*GetQuestionnaire());
}

bool CHttpMasqueSaisie::DeletePointer()
{
    if (!GetQuestionnaire())
        return true;
    if (IsInUse())
        return false;
    delete this;
    return true;
}

bool CHttpMasqueSaisie::IsCompletedOrScreenOut()
{
    return IsCompleted() || !WalkToScreen(nullptr, true, false);
}

CString CHttpMasqueSaisie::GenerateAlreadyCompletedPage() const
{
    return TranslateExitPage(GetQuestionnaire()->GetInternetOptions().GetAlreadyCompletedPage(), GetReponseActive());
}

bool CHttpMasqueSaisie::IsStoppedByQuota() const
{
    return GetMainInterviewCode() == kQuotaFullCode;
}

CString CHttpMasqueSaisie::GenerateEndedPage() const
{
    if (!IsForcedIncomplete() && !GetQuestionnaire()->GetInternetOptions().GetAlreadyCompletedPage().IsEmpty())
        return GenerateAlreadyCompletedPage();
    return GenerateFinalPage();
}

CString CHttpMasqueSaisie::GenerateFinalPage() const
{
    const CInternetOptions& options = GetQuestionnaire()->GetInternetOptions();
    CString page;
    if (GetMainInterviewCode() == kOutOfQuotaCode)
        page = options.GetOutOfQuotaPage();
    else if (GetMainInterviewCode() == kScreenedOutCode)
        page = options.GetScreenOutPage();
    return TranslateExitPage(page.IsEmpty() ? options.GetFinalPage() : page, GetReponseActive());
}

CString CHttpMasqueSaisie::TranslateExitPage(const CString& page, int position) const
{
    const CQuestionnaire& questionnaire = *GetQuestionnaire();
    const CInternetOptions& options = questionnaire.GetInternetOptions();
    int resource = -1;
    const CQmxPage* pageTemplate =
        questionnaire.FindSurveyQmp(resource) ? questionnaire.GetResource(resource).GetPage() : nullptr;
    const CInternetPageState state(nullptr, nullptr, nullptr, pageTemplate, &options.GetTheme(),
                                   &options.GetQMPValues(), nullptr);
    return Translate(page, {.position = position, .pageState = &state, .target = TextTarget::Html});
}

CString CHttpMasqueSaisie::GeneratePausePage() const
{
    CString page = Translate(GetQuestionnaire()->GetInternetOptions().GetPausePage(),
                             {.position = GetReponseActive(), .target = TextTarget::Html});
    page.Replace(u"%1", GetPassword());
    return page;
}

void CHttpMasqueSaisie::UpdateImportedWebParameters(const CPropertyList& parameters)
{
    SetData(parameters, {ImportType::WebParameter, ImportType::AllWebParameters});
}

bool CHttpMasqueSaisie::IsAllowBlocked() const
{
    return GetQuestionnaire()->IsAllowBlocked();
}

bool CHttpMasqueSaisie::IsBlockMultipleSessions() const
{
    return GetQuestionnaire()->IsBlockMultipleSessions();
}

void CHttpMasqueSaisie::SetSessionToken()
{
    CString guid;
    CGuid::Create(guid);
    m_session.token = ToUtf8(guid);
}

void CHttpMasqueSaisie::SetCachedScreen(const CString& page, const std::string& header)
{
    m_cachedScreen = {page, header, GetTickCount64()};
}

bool CHttpMasqueSaisie::ShowCachedScreen(CHttpOutputVirtual& response)
{
    const CachedScreen cached = std::exchange(m_cachedScreen, {});
    if (cached.time == 0 || GetTickCount64() - cached.time > kCachedScreenLifeMilliseconds)
        return false;
    if (const char* header = response.GetResponseHeader(); header && *header)
        response.SetResponseHeader(cached.header);
    response.ShowHTMLPage(cached.page);
    return true;
}

void CHttpMasqueSaisie::SetTimeout(int minutes)
{
    m_nInterviewTimeOut_m = std::max(minutes, 1);
    m_dtsInterviewTimeOut = Minutes(m_nInterviewTimeOut_m);
}

bool CHttpMasqueSaisie::Lock(uint32_t milliseconds)
{
    // By the system clock, because ThreadSanitizer does not see a lock that is timed by the steady one.
    if (milliseconds == kWaitForever)
        m_mutex.lock();
    else if (!m_mutex.try_lock_until(std::chrono::system_clock::now() + std::chrono::milliseconds(milliseconds)))
        return false;
    m_lockOwner = std::this_thread::get_id();
    ++m_lockDepth;
    return true;
}

bool CHttpMasqueSaisie::Unlock()
{
    if (m_lockOwner != std::this_thread::get_id())
        return false;
    if (--m_lockDepth == 0)
        m_lockOwner = std::thread::id();
    m_mutex.unlock();
    return true;
}

}  // namespace velto
