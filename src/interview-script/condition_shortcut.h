#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "script/precompiled_script.h"
#include "script/token_run_value.h"

namespace velto {

class CMasqueLanguage;

/// The run of a script that only compares the values of questions that it names with each other and with numbers or
/// sets of numbers, and joins the comparisons with "And" and "Or", as most routing conditions do: "^1^ Has {5} And
/// ^2^ >= 18". Conditions run by the thousand on each page, and most of the cost of walking their stacks was the walk.
///
/// It walks no stack and allocates no values for the tokens: each question's value is read straight into the one
/// value that the comparison reads. Each value is read through the functions that the walk calls, in the walk's order,
/// so the result is the same, and the tokens still count against the run limit as they would in the walk.
class CConditionShortcut : public CScriptShortcut {
public:
    /// Null when the stack holds anything else, or any function or module.
    static std::unique_ptr<const CConditionShortcut> Find(const CPrecompiledScript& script);

    /// What the walk of the stack would give; it sets no error code, as no token of such a stack does. Nothing when the
    /// walk must run after all: the questionnaire has lost a question that the script was compiled for, or the run
    /// limit is shorter than the stack.
    std::optional<bool> Run(CMasqueLanguage& dialect, CTokenRunValue& result, int runContext) const;

private:
    enum class StepKind : uint8_t { Value, Constant, Comparison, Logic };
    struct Step {
        StepKind kind;
        int16_t id = 0;  ///< Of the comparison or the logic word.
        /// The question index of a value; the constant's place in m_constants; for a comparison, which of the two
        /// values before it is the left one.
        int operand = -1;
    };
    /// A comparison's or a logic word's result: a number 1 or 0, or a boolean.
    struct Truth {
        bool holds;
        bool isBoolean;
    };
    /// The most tokens of a stack that is run this way. Conditions are short; the bound keeps the run's own tables on
    /// its stack.
    static constexpr int kLongestStack = 64;

    CConditionShortcut() = default;

    std::vector<Step> m_steps;
    std::vector<std::unique_ptr<const CTokenRunValue>> m_constants;
    int m_tokenCount = 0;
    int m_highestQuestion = -1;
    bool m_readsValues = false;
};

}  // namespace velto
