#pragma once

#include <cstdint>
#include <memory>

#include "routing/condition.h"

// Reads a condition tree out of a script that has a shape which the assisted editor can show.

namespace velto {

/// The questionnaire's recogniser is the basic one. A routing's also knows HasDK and HasNA, and joins alternative Has
/// tests of one question.
enum class Recogniser { Basic, Extended };

/// Null for a script that does not compile, has another shape or nests blocks more than two deep.
std::unique_ptr<CConditionVirtual> RecognizeScript(const CString& script, const CQuestionnaire& questionnaire,
                                                   int32_t questionId, Recogniser recogniser);

/// The test that begins at `position` of the postfix stack, or null. `position` moves behind it, and `key` is the place
/// of the token that gives its result.
std::unique_ptr<CCondition> IsConditionRecognized(const CPrecompiledScript& script, int& position,
                                                  const CQuestionnaire& questionnaire, Recogniser recogniser, int& key);

/// Joins a lower and an upper bound of one question into one interval test.
void SimplifyBlockWithIntervalConditions(std::unique_ptr<CConditionVirtual>& node);
/// Joins the Has tests of one question in an OR block.
void SimplifyBlockWithClosedConditions(std::unique_ptr<CConditionVirtual>& node);

}  // namespace velto
