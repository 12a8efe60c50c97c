// Variables, declarations, assignments, labels and returns.

#include <algorithm>
#include <iterator>

#include "script/precompiled_module.h"
#include "script/stack_compiler.h"
#include "script/token_run_value.h"

namespace velto {
namespace {

using Kind = CVariablePosition::Kind;

// A null token gives false, so callers pass the result of Ahead without checking it.
bool IsEqualOrAffectator(const CToken* token)
{
    return token &&
           (token->Is(TokenType::Comparison, ComparisonId::Equal) || token->GetType() == TokenType::Assignment);
}

/// Properties and methods need a dot, so their words are free to name variables and labels too.
bool IsMemberWord(const CToken& token)
{
    return token.GetType() == TokenType::Property || token.GetType() == TokenType::Method;
}

// The upper-case string matches the form in which RenameMemberWord looks a word up in m_labels.
void Rename(CToken& token, TokenType type, KeywordValue id)
{
    token.RevertToFirstHomonym({type, id});
    token.SetString(ToUpper(token.GetString()));
}

}  // namespace

// A line that ends in a dot goes on with the member on the next line, so its operands stay as they
// are. In other cases the bare argument is reduced first, because the tests below look at the
// operands that remain.
bool CStackCompiler::TakeEndOfLine(List& list, CToken& token)
{
    token.SetAddToStack(false);
    const bool memberFollows = !list.operands.IsEmpty() && list.operands.Top().GetType() == TokenType::Dot;
    if (!memberFollows && !ReduceBareArgument(list))
        return false;
    // Copied after the reduction. While it is set, IsAssignmentNext takes an equals sign on the
    // next line as a comparison.
    list.functionOnThisLine = list.hasBareArgument;

    // The value of a call on the last line is kept: it is the value of the list.
    if (!list.operands.IsEmpty() && list.index < list.lastCode && m_language.IsUsableAsProcedure(list.operands.Top())) {
        // Left in place, this value would make the next line fail if it assigns a variable,
        // declares one or returns, since each of these needs an empty operand list.
        list.operands.Pop();
        list.expectsValue = true;
    }
    return true;
}

// Either compiles a whole assignment, when an equals sign that assigns comes next, or hands the
// variable on as a value. A module variable is bound first, which turns `name` into the key for
// the lookup.
bool CStackCompiler::TakeVariable(List& list, CToken& token)
{
    CString name = token.GetString();
    if (token.GetId<ScopeId>() == ScopeId::Module && !BindModuleVariable(list, token, name))
        return false;
    const CVariablePosition* variable = m_variables.Find(name);
    if (!variable)
        return Fail(ScriptError::UndefinedVariable, token);

    // The declaration token holds the type that all uses share. After `Dim x`, `x = 5` may settle
    // an unset type, while reading x fails. An outer variable with an unset type is refused even
    // when assigned.
    CToken& declaration = m_compilation.GetToken(variable->position);
    const bool assigned = IsAssignmentNext(list);
    if (declaration.GetValueType() == ValueType::Unset && (!assigned || variable->kind == Kind::Outer))
        return Fail(ScriptError::UninitialisedVariable, token);
    if (assigned)
        return list.operands.IsEmpty() ? AssignVariable(list, declaration)
                                       : Fail(ScriptError::UnexpectedAssignment, token);

    token.AddParameter(variable->position);
    token.SetResultLike(declaration);
    token.SetQuestion(-1);
    TakeExtensibleValue(list, token);
    return true;
}

/// Makes `name` the qualified name of the variable and, where the module exports it, enters it under that name.
bool CStackCompiler::BindModuleVariable(List& list, const CToken& token, CString& name)
{
    if (list.operands.IsEmpty() || list.operands.Top().GetType() != TokenType::Definition)
        return Fail(ScriptError::ModuleExpected, token);
    CToken& moduleName = list.operands.Pop();
    // Module M and variable x give the key "M::x", which keeps the variable apart from a plain x
    // in m_variables.
    name = Formatted(u"%s::%s", moduleName.GetString(), token.GetString());

    // A placeholder binds its slot when it runs, so one in another branch is of no use here.
    const CVariablePosition* known = m_variables.Find(name);
    if (known && known->branch == m_branch)
        return true;

    const CPrecompiledModule* module = m_script.FindModule(moduleName.GetString());
    if (!module)
        return Fail(ScriptError::ModuleExpected, moduleName);
    const int* position = FindByName(module->GetExportedVariables(), token.GetString());
    // Not an error yet: TakeVariable looks the qualified name up next and reports
    // UndefinedVariable if it finds nothing.
    if (!position || !IsValidIndex(module->GetTokens(), *position))
        return true;

    // The module name goes on the stack ahead of the placeholder, which refers to it by its order.
    Place(moduleName);
    CToken& placeholder =
        m_compilation.CopyToken(known ? m_compilation.GetToken(known->position) : *At(module->GetTokens(), *position));
    placeholder.SetType(TokenType::Placeholder);
    placeholder.SetString(token.GetString());
    placeholder.AddParameter(moduleName.GetOrder());
    Place(placeholder);
    // Replaces an entry from another branch, so later uses in this branch find the new
    // placeholder.
    m_variables.Set(name, {placeholder.GetOrder(), Kind::OfModule, m_branch});
    return true;
}

// Compiles `Dim name As type = value`, where the type and the value are optional. The declaration
// token carries the variable's name in its own string; the word after it is only checked and
// stepped over.
bool CStackCompiler::TakeDeclaration(List& list, CToken& declaration)
{
    const auto id = declaration.GetId<DeclarationId>();
    if (id == DeclarationId::Counter) {
        Place(declaration);
        return true;
    }
    if ((id != DeclarationId::Dim && id != DeclarationId::ExportedDim) || !list.operands.IsEmpty())
        return Fail(ScriptError::UnexpectedDeclaration, declaration);

    const CToken* name = Ahead(list);
    if (!name)
        return Fail(ScriptError::VariableNameExpected, declaration);
    if (name->GetType() != TokenType::Variable && name->GetType() != TokenType::QuestionObject && !IsMemberWord(*name))
        return Fail(ScriptError::VariableNameExpected, *name);
    // A local variable may hide an outer one of the same name; any other known variable makes this
    // a second definition.
    if (const auto* known = m_variables.Find(declaration.GetString()); known && known->kind != Kind::Outer)
        return Fail(ScriptError::VariableAlreadyDefined, *name);

    ++list.index;
    // Placed and entered before the initial value is compiled, so in `Dim x = x + 1` the x on the
    // right is the new variable and not an outer one.
    Place(declaration);
    m_variables.Set(declaration.GetString(), {declaration.GetOrder(), Kind::Local});
    // The type clause comes first, so that an initial value is checked against the declared type.
    // Without a clause the value itself sets the type.
    return TakeTypeClause(list, declaration) &&
           (!IsEqualOrAffectator(Ahead(list)) || AssignVariable(list, declaration));
}

// The clause is optional: without `As` the result is true and the index does not move, so the
// caller can look for an equals sign at the same place.
bool CStackCompiler::TakeTypeClause(List& list, CToken& declaration)
{
    const CToken* as = Ahead(list);
    if (!as || !as->Is(TokenType::Declaration, DeclarationId::As))
        return true;
    const CToken* word = Ahead(list, 2);
    if (!word)
        return Fail(ScriptError::InvalidType, *as);

    // The word "Date" is also today's date, and has that token type.
    const bool isDate = word->Is(TokenType::DynamicDate, 0);
    if (!isDate && (word->GetType() != TokenType::Declaration || word->GetFunctionID() <= 0))
        return Fail(ScriptError::InvalidType, *word);
    CVeltoLanguage::SetValueFromObjectType(declaration, isDate ? ObjectType::Date : word->GetId<ObjectType>(), nullptr);
    list.index += 2;
    return true;
}

bool CStackCompiler::IsAssignmentNext(const List& list) const
{
    // An operand that a waiting call takes is compared, as it is on the line of the call.
    return !list.nested && !list.functionOnThisLine && !list.hasBareArgument && IsEqualOrAffectator(Ahead(list));
}

// Expects the index on the token before the equals sign and leaves it on the last token of the
// value. With the equals sign at 5 and the end of the line at 9, the value is the range 6 to 9,
// end excluded, and the index becomes 8. `equals` is set even when the value fails.
CToken* CStackCompiler::CompileAssignedValue(List& list, CToken*& equals)
{
    equals = &Token(++list.index);
    const Range value = {list.index + 1, FindEndOfLine(list)};
    list.index = value.end - 1;
    list.expectsValue = true;
    return CompileValue(value, false, *equals);
}

bool CStackCompiler::AssignVariable(List& list, CToken& declaration)
{
    CToken* equals = nullptr;
    CToken* value = CompileAssignedValue(list, equals);
    if (!value || !CheckAffectation(*equals, declaration, value))
        return false;
    declaration.SetQuestion(-1);
    equals->SetType(TokenType::Assignment);
    equals->SetValue(AssignmentId::Plain);
    equals->AddParameter(declaration.GetOrder());
    // Read only after CheckAffectation, which may have put a conversion in the place of the value.
    equals->AddParameter(value->GetOrder());
    Place(*equals);
    return true;
}

/// `dictionary["key"] = value` is `dictionary.Set("key", value)`.
bool CStackCompiler::AssignDictionaryMember(List& list)
{
    const CToken& accessor = list.operands.Pop();
    // Cuts the stack back to the accessor's order, since the member was compiled as a read. The
    // accessor's parameters are still needed and are copied below.
    m_compilation.TruncateFinalStack(accessor.GetOrder());

    CToken* equals = nullptr;
    const CToken* value = CompileAssignedValue(list, equals);
    if (!value)
        return false;
    if (!CTokenRunValue::IsBasicType(value->GetValueType()))
        return Fail(ScriptError::InvalidType, *equals);

    const CString prototype =
        CString(static_cast<char16_t>(ParameterCode::String)) + static_cast<char16_t>(ParameterCode::AnyValue);
    CToken& set = m_compilation.NewToken({TokenType::Modifier, ModifierId::Set, ObjectType::DictionaryOrVariant,
                                          prototype, ObjectType::Dictionary, &CVeltoLanguage::RunModifierDictionary},
                                         *equals);
    // Parameters go in the order of the call: those of the accessor first, the new value last.
    set.CopyParameters(accessor);
    set.AddParameter(value->GetOrder());
    Place(set);
    return true;
}

// The property token itself serves as the assignment: it takes the value as a further parameter
// and is placed after it.
bool CStackCompiler::AssignProperty(List& list, CToken& property)
{
    CToken* equals = nullptr;
    CToken* value = CompileAssignedValue(list, equals);
    if (!value || !CheckAffectation(*equals, property, value))
        return false;
    property.SetType(TokenType::Property);
    property.AddParameter(value->GetOrder());
    Place(property);
    return true;
}

// The first value assigned to a target without a type gives it one; later values must fit that
// type. Where a variant has to be converted, `value` is redirected to the conversion, so callers
// must use the pointer as it stands afterwards.
bool CStackCompiler::CheckAffectation(const CToken& assignment, CToken& target, CToken*& value)
{
    if (target.GetValueType() == ValueType::Unset)
        target.SetResultLike(*value);
    bool allowed = false;
    const CVeltoLanguage::VariantConversion* conversion = CVeltoLanguage::FindAssignment(target, *value, allowed);
    if (!allowed)
        return Fail(ScriptError::VariableTypeChange, assignment);
    // Allowed without a conversion means that the value fits as it is.
    if (!conversion)
        return true;

    CToken& method = m_compilation.NewToken({TokenType::Method, conversion->id, ObjectType::Variant, CString(),
                                             conversion->target, &CVeltoLanguage::RunMethodVariantConversion},
                                            *value);
    method.SetString(conversion->name);
    method.SetResultLike(target);
    method.AddParameter(value->GetOrder());
    Place(method);
    value = &method;
    return true;
}

bool CStackCompiler::TakeJump(List& list, CToken& token)
{
    const auto id = token.GetId<JumpId>();
    if (id == JumpId::Return)
        return TakeReturn(list, token);
    if (id == JumpId::Goto)
        return TakeGoto(list, token);
    if (id != JumpId::Label || list.nested)
        return Fail(ScriptError::InvalidExpression, token);

    Place(token);
    m_labels.insert(token.GetString());
    // Code after a label can be reached by a jump that skips the lines above, so module
    // placeholders bound there no longer count and BindModuleVariable makes new ones.
    ++m_branch;
    if (const CToken* next = Ahead(list); next && next->GetType() == TokenType::Colon)
        ++list.index;
    return true;
}

bool CStackCompiler::TakeGoto(List& list, CToken& token)
{
    CToken* target = Ahead(list);
    if (!target || !(target->Is(TokenType::Jump, JumpId::GotoTarget) || IsMemberWord(*target)))
        return Fail(ScriptError::InvalidLabel, token);
    Rename(*target, TokenType::Jump, JumpId::GotoTarget);
    Place(*target);
    // Entered even if the label has not been met yet. After `Goto Left`, RenameMemberWord finds
    // "LEFT" here and can turn a later `Left` from a method into a label.
    m_labels.insert(target->GetString());
    ++list.index;
    return true;
}

bool CStackCompiler::TakeReturn(List& list, CToken& token)
{
    if (!list.operands.IsEmpty())
        return Fail(ScriptError::UnexpectedValue, token);
    const int endOfLine = FindEndOfLine(list);
    const CToken* value = CompileValue({list.index + 1, endOfLine}, !ReturnsObject(), token);
    if (!value)
        return false;
    PlaceJump(token, JumpId::Return, {value->GetOrder()});
    list.index = endOfLine - 1;
    return true;
}

// A variable wins over a label of the same name. False leaves the token as the member word it was.
bool CStackCompiler::RenameMemberWord(CToken& token)
{
    if (m_variables.Find(token.GetString()))
        Rename(token, TokenType::Variable, ScopeId::Script);
    else if (m_labels.contains(ToUpper(token.GetString())))
        Rename(token, TokenType::Jump, JumpId::Label);
    else
        return false;
    return true;
}

}  // namespace velto
