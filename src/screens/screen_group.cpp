/*
 * Keeps a list of indexes into the questionnaire's screens, together with the settings that the
 * screens were generated from. Reading or flagging a screen goes through Questionnaire(), which
 * throws when the group has none. FindScreenForQuestion answers from a map that
 * LearnQuestionsOfScreens builds on first use; code that changes the list or the questionnaire
 * must call ForgetQuestionsOfScreens, or the map keeps answering for the old screens. The group's
 * activity condition is put together as script text from the settings. Archive and XML methods
 * store and restore the group.
 */
#include "screens/screen_group.h"

#include <set>

#include "foundation/archive_version.h"
#include "model/memory_usage.h"
#include "model/xml_attribute.h"
#include "questionnaire/list_helpers.h"
#include "questionnaire/questionnaire.h"
#include "screens/ecran.h"

namespace velto {
namespace {

constexpr const char16_t* kGroupTag = u"ScreenGroup";
constexpr const char16_t* kScreensTag = u"Screens";

// An empty setting and "All", in upper or lower case, both mean that the group is not tied to one
// browser.
bool IsRestriction(const CString& setting)
{
    return !setting.IsEmpty() && !EqualsNoCase(setting, u"All");
}

}  // namespace

const CRuntimeClass CScreenGroup::kRuntimeClass = CRuntimeClass::Of<CScreenGroup, CObjet>("CScreenGroup");

CScreenGroup::CScreenGroup() : m_settings(std::make_unique<CGenerationSettings>()) {}

CScreenGroup::CScreenGroup(CQuestionnaire* questionnaire, std::unique_ptr<CGenerationSettings> settings)
    : m_questionnaire(questionnaire)
{
    // A null argument becomes default settings here, so the next line can read the flag without a
    // test.
    SetSettings(std::move(settings));
    m_deleted = m_settings->IsDeleted();
}

// Written by hand because a mutex cannot be copied. The copy starts with its own lock and an
// unbuilt question map.
CScreenGroup::CScreenGroup(const CScreenGroup& source) : CObjet(source), m_questionnaire(source.m_questionnaire)
{
    CopyProperties(source);
}

CScreenGroup& CScreenGroup::operator=(const CScreenGroup& source)
{
    if (this != &source)
        CopyProperties(source);
    return *this;
}

// The indexes are copied as numbers, so from now on they are looked up in this group's own
// questionnaire, which stays as it was.
void CScreenGroup::CopyProperties(const CScreenGroup& source)
{
    m_settings = std::make_unique<CGenerationSettings>(*source.m_settings);
    m_deleted = source.m_deleted;
    m_screens = source.m_screens;
    ForgetQuestionsOfScreens();
}

uint32_t CScreenGroup::CalculateMemoryUsage(bool countedByContainer) const
{
    return EstimateMemory(*this, countedByContainer, m_screens) + m_settings->CalculateMemoryUsage(false);
}

void CScreenGroup::SetSettings(std::unique_ptr<CGenerationSettings> settings)
{
    m_settings = settings ? std::move(settings) : std::make_unique<CGenerationSettings>();
}

CQuestionnaire& CScreenGroup::Questionnaire() const
{
    if (!m_questionnaire)
        ThrowInvalidArgument();
    return *m_questionnaire;
}

void CScreenGroup::SetQuestionnaire(CQuestionnaire* questionnaire)
{
    m_questionnaire = questionnaire;
    ForgetQuestionsOfScreens();
}

void CScreenGroup::CreateID()
{
    // Questionnaire() throws here when there is none, before the settings are touched.
    int32_t highest = Questionnaire().GetCodeSettingsMax();
    Settings().SetID(NextId(highest));
    Questionnaire().SetCodeSettingsMax(highest);
}

void CScreenGroup::SetDeleted(bool deleted)
{
    // The flag lives in two places, and IsDeleted reads this one. The constructor that takes
    // settings starts from the copy in the settings, so the two must change together.
    m_deleted = deleted;
    Settings().SetDeleted(deleted);
}

const CEcran& CScreenGroup::GetEcran(size_t position) const
{
    return Questionnaire().GetEcran(GetScreenIndex(position));
}

CEcran* CScreenGroup::GetAdrEcran(size_t position)
{
    return Questionnaire().GetAdrEcran(GetScreenIndex(position));
}

size_t CScreenGroup::AddScreen(int index)
{
    m_screens.push_back(index);
    ForgetQuestionsOfScreens();
    return m_screens.size() - 1;
}

bool CScreenGroup::FindScreenIndex(int index, size_t& position) const
{
    // On a miss `find` gives the end, so the distance equals the number of screens: with 3 screens
    // a miss gives 3.
    position = static_cast<size_t>(std::ranges::find(m_screens, index) - m_screens.begin());
    return position < m_screens.size();
}

void CScreenGroup::RemoveScreenReferences()
{
    m_screens.clear();
    ForgetQuestionsOfScreens();
}

void CScreenGroup::DeleteScreen(int index)
{
    // An index that is not in this group is ignored, even if the questionnaire has such a screen.
    if (size_t position = 0; FindScreenIndex(index, position))
        GetAdrEcran(position)->SetDeleted(true);
}

void CScreenGroup::DeleteScreens(bool deleteThem)
{
    if (!deleteThem)
        return;
    for (const int index : m_screens)
        Questionnaire().GetAdrEcran(index)->SetDeleted(true);
}

void CScreenGroup::UndeleteScreens()
{
    for (const int index : m_screens)
        Questionnaire().GetAdrEcran(index)->SetDeleted(false);
}

bool CScreenGroup::IsScreenForQuestion(int32_t questionId, size_t& position, const CQuestionnaire& questionnaire) const
{
    for (position = 0; position < m_screens.size(); ++position) {
        // The screens come from the group's own questionnaire; the argument is used for the test
        // alone.
        if (GetEcran(position).EstPourCodeQuestion(questionId, questionnaire))
            return true;
    }
    return false;
}

bool CScreenGroup::IsScreenForQuestion(int32_t questionId, CEcran* /*unused*/,
                                       const CQuestionnaire& questionnaire) const
{
    size_t position = 0;
    return IsScreenForQuestion(questionId, position, questionnaire);
}

int CScreenGroup::FindScreenForQuestion(int32_t questionId) const
{
    if (!m_questionsKnown)
        LearnQuestionsOfScreens();
    const auto found = m_screensByQuestion.find(questionId);
    if (found == m_screensByQuestion.end())
        return -1;
    // Deletion is checked at each call and not stored in the map, so flagging a screen needs no
    // rebuild. If question 7 is on screens 4 and 9 and 4 is deleted, the answer is 9.
    for (const int index : found->second) {
        if (!Questionnaire().GetEcran(index).IsDeleted())
            return index;
    }
    return -1;
}

void CScreenGroup::LearnQuestionsOfScreens() const
{
    const std::lock_guard lock(m_questionsLock);
    // Checked again under the lock: a thread that waited while another one built the map has
    // nothing left to do.
    if (m_questionsKnown)
        return;

    const CQuestionnaire& questionnaire = Questionnaire();
    m_screensByQuestion.clear();
    for (const int index : m_screens) {
        // An index that the questionnaire does not have is passed over, so that it cannot stop the
        // search for the other screens.
        if (index < 0 || index >= questionnaire.GetNbreEcran())
            continue;
        // A set, so that a screen with several elements for one question is listed once under that
        // question.
        std::set<int32_t> ids;
        for (const auto& element : questionnaire.GetEcran(index).GetElements()) {
            if (element->EstSupprime())
                continue;
            ids.insert(element->GetCodeQuestion());
            element->GetUsedQuestionIDs(ids, questionnaire);
        }
        for (const int32_t id : ids)
            m_screensByQuestion[id].push_back(index);
    }
    // Set last, because readers that see true go to the map without taking the lock.
    m_questionsKnown = true;
}

CString CScreenGroup::GetActivityCondition() const
{
    const CGenerationSettings& settings = Settings();
    CString condition = Trimmed(settings.GetScripts());
    // Fixed before any test is added. `prefix` reads `condition` when it is called, so with a
    // script each test is appended to what has been built so far.
    const bool scripted = !condition.IsEmpty();
    // Without a script, a later test replaces an earlier one.
    const auto prefix = [&] { return scripted ? condition + u" and " : CString(); };

    if (settings.IsWindowsCEScreens() || settings.IsWindowsScreens()) {
        const CString resolution = settings.GetResolution();
        // "800x600" has its cross at 3 and gives "ResolutionX=800 and ResolutionY=600". With the
        // script "Q1=1" it becomes "Q1=1 and ResolutionX=800 and ResolutionY=600". A resolution
        // without an "x" adds no test.
        if (const int cross = resolution.Find(u'x'); cross >= 0)
            condition = prefix() + Formatted(u"ResolutionX=%s and ResolutionY=%s", resolution.Left(cross),
                                             resolution.Mid(cross + 1));
    }
    if (settings.IsInternetScreens()) {
        if (const CString browser = Trimmed(settings.GetBrowser()); IsRestriction(browser))
            condition = prefix() + Formatted(u" Browser=\"%s\"", browser);
    }
    return condition;
}

void CScreenGroup::Serialize(CArchiveVersion& archive)
{
    // The stored order is flag, settings, count, indexes. Loading below must read in the same
    // order.
    if (archive.IsStoring()) {
        archive << int32_t{m_deleted};
        Settings().Serialize(archive);
        archive << static_cast<uint32_t>(m_screens.size());
        for (const int index : m_screens)
            archive << index;
        return;
    }
    m_deleted = archive.Read<int32_t>() == 1;
    Settings().Serialize(archive);
    // AddScreen also drops the question map, which would not know the loaded screens.
    for (size_t left = archive.CheckCount(archive.Read<uint32_t>(), sizeof(int32_t)); left > 0; --left)
        AddScreen(archive.Read<int32_t>());
}

void CScreenGroup::Export(CMarkup& xml, const CQuestionnaire& questionnaire) const
{
    xml.AddElem(kGroupTag);
    WriteAttribute(xml, u"ID", GetGroupID());
    WriteAttribute(xml, u"Name", GetName());
    xml.IntoElem();
    Settings().Export(xml);
    xml.AddElem(kScreensTag);
    xml.IntoElem();
    for (size_t position = 0; position < m_screens.size(); ++position)
        GetEcran(position).Export(xml, questionnaire);
    // Two steps out, one for the list of screens and one for the group, so that a following group
    // is written beside this one and not inside it.
    xml.OutOfElem();
    xml.OutOfElem();
}

bool CScreenGroup::ImportScreenGroup(CMarkup& xml, CQuestionnaire* questionnaire, CString& error)
{
    if (!xml.FindChildElem(kGroupTag))
        return false;
    xml.IntoElem();
    auto settings = std::make_unique<CGenerationSettings>();
    settings->SetID(ReadAttribute(xml, u"ID", 0));
    settings->SetTemplateName(ReadAttribute(xml, u"Name", CString()));
    settings->Import(xml);
    // The group must exist before its screens are read, since each screen's import is given the
    // group's index.
    const int group = questionnaire->AddScreenGroupFromSettings(std::move(settings), false);

    // The search for a child runs forward from the current one, and reading the settings may have
    // moved past the screens.
    xml.ResetChildPos();
    if (xml.FindChildElem(kScreensTag)) {
        xml.IntoElem();
        // Import's false ends the loop both after the last screen and at one that cannot be read;
        // `error` tells the two apart.
        while (CEcran::Import(xml, questionnaire, group, error)) {
        }
        xml.OutOfElem();
    }
    xml.OutOfElem();
    return error.IsEmpty();
}

}  // namespace velto
