#pragma once

#include <cstdint>
#include <optional>
#include <set>
#include <vector>

#include "platform/string.h"
#include "screens/screen_element_type.h"

namespace velto {

class CElementVirtual;
class CMasqueSaisie;
class CQuestionnaire;

/// A screen ("écran") of either kind: a classic screen or a DOM page.
class CEcranVirtual {
public:
    virtual ~CEcranVirtual() = default;

    /// Finds the element of that type for an entry, a question and a response; `found` is null when there is none.
    virtual bool FindControl(ScreenElementType type, int entry, int32_t questionId, int32_t responseCode,
                             CElementVirtual*& found) = 0;
    /// Adds the entry positions that the screen shows or depends on.
    virtual void FindEntryPositions(std::set<int>& entries, const CMasqueSaisie& interview) const = 0;
    /// Whether the screen is meant for the question.
    virtual bool EstPourCodeQuestion(int32_t questionId, const CQuestionnaire& questionnaire) const = 0;
    /// Adds the ids of the questions that the screen uses.
    virtual void GetUsedQuestionIDs(std::set<int32_t>& ids, const CQuestionnaire& questionnaire) const = 0;
    /// Adds the ids of the questions whose answers can change the screen while it shows `entries`.
    virtual void FindLiveRoutingTriggers(std::set<int32_t>& questionIds, const CMasqueSaisie* interview,
                                         const std::vector<int>& entries) const = 0;

protected:
    CEcranVirtual() = default;
    CEcranVirtual(const CEcranVirtual&) = default;
    CEcranVirtual& operator=(const CEcranVirtual&) = default;

    /// The shortcuts of the questions used, in questionnaire order; nothing when one of them no longer exists.
    std::optional<CString> JoinUsedShortcuts(const CQuestionnaire& questionnaire) const;
};

}  // namespace velto
