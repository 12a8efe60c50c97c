// Removing what has been flagged deleted. Questions, routings and DOM elements stay: the stores still need them.

#include "model/question.h"
#include "questionnaire/list_helpers.h"
#include "questionnaire/questionnaire.h"
#include "screens/ecran.h"
#include "screens/screen_group.h"

namespace velto {
namespace {

constexpr int kNoGroup = -1;

void RemoveDeletedResponses(CQuestion& question)
{
    for (int index = question.GetNbreModalite() - 1; index >= 0; --index) {
        if (question.GetModalite(index).IsDeleted())
            question.RemoveModalite(index);
    }
}

/// Empties the groups that stay. Gives the new index for each former one, kNoGroup for a group that has gone.
std::vector<int> RemoveDeletedGroups(std::vector<std::unique_ptr<CScreenGroup>>& groups)
{
    std::vector<int> newIndexes;
    int kept = 0;
    for (const auto& group : groups) {
        group->RemoveScreenReferences();
        newIndexes.push_back(group->IsDeleted() ? kNoGroup : kept++);
    }
    std::erase_if(groups, [](const auto& group) { return group->IsDeleted(); });
    return newIndexes;
}

}  // namespace

void CQuestionnaire::RemoveDeletedObjects()
{
    for (const auto& question : m_questions)
        RemoveDeletedResponses(*question);

    const std::vector<int> newGroups = RemoveDeletedGroups(m_screenGroups);
    for (std::unique_ptr<CEcran>& screen : std::exchange(m_screens, {})) {
        const int former = screen->GetGroup();
        if (former != kNoGroup)
            screen->SetGroup(IsValidIndex(newGroups, former) ? newGroups[former] : kNoGroup);
        else if (!m_screenGroups.empty())
            screen->SetGroup(0);
        const int group = screen->GetGroup();
        if (screen->IsDeleted() || (former != kNoGroup && group == kNoGroup))
            continue;

        screen->RemoveElementsIf([](const CElement& element) { return element.EstSupprime() || element.IsDeleted(); });
        const int index = AppendTo(m_screens, std::move(screen));
        if (group != kNoGroup)
            GetAdrScreenGroup(group)->AddScreen(index);
    }
}

}  // namespace velto
