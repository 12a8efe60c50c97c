#pragma once

#include <array>
#include <optional>
#include <unordered_set>

#include "script/variable_table.h"
#include "script/velto_language.h"

namespace velto {

/// Turns the tokens of one script, function or module into its postfix stack, checking types on the way.
///
/// It makes one pass, recursive for groups and for the parts of statements. All operators associate to the left, so one
/// pending operator for each precedence level is all the memory that it needs. The first error ends the pass.
class CStackCompiler {
public:
    /// Compiles the modules of a tokenized script, its own code and then its functions.
    static bool CreateAllStacks(CVeltoLanguage& language, CPrecompiledScript& script, bool emptyAllowed,
                                ScriptFault& fault);

private:
    /// Source tokens from `begin` up to, not including, `end`.
    struct Range {
        int begin = 0;
        int end = 0;
    };
    /// From the tightest to the loosest.
    enum Level { kMultiplicative, kAdditive, kComparison, kLogic, kLevelCount };
    /// The jumps of a loop body that wait for their targets.
    struct LoopJumps {
        TokenList breaks;
        TokenList continues;
    };

    /// The state of the pass over one range.
    struct List {
        List(Range range, COperandStack& stack) : index(range.begin), end(range.end), operands(stack) {}

        int index;  ///< The token in hand. A step that reads further leaves it on the last token that it has used.
        int end;
        int lastCode = -1;  ///< The last token that is neither inactive nor an end of line.
        COperandStack& operands;
        bool nested = false;          ///< Part of an expression: "=" compares, and no label may stand here.
        bool resolveObjects = false;  ///< An object left at the end gives way to its implicit property.

        bool expectsValue = true;
        std::array<CToken*, kLevelCount> operators = {};
        CToken* function = nullptr;  ///< A call that waits for its arguments.
        bool functionOnThisLine = false;
        bool hasBareArgument = false;  ///< The call takes the top operand, once its indices and properties are read.

        LoopJumps* loop = nullptr;
        CToken* condition = nullptr;  ///< In an "If" body: the test whose branch is being compiled.
        CToken* openElse = nullptr;
        TokenList jumpsToEnd;
    };

    CStackCompiler(CVeltoLanguage& language, CPrecompiledScript& script, ScriptFault& fault);

    // The whole script (compile.cpp)
    /// `definer` has compiled the script or module that defines this function; null for anything but a function.
    bool CompileAll(bool emptyAllowed, const CStackCompiler* definer);
    bool CompileModules(const CPrecompiledScript& owner);
    bool CompileOwnCode(const CStackCompiler* definer, COperandStack& operands);
    bool CompileFunctions();
    using NamedVariable = NameMap<CVariablePosition>::value_type;
    void PlaceParametersAndGlobals(const CPrecompiledFunction& function, const CStackCompiler& definer);
    std::vector<const NamedVariable*> FindNamedVariables(const NameMap<CVariablePosition>& variables) const;
    bool CheckReturnValue(COperandStack& operands, ObjectType returnType);
    void ResolveGotoTargets();
    void PlaceExportedVariables();

    // The pass and expressions (expression_compiler.cpp)
    bool CreateStack(List& list);
    /// CreateStack in a scope of its own, unless that would nest too deeply.
    bool CompileInner(List& list, const CToken& opener);
    /// The one value of an expression, or null; any other number of values is `error` at `owner`.
    CToken* CompileValue(Range range, bool resolveObjects, const CToken& owner,
                         int error = ScriptError::InvalidExpression);
    bool TakeWhereValueIsExpected(List& list, CToken& token);
    bool TakeWhereOperatorIsExpected(List& list, CToken& token);
    bool FinishList(List& list);
    bool TakeValue(List& list, CToken& token, ValueType type, int16_t dimension);
    /// Places a variable or an object, which a waiting call takes only with the indices and properties behind it.
    void TakeExtensibleValue(List& list, CToken& token);
    bool TakeQuestion(List& list, CToken& token);
    bool TakeGroup(List& list, CToken& parenthesis);
    bool TakeIndex(List& list, CToken& bracket);
    bool ReduceIndice(List& list, CToken& bracket);
    bool TakeMember(List& list, CToken& member, bool isProperty);
    bool TakeFunction(List& list, CToken& call);
    bool TakeUserFunction(List& list, CToken& call);
    bool ReduceUnary(List& list, COperandStack& arguments);
    bool ReduceBareArgument(List& list);

    // Two-operand operators (operator_compiler.cpp)
    bool TakeOperator(List& list, CToken& token, Level level);
    bool TakeNegativeNumber(List& list, CToken& number);
    bool TakeSeparator(List& list, CToken& separator);
    /// Reduces the pending operators of the level and of the tighter ones.
    bool ReduceOperators(List& list, Level level);
    bool ReduceOperator(CToken& token, CToken*& left, CToken*& right);
    bool ReduceComparator(CToken& token, CToken*& left, CToken*& right);
    bool ReduceLogic(CToken& token, const CToken& left, const CToken& right);

    // Variables, assignments and jumps (statement_compiler.cpp)
    bool TakeEndOfLine(List& list, CToken& token);
    bool TakeVariable(List& list, CToken& token);
    bool BindModuleVariable(List& list, const CToken& token, CString& name);
    bool TakeDeclaration(List& list, CToken& declaration);
    bool TakeTypeClause(List& list, CToken& declaration);
    /// True when an "=" follows that assigns to the token in hand.
    bool IsAssignmentNext(const List& list) const;
    /// Compiles what follows the "=" after the token in hand; null on failure.
    CToken* CompileAssignedValue(List& list, CToken*& equals);
    bool AssignVariable(List& list, CToken& declaration);
    bool AssignDictionaryMember(List& list);
    bool AssignProperty(List& list, CToken& property);
    /// Checks a value against its target, which it may give a first type, and converts the value where needed.
    bool CheckAffectation(const CToken& assignment, CToken& target, CToken*& value);
    bool TakeJump(List& list, CToken& token);
    bool TakeGoto(List& list, CToken& token);
    bool TakeReturn(List& list, CToken& token);
    /// True in a function whose result is the object itself, not its implicit property.
    bool ReturnsObject() const;
    /// Makes a property or method word the variable or label of that name, if there is one.
    bool RenameMemberWord(CToken& token);

    // Conditions and loops (block_compiler.cpp)
    bool TakeConditionWord(List& list, CToken& token);
    bool ReduceIf(List& list, CToken& token);
    bool TakeElse(List& list, CToken& token);
    bool TakeLoopWord(List& list, CToken& token);
    bool ReduceWhile(List& list, CToken& token);
    bool ReduceFor(List& list, CToken& token);
    bool CompileForHead(List& list, CToken& token, CToken*& test);
    bool AnalyseOldFor(List& list, CToken& token);
    bool ReduceOldFor(CToken& token, COperandStack& operands);
    CToken* CompileCondition(Range range, const CToken& owner);
    bool CompileLoopBody(Range range, const CToken& owner, LoopJumps& jumps);
    void PlaceJump(CToken& token, JumpId id, std::initializer_list<int> parameters = {});

    // Searching the source tokens
    CToken& Token(int index) const { return *At(m_script.GetTokens(), index); }
    /// The token at an offset from the one in hand; null past the end of the list.
    CToken* Ahead(const List& list, int offset = 1) const
    {
        return list.index + offset < list.end ? &Token(list.index + offset) : nullptr;
    }
    /// The end of line after the token in hand, or the end of the list.
    int FindEndOfLine(const List& list) const;
    /// The first such word on the rest of the line.
    template <class Id>
    std::optional<int> FindTokenType(const List& list, TokenType type, Id id) const
    {
        for (int index = list.index + 1; index < list.end && Token(index).GetType() != TokenType::EndOfLine; ++index) {
            if (Token(index).Is(type, id))
                return index;
        }
        return std::nullopt;
    }
    /// The token that closes what is open behind the token in hand.
    template <class Id>
    std::optional<int> FindSubList(const List& list, TokenType type, Id open, Id close) const
    {
        int depth = 1;
        for (int index = list.index + 1; index < list.end; ++index) {
            const CToken& token = Token(index);
            if (token.GetType() != type || !token.IsAddToStack())
                continue;
            depth += token.Is(type, open) - token.Is(type, close);
            if (depth == 0)
                return index;
        }
        return std::nullopt;
    }

    void Place(CToken& token) { m_compilation.AddToFinalStack(token); }
    void PlaceAndPush(COperandStack& operands, CToken& token);
    /// Fails for a dot, a separator or a stray word, which stand among the operands but have no value.
    bool RequireValue(const CToken& operand);
    bool Fail(int code, const CToken& token) { return m_compilation.Fail(code, token); }
    /// After a dialect's refusal: keeps its error, or reports `code` when it gave none.
    bool FailUnlessReported(int code, const CToken& token);

    CVeltoLanguage& m_language;
    CPrecompiledScript& m_script;
    ScriptFault& m_fault;
    CCompilation m_compilation;
    CVariableTable m_variables;
    std::unordered_set<CString> m_labels;  ///< In upper case.
    int m_depth = 0;
    int m_branch = 0;  ///< Counts the places at which a jump enters a list midway.
};

}  // namespace velto
