#pragma once

#include <cstdint>

#include "platform/string.h"
#include "script/value_type.h"

namespace velto {

class CQuestion;

/// The questions that a script may name, as the script compiler sees them.
class CQuestionSet {
public:
    /// The first question with exactly this shortcut.
    virtual bool FindQuestionByShortcut(const CString& shortcut, int& index, bool skipDeleted) const = 0;
    /// `index` is written only when the question is found.
    virtual bool FindQuestionById(int32_t id, int& index) const = 0;
    /// The value type and the array depth of a reference to the question at `index` (-1: a plain number).
    /// `withLoops` adds a dimension for each enclosing loop; without it, `loopValue` asks for a loop's own value.
    virtual void GetQuestionTypeAndDimension(int index, bool withLoops, ValueType& type, int16_t& dimension,
                                             bool loopValue) const = 0;
    virtual const CQuestion& GetQuestionFromSet(int index) const = 0;

protected:
    CQuestionSet() = default;
    CQuestionSet(const CQuestionSet&) = default;
    CQuestionSet& operator=(const CQuestionSet&) = default;
    virtual ~CQuestionSet() = default;
};

}  // namespace velto
