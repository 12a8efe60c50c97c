#pragma once

#include <cstdint>
#include <memory>
#include <unordered_map>

#include "script/global_values.h"
#include "script/value_sets.h"
#include "script/velto_language.h"

namespace velto {

/// Borrows storage for one invocation from the thread's spare records. An interview runs thousands of small scripts,
/// which would otherwise spend more on allocating their values than on computing them.
class CBorrowedValues {
public:
    CBorrowedValues();
    CBorrowedValues(const CBorrowedValues&) = delete;
    CBorrowedValues& operator=(const CBorrowedValues&) = delete;
    ~CBorrowedValues();

    CPrecompiledScript::CGlobalValues& Get() const { return *m_values; }

private:
    std::unique_ptr<CPrecompiledScript::CGlobalValues> m_values;
};

/// Walks one postfix stack over the values allocated for it. It only reads the compiled script.
class CEvaluator {
public:
    using Values = CPrecompiledScript::CGlobalValues;

    /// `run` holds the variables of the main script and its modules; `frame` is the invocation to execute.
    /// `runSteps` gathers the steps of the invocations of the run that have ended; a call hands it on to the function
    /// that it runs. Null starts a count of its own.
    CEvaluator(CVeltoLanguage& language, Values& run, Values& frame, int& error, int depth,
               int64_t* runSteps = nullptr);

    /// Runs the whole stack. False when the run is stopped.
    bool RunStack();
    /// Runs the token at `index`, moves on to the next one and counts the step.
    bool RunToken(int& index, int64_t& steps);

private:
    /// The slot in which a variable is declared.
    struct Variable {
        Values* owner;
        int position;

        CTokenRunValue& Value() const { return *owner->slots[position]; }
    };
    using Operation = bool (CVeltoLanguage::*)(int, const TokenList&, SlotList&, int&);

    /// The slot of a place in this stack. The places come from the compiled script; the one check left compares with
    /// the count of the stack that the walk keeps at hand, where a check of the vector reloaded its bounds each time.
    CTokenRunValue*& SlotAt(int place) const
    {
        if (static_cast<unsigned>(place) >= m_count) [[unlikely]]
            OutsideStack();
        return m_slotData[place];
    }
    CTokenRunValue& Operand(const CToken& token, int operand) const { return *SlotAt(token.GetParameter(operand)); }
    [[noreturn, gnu::cold]] static void OutsideStack();
    static Variable Resolve(Values& frame, int position);
    /// Resolve for a place of this stack.
    Variable ResolveHere(int position) const;
    /// The value of a variable that ResolveHere gave.
    CTokenRunValue& ValueOf(Variable variable) const
    {
        return variable.owner == &m_frame ? *m_slotData[variable.position] : variable.Value();
    }

    bool RunValueToken(int index, const CToken& token);
    bool RunOperation(Operation operation, int index);
    [[gnu::noinline]] void MixOrigins(int index, CTokenRunValue& result) const;
    void RunOperator(int index, const CToken& token);
    void RunLogic(int index, const CToken& token);
    void RunIndice(int index, const CToken& token);
    void RunAccessor(int index, const CToken& token);
    void RunDateSet(const CToken& token, CTokenRunValue& result);
    void RunJsonLiteral(const CToken& token, CTokenRunValue& result);

    void RunDeclaration(int index, const CToken& token);
    void RunVariable(int index, const CToken& token);
    bool RunAffectator(const CToken& token);
    void Assign(const CToken& token, Variable target, CTokenRunValue& source);
    bool AssignElsewhere(const CToken& token, Variable target);
    bool KeepDeclaredTypes(const CToken& call, const CPrecompiledFunction& function, Values& callee);
    void Increment(int counter);
    void RunSetVariable(const CToken& token);
    /// These two give the index of the token that runs next.
    int RunFor(int index, const CToken& token);
    int RunJumpIfSuperior(int index, const CToken& token);
    /// The set that the "ForSet" token at `index` gathers. Apart, so that the walk of the stack does not carry it.
    GrowingNumberSet& SetOf(int index);

    // Functions and modules (evaluator_calls.cpp)
    Values* FindValuesOf(const CPrecompiledModule* module) const;
    bool BindModuleVariable(Values& frame, int index) const;
    static void Bind(Values& frame, int index, Variable variable);
    void BindArguments(const CToken& call, const CPrecompiledFunction& function, Values& callee);
    bool BindGlobals(const CPrecompiledFunction& function, Values& callee) const;
    bool RunUserFunction(int index, const CToken& call);

    CVeltoLanguage& m_language;
    Values& m_run;
    Values& m_frame;
    const TokenList& m_tokens;
    SlotList& m_slots;
    /// The tokens and the slots of the stack, and its count. Nothing resizes either table while the walk runs.
    CToken* const* m_tokenData;
    CTokenRunValue** m_slotData;
    unsigned m_count;
    int& m_error;
    int m_depth;
    int64_t m_ownRunSteps = 0;
    int64_t* m_runSteps;
    /// The sets that "ForSet" tokens gather, by the index of the token. Made by the first such loop: most scripts have
    /// none, and run too briefly to pay for an empty map.
    std::unique_ptr<std::unordered_map<int, GrowingNumberSet>> m_sets;
};

inline CEvaluator::Variable CEvaluator::Resolve(Values& frame, int position)
{
    const Values::Link& link = frame.links[position];
    return link.owner ? Variable{link.owner, link.position} : Variable{&frame, position};
}

inline CEvaluator::Variable CEvaluator::ResolveHere(int position) const
{
    // The frame has a link and a value for each slot, at least as many as the stack has tokens.
    if (static_cast<unsigned>(position) >= m_count) [[unlikely]]
        OutsideStack();
    const Values::Link& link = m_frame.links.data()[position];
    return link.owner ? Variable{link.owner, link.position} : Variable{&m_frame, position};
}

}  // namespace velto
