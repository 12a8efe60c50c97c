// The base language's rules for binding members to their objects and calls to their prototypes.

#include <algorithm>
#include <iterator>
#include <optional>

#include "script/call_resolver.h"
#include "script/token_run_value.h"
#include "script/velto_language.h"

namespace velto {
namespace {

/// Moves along the homonyms to the first that applies to the object.
bool BindToObject(CToken& member, const CToken& object, int& error)
{
    // The member changes in place. For a date, the "Format" rows of AddNumberMethodsAndProperties
    // fail at the Number target, and the next homonym, whose target is Date, ends the loop.
    while (!CVeltoLanguage::IsObjectOfVeltoObjectType(object, member.GetTargetObjectType())) {
        if (!member.GetHomonym()) {
            error = ScriptError::UnsupportedMember;
            return false;
        }
        member.ApplyHomonym();
    }
    // The object goes in as parameter 0, before any argument: ReduceUnaryMethod reads it back from
    // there, and ReducePrototypeAndSetReturn appends the arguments behind it.
    member.AddParameter(object.GetOrder());
    return true;
}

// A variable token holds its position in parameter 0. Any other token answers with the link it
// carries, so in a chain of modifiers the later ones still find the variable at which the chain
// began.
bool IsReferenceToVariable(const CToken& token, int& position)
{
    if (token.GetType() != TokenType::Variable)
        return token.IsLinkedToVariable(position);
    position = token.GetParameter(0);
    return true;
}

// Sets the link in every case, with -1 when the object leads to no variable. At run time RunMethod
// follows the link and puts the variable's slot in the place of the token's own, before the
// method's code runs.
void LinkToVariableOf(const CToken& object, CToken& modifier)
{
    int position = -1;
    modifier.SetLinkedVariable(IsReferenceToVariable(object, position) ? position : -1);
}

/// A method that is registered without a target is taken for the array operation of its id.
bool BindGenericMethod(const CToken& object, CToken& method, int& error)
{
    // One number is read through two enumerations, and the token's type is not looked at. Ids 0 to
    // 6 and 10 therefore count as edits whichever enumeration they come from: a method such as
    // ToString, with id 0, needs a target in its row to stay out of here.
    const auto id = method.GetId<ModifierId>();
    const bool selects = method.GetId<MethodId>() == MethodId::SelectRandom;
    const bool draws = selects || id == ModifierId::Shuffle;
    const bool edits = (id >= ModifierId::Insert && id <= ModifierId::SetAt) || id == ModifierId::Set;
    if (!draws && !edits)
        return false;
    // Only the two drawing operations set an error for an object that is not an array. An edit
    // fails with the error unchanged, as does an id that is not handled here.
    if (object.GetValueDimension() != kArray) {
        if (draws)
            error = ScriptError::UnsupportedMember;
        return false;
    }
    method.AddParameter(object.GetOrder());
    // Shuffle and the edits are linked to the variable that holds the array; SelectRandom is not.
    if (!selects)
        LinkToVariableOf(object, method);
    return true;
}

/// The values of an argument list in source order; nothing when commas do not separate them.
std::optional<TokenList> CollectArguments(const TokenList& operands)
{
    TokenList arguments;
    // Walks back from the last value in steps of two and checks the token before each. For "a, b,
    // c" the operands have indexes 0 to 4: the values are taken at 4, 2 and 0, the commas checked
    // at 3 and 1, and the list is then reversed. No operands give an empty list, which is not a
    // failure.
    for (int index = CountOf(operands) - 1; index >= 0; index -= 2) {
        if (index > 0 && At(operands, index - 1)->GetType() != TokenType::Comma)
            return std::nullopt;
        arguments.push_back(At(operands, index));
    }
    std::ranges::reverse(arguments);
    return arguments;
}

// The codes for any value must be accepted before the type is looked up: their row in the
// parameter table has the type None, which IsObjectOfVeltoObjectType refuses for every token.
bool FitsParameter(const CToken& argument, ParameterCode code, const CToken* object)
{
    if (code == ParameterCode::AnyValue || code == ParameterCode::OptionalAnyValue)
        return true;
    // A variant parameter also takes a value of a basic type, or an array of them, without a
    // conversion in the script. Other types go on to the exact test below.
    if ((code == ParameterCode::Variant || code == ParameterCode::OptionalVariant) &&
        CTokenRunValue::IsBasicType(argument.GetValueType()) && argument.GetValueDimension() <= kArray)
        return true;
    return CVeltoLanguage::IsObjectOfVeltoObjectType(argument, CVeltoLanguage::GetTypeFromParameter(code, object));
}

struct ResultType {
    ObjectType object;
    ValueType type;
    int16_t dimension = kScalar;
};

// Value type and dimension that a call gets for its declared result. A type that has no row here
// and is not handled by the later branches of SetValueFromObjectType leaves the token's result as
// it was.
constexpr ResultType kResultTypes[] = {
    {ObjectType::Number, ValueType::Number},
    {ObjectType::String, ValueType::String},
    {ObjectType::Date, ValueType::Date},
    {ObjectType::Question, ValueType::Question},
    {ObjectType::Response, ValueType::Response},
    {ObjectType::NumberArray, ValueType::Number, kArray},
    {ObjectType::StringArray, ValueType::String, kArray},
    {ObjectType::ResponseArray, ValueType::Response, kArray},
    {ObjectType::QuestionArray, ValueType::Question, kArray},
    {ObjectType::Qmc, ValueType::Qmc},
    {ObjectType::QmxContent, ValueType::QmxContent},
    {ObjectType::QmxContentArray, ValueType::QmxContent, kArray},
    {ObjectType::QmxProperty, ValueType::QmxProperty},
    {ObjectType::QmxPropertyArray, ValueType::QmxProperty, kArray},
    {ObjectType::Assert, ValueType::Assert},
    {ObjectType::Interview, ValueType::Interview},
    {ObjectType::HostReference, ValueType::HostReference},
    {ObjectType::HostObject, ValueType::HostObject},
    {ObjectType::Language, ValueType::Language},
    {ObjectType::EntryErrorArray, ValueType::EntryError, kArray},
    {ObjectType::Qmp, ValueType::Qmp},
    {ObjectType::Variant, ValueType::Variant},
    {ObjectType::Boolean, ValueType::Boolean},
    {ObjectType::Dictionary, ValueType::Dictionary},
    {ObjectType::VariantArray, ValueType::Variant, kArray},
    {ObjectType::MethodResult, ValueType::MethodResult},
    {ObjectType::Survey, ValueType::Survey},
    {ObjectType::LanguageArray, ValueType::Language, kArray},
    {ObjectType::Quota, ValueType::Quota},
    {ObjectType::HttpResponse, ValueType::HttpResponse},
};

}  // namespace

void CVeltoLanguage::SetValueFromObjectType(CToken& token, ObjectType type, const CToken* object)
{
    if (const auto* row = std::ranges::find(kResultTypes, type, &ResultType::object); row != std::end(kResultTypes)) {
        token.SetResult(row->type, row->dimension);
        if (row->type == ValueType::Question || type == ObjectType::ResponseArray)
            token.SetQuestion(-1);
    } else if (type >= ObjectType::Custom1 && type <= ObjectType::Custom9Array) {
        // These come in pairs: a scalar, then its array.
        const int offset = static_cast<int>(type) - static_cast<int>(ObjectType::Custom1);
        // Custom2Array lies 3 behind Custom1: 3 / 2 gives the second custom value type, and the
        // odd offset makes it an array. This holds only while both enumerations keep their custom
        // types in unbroken order.
        token.SetResult(static_cast<ValueType>(static_cast<int>(ValueType::Custom1) + offset / 2),
                        offset % 2 == 0 ? kScalar : kArray);
    } else if (object && type == ObjectType::SameAsObject) {
        // The last two types are relative to the object. Without one they set nothing.
        token.SetResultLike(*object);
    } else if (object && type == ObjectType::ElementOfObject) {
        token.SetResult(object->GetValueType());
    }
}

bool CVeltoLanguage::IsMethodOrPropertyForObject(const CToken& member, const CToken& object)
{
    return IsObjectOfVeltoObjectType(object, member.GetTargetObjectType());
}

// A property has no arguments to match, so its result is known as soon as it is bound. One without
// a target is refused here, with no error set.
bool CVeltoLanguage::ReduceProperty(const CToken& object, CToken& property, int& error) const
{
    if (property.GetTargetObjectType() == ObjectType::Generic || !BindToObject(property, object, error))
        return false;
    SetValueFromObjectType(property, property.GetReturnType(), &object);
    return true;
}

// Binds the object only. The arguments and the result type follow in ReduceUnaryMethod, which
// relies on the parameter added here.
bool CVeltoLanguage::ReduceMethod(const CToken& object, CToken& method, int& error) const
{
    if (method.GetTargetObjectType() == ObjectType::Generic)
        return BindGenericMethod(object, method, error);
    if (!BindToObject(method, object, error))
        return false;
    if (method.GetType() == TokenType::Modifier)
        LinkToVariableOf(object, method);
    return true;
}

bool CVeltoLanguage::ReduceUnaryMethod(CToken& method, COperandStack& operands, CCompilation& compilation) const
{
    if (method.GetReturnType() == ObjectType::None)
        return false;

    // Taken before the homonyms are tried, so that a failed match can put back the meaning that
    // was bound to the object.
    const CKeyword bound = method;
    CCallResolver resolver(*this, compilation, method, operands);
    if (!resolver.MatchHomonyms(&compilation.GetToken(method.GetParameter(0)))) {
        method.RevertToFirstHomonym(bound);
        return false;
    }
    // A word that could be a method or a function is now settled as a method. A modifier keeps its
    // type, because IsUsableAsProcedure accepts it by that type.
    if (method.GetType() != TokenType::Modifier)
        method.SetType(TokenType::Method);
    return resolver.PlaceCall();
}

bool CVeltoLanguage::ReduceUnaryModifier(CToken& modifier, COperandStack& operands, CCompilation& compilation) const
{
    return ReduceUnaryMethod(modifier, operands, compilation);
}

bool CVeltoLanguage::ReduceProcedure(CToken& procedure, COperandStack& operands, CCompilation& compilation) const
{
    // Any other id is declined without reporting an error.
    if (procedure.GetId<ProcedureId>() != ProcedureId::SetMaxRun)
        return false;
    if (operands.GetCount() != 1)
        return compilation.Fail(ScriptError::TooManyParameters, procedure);
    if (!operands.Top().IsScalar(ValueType::Number))
        return compilation.Fail(ScriptError::NumberExpected, operands.Top());
    procedure.AddParameter(operands.Pop().GetOrder());
    // A procedure yields no value, so its result type is Unset.
    procedure.SetResult(ValueType::Unset);
    return true;
}

// Tells which calls may stand alone as a statement: modifiers, user functions and, among the
// methods, only the two loaders. RunMethod asks the same question before it shares a linked
// variable's slot, so an addition here also changes what happens at run time.
bool CVeltoLanguage::IsUsableAsProcedure(const CToken& token) const
{
    const TokenType type = token.GetType();
    if (type == TokenType::Method || type == TokenType::MethodOrFunction)
        return token.GetId<MethodId>() == MethodId::LoadJSON || token.GetId<MethodId>() == MethodId::LoadXML;
    return type == TokenType::Modifier || type == TokenType::UserFunction;
}

bool CVeltoLanguage::ReducePrototypeAndSetReturn(const CString& prototype, ObjectType returnType, CToken& call,
                                                 const CToken* object, COperandStack& operands,
                                                 CCompilation& compilation, bool allowImplicitProperties) const
{
    // Implicit properties may be added to the final stack while arguments are matched. A refusal
    // cuts the stack back to this size, so none of them outlives a failed attempt.
    const int stackSize = compilation.GetSize();
    const auto refuse = [&](int code, const CToken& token) {
        compilation.TruncateFinalStack(stackSize);
        return compilation.Fail(code, token);
    };
    if (object && !IsMethodOrPropertyForObject(call, *object))
        return refuse(ScriptError::UnsupportedMember, call);
    if (prototype.IsEmpty() && !operands.IsEmpty())
        return refuse(ScriptError::TooManyParameters, call);
    std::optional<TokenList> arguments = CollectArguments(operands.GetTokens());
    if (!arguments)
        return refuse(ScriptError::MissingParameter, call);

    const auto codeAt = [&](int index) { return static_cast<ParameterCode>(prototype[index]); };
    int parameter = 0;
    // Bound by reference to the pointer, so that an implicit property can take the argument's
    // place in the list.
    for (CToken*& argument : *arguments) {
        if (parameter == prototype.GetLength())
            return refuse(ScriptError::TooManyParameters, call);
        // On Repeat the position stands still and the code before it is used again. With the
        // prototype Number, Repeat and three arguments, the first moves the position to 1, and the
        // second and third are both tested as Number. The end of the prototype is then never
        // reached, so the count has no upper limit.
        const bool repeats = parameter > 0 && codeAt(parameter) == ParameterCode::Repeat;
        const ParameterCode code = codeAt(repeats ? parameter - 1 : parameter++);
        if (FitsParameter(*argument, code, object))
            continue;
        CToken* property = allowImplicitProperties ? AddImplicitObjectProperty(*argument, compilation) : nullptr;
        if (!property || !FitsParameter(*property, code, object))
            return refuse(GetErrorFromParameter(code), *argument);
        argument = property;
    }
    // Only the first parameter left without an argument is tested, so optional ones must come last
    // in a prototype. With String, OptionalString, OptionalString one argument stops at position
    // 1, which is optional; no argument stops at 0 and is refused.
    if (parameter < prototype.GetLength() && codeAt(parameter) != ParameterCode::Repeat &&
        !IsParameterOptional(codeAt(parameter)))
        return refuse(ScriptError::MissingParameter, call);

    // The call and the operand stack are changed only from here on, once every argument has been
    // accepted.
    for (const CToken* argument : *arguments)
        call.AddParameter(argument->GetOrder());
    operands.Clear();
    SetValueFromObjectType(call, returnType, object);
    return true;
}

}  // namespace velto
