#include "interview-script/condition_shortcut.h"

#include <algorithm>
#include <new>
#include <stdexcept>

#include "interview-script/masque_language.h"
#include "interview/masque_saisie.h"
#include "questionnaire/questionnaire.h"
#include "script/run_budget.h"

namespace velto {
namespace {

/// The values that the runs of a thread read answers into. They are kept from run to run, as the walk keeps its
/// storage, so that an answer is read into a buffer that is there already.
struct ReadValues {
    CTokenRunValue values[2];
    bool inUse = false;
};

[[gnu::noinline]] ReadValues& ThisThreadsValues()
{
    thread_local ReadValues values;
    return values;
}

/// Lends the thread's values to one run.
class CLentValues {
public:
    explicit CLentValues(ReadValues& values) : m_values(values) { m_values.inUse = true; }
    CLentValues(const CLentValues&) = delete;
    CLentValues& operator=(const CLentValues&) = delete;
    ~CLentValues() { m_values.inUse = false; }

private:
    ReadValues& m_values;
};

}  // namespace

std::unique_ptr<const CConditionShortcut> CConditionShortcut::Find(const CPrecompiledScript& script)
{
    // Modules run code of their own before the script, and functions are called through the walk.
    if (script.IsFunction() || !script.GetFunctions().empty() || !script.GetModules().empty() ||
        !script.GetModuleTable().empty())
        return nullptr;
    const TokenList& tokens = script.GetTokens();
    const int count = CountOf(tokens);
    if (count == 0 || count > kLongestStack)
        return nullptr;

    std::unique_ptr<CConditionShortcut> shortcut(new CConditionShortcut());
    // The stack is taken only where each comparison reads the two values made since the one before it, and each logic
    // word the two results before it, so that a run needs no table of the tokens' values. A question's name comes
    // before the value that it gives: in "^1^ >= 18" the number stands between them.
    int values[2] = {};
    int valueCount = 0;
    std::vector<int> objects;
    std::vector<int> truths;
    const auto takesValue = [&](int index) {
        if (valueCount == 2)
            return false;
        values[valueCount++] = index;
        return true;
    };
    for (int index = 0; index < count; ++index) {
        const CToken& token = *tokens[index];
        const int operands = token.GetParameterCount();
        switch (token.GetType()) {
        case TokenType::QuestionObject:
            // A question that the script names.
            if (token.GetQuestion() < 0 || operands != 0)
                return nullptr;
            objects.push_back(index);
            break;
        case TokenType::Property: {
            // Its "Value", and nothing else reads the name.
            const auto object = operands == 1 ? std::ranges::find(objects, token.GetParameter(0)) : objects.end();
            if (object == objects.end() || token.GetId<MasquePropertyId>() != MasquePropertyId::Value ||
                token.GetRunFunction() || !takesValue(index))
                return nullptr;
            const int question = tokens[*object]->GetQuestion();
            objects.erase(object);
            shortcut->m_steps.push_back({StepKind::Value, 0, question});
            shortcut->m_highestQuestion = std::max(shortcut->m_highestQuestion, question);
            shortcut->m_readsValues = true;
            break;
        }
        case TokenType::Number:
        case TokenType::NumberSet: {
            if (operands != 0 || !takesValue(index))
                return nullptr;
            auto constant = std::make_unique<CTokenRunValue>();
            if (token.GetType() == TokenType::Number)
                constant->SetValue(token.GetValue());
            else
                token.RunSet(*constant);
            shortcut->m_steps.push_back({StepKind::Constant, 0, CountOf(shortcut->m_constants)});
            shortcut->m_constants.push_back(std::move(constant));
            break;
        }
        case TokenType::Comparison: {
            // Either value may be the left one.
            const bool inOrder =
                operands == 2 && token.GetParameter(0) == values[0] && token.GetParameter(1) == values[1];
            const bool swapped =
                operands == 2 && token.GetParameter(0) == values[1] && token.GetParameter(1) == values[0];
            if (valueCount != 2 || (!inOrder && !swapped))
                return nullptr;
            valueCount = 0;
            truths.push_back(index);
            shortcut->m_steps.push_back(
                {StepKind::Comparison, static_cast<int16_t>(token.GetId<ComparisonId>()), inOrder ? 0 : 1});
            break;
        }
        case TokenType::Logic: {
            const int held = CountOf(truths);
            if (valueCount != 0 || operands != 2 || held < 2 || token.GetParameter(0) != truths[held - 2] ||
                token.GetParameter(1) != truths[held - 1])
                return nullptr;
            truths.resize(held - 2);
            truths.push_back(index);
            shortcut->m_steps.push_back({StepKind::Logic, static_cast<int16_t>(token.GetId<LogicId>())});
            break;
        }
        default: return nullptr;
        }
    }
    // The script's value is that of its last token.
    if (valueCount != 0 || !objects.empty() || truths.size() != 1 || truths.front() != count - 1)
        return nullptr;
    shortcut->m_tokenCount = count;
    return shortcut;
}

[[gnu::hot]] std::optional<bool> CConditionShortcut::Run(CMasqueLanguage& dialect, CTokenRunValue& result,
                                                         int runContext) const
{
    // The walk would stop at the limit, and a question index past the questionnaire names no question. Nothing that
    // reads an answer runs a script, so the thread's values are free unless something else on the thread lent them.
    const int64_t limit = dialect.m_runLimit;
    ReadValues& lent = ThisThreadsValues();
    if ((limit != CVeltoLanguage::kNoRunLimit && limit < m_tokenCount) ||
        m_highestQuestion >= dialect.m_questionnaire->GetNbreQuestion() || lent.inUse) [[unlikely]]
        return std::nullopt;

    dialect.m_runContext = runContext;
    const CLentValues lending(lent);
    CTokenRunValue* read = lent.values;
    try {
        const CRunBudget::Scope budget;
        const CTokenRunValue* values[2] = {};
        int valueCount = 0;
        Truth truths[kLongestStack / 3 + 1];
        int truthCount = 0;
        for (const Step& step : m_steps) {
            switch (step.kind) {
            case StepKind::Value: {
                // The question object gives its entry, and the property reads the entry that it names.
                CTokenRunValue& value = read[valueCount];
                value.Recycle();
                int entry = dialect.EntryOfQuestion(step.operand);
                if (entry < 0 || entry >= dialect.Interview().GetNbreReponse())
                    entry = -1;
                dialect.ReadValue(entry, dialect.QuestionIndexOf(entry, step.operand), true, MasquePropertyId::Value,
                                  value);
                values[valueCount++] = &value;
                break;
            }
            case StepKind::Constant: values[valueCount++] = m_constants[step.operand].get(); break;
            case StepKind::Comparison:
                // The operand tells which value is the left one.
                truths[truthCount++] = {CVeltoLanguage::Compares(static_cast<ComparisonId>(step.id),
                                                                 *values[step.operand], *values[1 - step.operand]),
                                        false};
                valueCount = 0;
                break;
            case StepKind::Logic: {
                // Both sides are results of comparisons or of logic words, so each is a number or a boolean 1 or 0.
                const Truth right = truths[--truthCount];
                const Truth left = truths[--truthCount];
                const auto id = static_cast<LogicId>(step.id);
                const bool holds =
                    id == LogicId::And ? left.holds && right.holds : id == LogicId::Or && (left.holds || right.holds);
                truths[truthCount++] = {holds, left.isBoolean || right.isBoolean};
                break;
            }
            }
        }
        // The walk's result is a copy of its last token's value.
        CTokenRunValue& last = read[0];
        last.Recycle();
        last.SetScalar(truths[0].isBoolean ? ValueType::Boolean : ValueType::Number, truths[0].holds ? 1 : 0);
        result.Copy(last);
        // As after each property that the walk runs.
        if (m_readsValues)
            dialect.m_resultOriginsAreExact = false;
        return true;
    } catch (const std::bad_alloc&) {
        return false;
    } catch (const std::length_error&) {
        return false;
    }
}

}  // namespace velto
