#pragma once

// What copying screens and pages into another questionnaire shares between the insert and the import, and what
// taking questions off screens shares between a module's removal and a template's.

#include <memory>

#include "merge/merge_questionnaire.h"

namespace velto {

class CEcran;
class CEcranVirtual;
class CQuestionnaire;
class CScreenGroup;

namespace screen_copies {

/// The target index of a source resource; -1 when it was not taken or had none.
int MappedResource(int sourceIndex, const CMergeQuestionnaire::ResourceMap& resources);

/// Whether the screen or page shows one of the questions.
bool ShowsAny(const CEcranVirtual& screen, const CQuestionnaire& questionnaire, const CMergeQuestionnaire::IdSet& ids);

/// Marks deleted the screen's elements of those questions, and the screen itself when it then shows no question.
void TakeQuestionsOff(CEcran& screen, const CMergeQuestionnaire::IdSet& questionIds,
                      const CQuestionnaire& questionnaire);

/// Adds a copied screen, numbering its elements that have no id yet. Gives its index.
int AddScreen(CQuestionnaire& target, std::unique_ptr<CEcran> screen);

/// The target group of that name or, failing that, the first one. A target without a group first gets one made from
/// the source group's settings.
int GroupFor(CQuestionnaire& target, const CScreenGroup& sourceGroup);
int GroupFor(CQuestionnaire& target, const CString& name, const CScreenGroup* sourceGroup);

/// A new target group with the settings and the name of the source group.
int CopyGroup(CQuestionnaire& target, const CScreenGroup& sourceGroup);

}  // namespace screen_copies
}  // namespace velto
