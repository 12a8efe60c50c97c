#pragma once

#include <cstdint>
#include <vector>

namespace velto {

class CDOMElement;
class CQuestion;
class CQuestionnaire;

/// The merging-page element id of a question whose page stands alone.
inline constexpr int32_t kNotMerged = -1;

/// Gives the id of a merging page to every question that it shows. Any other element is left alone.
void ClaimMergedQuestions(CQuestionnaire& questionnaire, const CDOMElement& element);

/// Deletes all DOM elements, and with them the merging pages that questions name.
void DiscardPages(CQuestionnaire& questionnaire);

/// Makes the pages of questions that have just been moved, given in their new order, join or leave merging pages.
/// Afterwards each question names the merging page that holds its page. False when a single moved question or one of
/// its neighbours has no page, or when the last page of a deserted merging page has no question.
bool RearrangePagesAfterMove(CQuestionnaire& questionnaire, const std::vector<CQuestion*>& moved);

}  // namespace velto
