/*
 * Adds, removes, finds and counts the screens and screen groups of a questionnaire. Searches go
 * through FindFirst with a predicate that yields an index; the overloads that give an object turn
 * that index into a pointer with ReportObject. Group lookups pass over groups marked as deleted.
 * Adding or removing a screen also makes the groups forget what they hold about the questions of
 * screens.
 */
#include <algorithm>

#include "questionnaire/list_helpers.h"
#include "questionnaire/questionnaire.h"
#include "screens/ecran.h"
#include "screens/screen_group.h"

namespace velto {
namespace {

// The id is captured by value because the predicate is used after this function has returned.
// Testing IsDeleted here keeps a deleted group from hiding a live one with the same id.
auto HasId(int32_t id)
{
    return [id](const CScreenGroup& group) { return !group.IsDeleted() && group.GetGroupID() == id; };
}

}  // namespace

int CQuestionnaire::AddEcran(std::unique_ptr<CEcran> screen)
{
    // The screen ends up with the code that ClaimId returns, so a caller that needs the code
    // should read it from the screen afterwards.
    screen->SetCodeEcran(ClaimId(m_highestIds.screen, screen->GetCodeEcran()));
    screen->SetQuestionnaire(this);
    ForgetQuestionsOfScreens();
    return AppendTo(m_screens, std::move(screen));
}

std::unique_ptr<CEcran> CQuestionnaire::RemoveEcran(int index)
{
    ForgetQuestionsOfScreens();
    return TakeFrom(m_screens, index);
}

// Can be const because the list holds pointers: the groups change, the list does not.
void CQuestionnaire::ForgetQuestionsOfScreens() const
{
    for (const auto& group : m_screenGroups)
        group->ForgetQuestionsOfScreens();
}

CGenerationSettings* CQuestionnaire::GetSettingsFromScreenGroup(int index) const
{
    return GetAdrScreenGroup(index)->GetAdrSettings();
}

void CQuestionnaire::CheckDefaultScreenCaptions()
{
    for (const auto& screen : m_screens)
        screen->CheckDefaultCaption(*this);
}

int CQuestionnaire::AddScreenGroup(std::unique_ptr<CScreenGroup> group)
{
    group->SetQuestionnaire(this);
    return AppendTo(m_screenGroups, std::move(group));
}

int CQuestionnaire::AddScreenGroupFromSettings(std::unique_ptr<CGenerationSettings> settings, bool newId)
{
    // Without newId the group keeps the id that its construction gave it.
    auto group = std::make_unique<CScreenGroup>(this, std::move(settings));
    if (newId)
        group->CreateID();
    return AddScreenGroup(std::move(group));
}

std::unique_ptr<CScreenGroup> CQuestionnaire::RemoveScreenGroup(int index)
{
    return TakeFrom(m_screenGroups, index);
}

bool CQuestionnaire::FindEcranById(int32_t id, int& index) const
{
    // Compares nothing but the code: unlike HasId, this predicate does not look at IsDeleted.
    return FindFirst(m_screens, index, [id](const CEcran& screen) { return screen.GetCodeEcran() == id; });
}

bool CQuestionnaire::FindScreenById(int32_t id, const CEcran*& screen) const
{
    int index = 0;
    return FindEcranById(id, index) && ReportObject(m_screens, index, screen);
}

bool CQuestionnaire::FindScreenGroupById(int32_t id, int& index) const
{
    // For id 0 the search is not run at all, so index stays as the caller passed it.
    return id != 0 && FindFirst(m_screenGroups, index, HasId(id));
}

bool CQuestionnaire::FindScreenGroupById(int32_t id, const CScreenGroup*& group) const
{
    int index = 0;
    return FindFirst(m_screenGroups, index, HasId(id)) && ReportObject(m_screenGroups, index, group);
}

bool CQuestionnaire::FindScreenGroupByName(const CString& name, int& index) const
{
    return FindFirst(m_screenGroups, index,
                     [&](const CScreenGroup& group) { return !group.IsDeleted() && group.GetName() == name; });
}

bool CQuestionnaire::FindScreenGroupByName(const CString& name, const CScreenGroup*& group) const
{
    int index = 0;
    return FindScreenGroupByName(name, index) && ReportObject(m_screenGroups, index, group);
}

bool CQuestionnaire::FindAdrScreenGroupByName(const CString& name, CScreenGroup*& group) const
{
    int index = 0;
    return FindScreenGroupByName(name, index) && ReportObject(m_screenGroups, index, group);
}

int CQuestionnaire::GetScreensCount() const
{
    // A screen counts only if it is live and belongs to a live group, and the group index is
    // checked before it is used. Of five screens, one deleted and two in a deleted group, two are
    // counted, so IsScreenGenerated can be false although the list is not empty.
    return static_cast<int>(std::ranges::count_if(m_screens, [this](const auto& screen) {
        return !screen->IsDeleted() && IsValidIndex(m_screenGroups, screen->GetGroup()) &&
               !GetScreenGroup(screen->GetGroup()).IsDeleted();
    }));
}

bool CQuestionnaire::IsScreenGenerated() const
{
    return IsUsingDOMScreens() ? GetDOMElementCount() > 0 : GetScreensCount() > 0;
}

}  // namespace velto
