/*
 * Runs a compiled script by walking its tokens by index. Each token works on the slot at its own
 * index and finds its operands in the slots that its parameters name; loops and jumps only choose
 * the next index. A slot points either at the frame's own value for that token or at a value that
 * belongs elsewhere, such as a variable or an array element. Much of the code therefore makes sure
 * that a slot points at the right value before it is written. A step that returns false ends the
 * run, with the reason in m_error where one was set.
 */
#include "script/evaluator.h"

#include <algorithm>
#include <cstdlib>
#include <limits>
#include <utility>

namespace velto {
namespace {

constexpr double kEmpty = CTokenRunValue::kEmpty;

/// The value types of the objects that a dialect's scripts name by a keyword.
constexpr std::pair<TokenType, ValueType> kObjectConstants[] = {
    {TokenType::Browser, ValueType::Browser},     {TokenType::CurrentQmc, ValueType::Qmc},
    {TokenType::CurrentQmp, ValueType::Qmp},      {TokenType::Assert, ValueType::Assert},
    {TokenType::Interview, ValueType::Interview}, {TokenType::Theme, ValueType::Theme},
    {TokenType::Survey, ValueType::Survey},       {TokenType::ReservedObject, ValueType::HostObject},
    {TokenType::Message, ValueType::Message},
};

// A token type that is not in the table leaves the result untouched. The value set here carries
// only the type and a null pointer.
void RunObjectConstant(const CToken& token, CTokenRunValue& result)
{
    for (const auto& [tokenType, valueType] : kObjectConstants) {
        if (tokenType == token.GetType())
            result.SetValue(valueType, nullptr);
    }
}

// Reads the number alone, so RunLogic first makes sure that both operands are plain numbers or
// booleans.
bool IsTrue(const CTokenRunValue& value)
{
    return value.GetValue() != 0 && value.GetValue() != kEmpty;
}

// The sum must start as the neutral value of the item's type, so that adding the first item yields
// that item: 0 for a number, an empty array for number arrays, an empty text for strings. For
// other types the sum stays as the caller cleared it.
void StartSum(CTokenRunValue& sum, const CToken& item)
{
    if (item.IsScalar(ValueType::Number))
        sum.SetValue(0.0);
    else if (item.GetValueType() == ValueType::Number)
        sum.SetNumbers(ValueType::Number, {});
    else if (item.GetValueType() == ValueType::String)
        sum.SetValue(CString());
}

void AddToSet(CTokenRunValue& set, const CTokenRunValue& item, GrowingNumberSet& growing)
{
    // The union of two number arrays, without a copy of the set for each item.
    const bool isNumberSet =
        set.IsCompact() && set.GetRunDimension() == kArray && set.GetRunType() == ValueType::Number;
    // A single number is passed as a range of length one over the local variable, which spares a
    // temporary array for each item.
    if (isNumberSet && !item.IsArray()) {
        const double number = item.GetValue();
        return growing.Unite(set, {&number, 1});
    }
    if (isNumberSet && item.GetRunDimension() == kArray && item.GetRunType() == ValueType::Number)
        return growing.Unite(set, item.GetNumbers());
    if (item.IsArray())
        return set.Add(set, item);
    // Add has to see two arrays here to form a union, so a single item such as 5 is wrapped into
    // an array that holds only 5.
    CTokenRunValue single;
    single.SetNumbers(ValueType::Number, {item.GetValue()});
    set.Add(set, single);
}

// Empty items and items that are no plain number are passed over. For the least, kEmpty as the
// start value is tested for by name: 7, 3, 5 keeps 7, then 3, and then stays at 3. For the
// greatest there is no such test, which relies on kEmpty comparing below the numbers.
void KeepExtreme(CTokenRunValue& extreme, const CTokenRunValue& item, bool greatest)
{
    const double number = item.GetValue();
    const double kept = extreme.GetValue();
    if (item.IsPlainNumber() && number != kEmpty && (greatest ? number > kept : number < kept || kept == kEmpty))
        extreme.SetValue(number);
}

}  // namespace

// Keeps raw pointers to the tokens and slots together with their count, so neither list may grow
// or move while the evaluator exists. When `runSteps` is given, the steps are added to the
// caller's total, otherwise to a counter of its own.
[[gnu::hot]] CEvaluator::CEvaluator(CVeltoLanguage& language, Values& run, Values& frame, int& error, int depth,
                                    int64_t* runSteps)
    : m_language(language),
      m_run(run),
      m_frame(frame),
      m_tokens(frame.script->GetTokens()),
      m_slots(frame.slots),
      m_tokenData(m_tokens.data()),
      m_slotData(m_slots.data()),
      m_count(static_cast<unsigned>(m_tokens.size())),
      m_error(error),
      m_depth(depth),
      m_runSteps(runSteps ? runSteps : &m_ownRunSteps)
{}

// The whole walk becomes one function, which keeps the index and the step count in registers. It starts on a cache
// line of its own: where it started half a line further on, after a change to code that merely stands before it, the
// loops of a run took half as long again with the same instructions.
[[gnu::flatten, gnu::aligned(64), gnu::hot]] bool CEvaluator::RunStack()
{
    const int count = static_cast<int>(m_count);
    int64_t steps = 0;
    // An index equal to the count is the regular end of the run, which is how a return statement
    // stops it.
    for (int index = 0; index < count;) {
        if (!RunToken(index, steps))
            return false;
    }
    *m_runSteps += steps;
    return true;
}

void CEvaluator::OutsideStack()
{
    // A compiled script names only places of its own stack; one that names another is corrupt, and runs no further.
    std::abort();
}

bool CEvaluator::RunToken(int& index, int64_t& steps)
{
    // The cast turns a negative index into a very large one, so a single comparison catches both
    // ends of the range.
    if (static_cast<unsigned>(index) >= m_count) [[unlikely]]
        OutsideStack();
    const CToken& token = *m_tokenData[index];
    // Execution goes on with the following token unless a loop or a jump replaces this.
    int next = index + 1;
    switch (token.GetType()) {
    case TokenType::Number: m_slotData[index]->SetValue(token.GetValue()); break;
    case TokenType::Variable: RunVariable(index, token); break;
    case TokenType::Operator: RunOperator(index, token); break;
    case TokenType::Assignment:
        if (!RunAffectator(token))
            return false;
        break;
    case TokenType::Declaration: RunDeclaration(index, token); break;
    case TokenType::LoopStart: RunSetVariable(token); break;
    case TokenType::Loop: next = RunFor(index, token); break;
    case TokenType::Jump: next = RunJumpIfSuperior(index, token); break;
    default:
        if (!RunValueToken(index, token))
            return false;
    }
    index = next;
    // The token has already run when the limit is tested: with a limit of 1000, the error comes
    // after the 1001st step. Every token counts as a step, so a loop with a long body reaches the
    // limit in fewer passes.
    if (++steps > m_language.m_runLimit && m_language.m_runLimit != CVeltoLanguage::kNoRunLimit) {
        m_error = ScriptError::InfiniteLoop;
        return false;
    }
    return true;
}

// Handles the token types that RunToken does not list itself. It is kept from being inlined, so
// that these cases stay out of the flattened loop in RunStack.
[[gnu::noinline, gnu::hot]] bool CEvaluator::RunValueToken(int index, const CToken& token)
{
    CTokenRunValue& result = *SlotAt(index);
    // clang-format off
    switch (token.GetType()) {
    // These four share one signature and go through RunOperation, which looks after the slot and
    // the origins of the text. They can stop the run, as can the two cases that follow them.
    case TokenType::Function:          return RunOperation(&CVeltoLanguage::RunUnary, index);
    case TokenType::Property:          return RunOperation(&CVeltoLanguage::RunProperty, index);
    case TokenType::Method:            return RunOperation(&CVeltoLanguage::RunMethod, index);
    case TokenType::Modifier:          return RunOperation(&CVeltoLanguage::RunModifier, index);
    case TokenType::UserFunction:      return RunUserFunction(index, token);
    case TokenType::Placeholder:       return BindModuleVariable(m_frame, index);
    case TokenType::Comparison:        m_language.RunComparator(index, m_tokens, m_slots); break;
    case TokenType::Logic:             RunLogic(index, token); break;
    case TokenType::Index:             RunIndice(index, token); break;
    case TokenType::Accessor:          RunAccessor(index, token); break;
    case TokenType::Boolean:           token.RunBoolean(result); break;
    case TokenType::Date:              token.RunDate(result); break;
    case TokenType::String:            token.RunString(result); break;
    case TokenType::NumberSet:         token.RunSet(result); break;
    case TokenType::Null:              result.SetRunNull(); break;
    case TokenType::StringSet:         m_language.RunStringSet(token, result); break;
    case TokenType::DateSet:           RunDateSet(token, result); break;
    case TokenType::JsonArray:
    case TokenType::JsonDictionary:    RunJsonLiteral(token, result); break;
    case TokenType::Procedure:         m_language.RunProcedure(index, m_tokens, m_slots); break;
    case TokenType::Question:          m_language.RunQuestion(token, result); break;
    case TokenType::QuestionObject:    m_language.RunQuestionObject(token, result); break;
    case TokenType::QuestionValue:     m_language.RunQuestionValue(index, m_tokens, m_slots); break;
    case TokenType::QuestionEntryCode: m_language.RunQuestionEntryCode(index, m_tokens, m_slots); break;
    case TokenType::Response:          m_language.RunResponse(index, m_tokens, m_slots); break;
    case TokenType::ResponseCount:     m_language.RunResponseCount(index, m_tokens, m_slots); break;
    case TokenType::DynamicNumber:     m_language.RunDynamicNumber(token, result); break;
    case TokenType::DynamicDate:       m_language.RunDynamicDate(token, result); break;
    case TokenType::DynamicString:     m_language.RunDynamicString(token, result); break;
    case TokenType::CustomObject1:
    case TokenType::CustomObject2:
    case TokenType::CustomObject3:     m_language.RunCustomObject(token, result, m_tokens); break;
    default:                           RunObjectConstant(token, result);
    }
    // clang-format on
    return true;
}

[[gnu::hot]] bool CEvaluator::RunOperation(Operation operation, int index)
{
    // The operation may point its slot at another value. It never sees what an earlier pass pointed it at.
    CTokenRunValue*& slot = SlotAt(index);
    CTokenRunValue* own = m_frame.values.data() + index;
    m_frame.PointChecked(index, own);
    const bool goesOn = (m_language.*operation)(index, m_tokens, m_slots, m_error);
    // The flag is down between operations. One that runs a script inside it and says so before that script ends loses
    // its word, which errs on the safe side; one that does not say so never takes the word of an operation inside.
    const bool isExact = std::exchange(m_language.m_resultOriginsAreExact, false);
    // A value that the slot now points at, an operand or an element of one, has the origins that it has.
    if (!isExact && slot == own && own->MayHoldText()) [[unlikely]]
        MixOrigins(index, *own);
    // The operation changed the slot directly. Putting `own` back first and then setting the new
    // pointer through PointChecked lets the frame make the change itself.
    m_frame.PointChecked(index, std::exchange(slot, own));
    return goesOn;
}

/// The result of an operation that did not tell where each unit of it came from could come from any of its operands:
/// when one of them held outside text, all of its texts are taken as outside text, and as piped when any was, which
/// the page escapes even where a script writes it as markup.
void CEvaluator::MixOrigins(int index, CTokenRunValue& result) const
{
    const CToken& token = *m_tokens[index];
    bool holdsOutside = false;
    for (int operand = 0; operand < token.GetParameterCount(); ++operand) {
        const CTokenRunValue& value = *m_slots[token.GetParameter(operand)];
        if (!value.HoldsOutsideText())
            continue;
        // Piped is the stronger mark, so the first piped operand settles the result. A merely
        // outside one does not end the search, because a later operand may still be piped.
        if (value.HoldsPipedText())
            return result.MarkAllOutside(TextOrigin::OutsidePiped);
        holdsOutside = true;
    }
    if (holdsOutside)
        result.MarkAllOutside();
}

void CEvaluator::RunOperator(int index, const CToken& token)
{
    CTokenRunValue& result = *m_slotData[index];
    const CTokenRunValue& left = Operand(token, 0);
    const CTokenRunValue& right = Operand(token, 1);
    switch (token.GetId<OperatorId>()) {
    case OperatorId::Add: return result.Add(left, right);
    case OperatorId::Subtract: return result.Substract(left, right);
    case OperatorId::Multiply: return result.Multiply(left, right);
    case OperatorId::Divide: return result.Divide(left, right);
    case OperatorId::Intersect: return result.Intersect(left, right);
    case OperatorId::Modulo: return result.Modulo(left, right);
    }
}

// Both operands were evaluated by their own tokens before this one, so nothing is skipped when the
// left side already decides.
[[gnu::hot]] void CEvaluator::RunLogic(int index, const CToken& token)
{
    const CTokenRunValue& left = Operand(token, 0);
    const CTokenRunValue& right = Operand(token, 1);
    // One operand of another type makes the whole result the number 0, even for an Or whose other
    // side is true.
    if (!left.IsPlainNumberOrBoolean() || !right.IsPlainNumberOrBoolean())
        return SlotAt(index)->SetValue(0.0);
    const LogicId id = token.GetId<LogicId>();
    const bool holds =
        id == LogicId::And ? IsTrue(left) && IsTrue(right) : id == LogicId::Or && (IsTrue(left) || IsTrue(right));
    // One boolean operand is enough for a boolean result: 3 And true gives the boolean 1, while 3
    // And 2 gives the number 1.
    const bool isBoolean = left.IsPlainBoolean() || right.IsPlainBoolean();
    SlotAt(index)->SetScalar(isBoolean ? ValueType::Boolean : ValueType::Number, holds ? 1 : 0);
}

void CEvaluator::RunIndice(int index, const CToken& token)
{
    const CTokenRunValue& array = Operand(token, 0);
    const CTokenRunValue& position = Operand(token, 1);
    if (!array.IsArray() || !position.IsPlainNumber())
        return m_frame.Own(index).SetRunError();

    // The token's own value serves as the buffer, in case RunIndice has to build its result
    // instead of pointing at an element.
    CTokenRunValue* element = &m_frame.values[index];
    bool isElement = false;
    // Scripts count elements from 1, so position 1 becomes index 0. The lower bound keeps the
    // subtraction below from overflowing: the smallest possible key is -2147483647, and one less
    // still fits into 32 bits.
    const int32_t key = std::max(CTokenRunValue::IntegerKey(position.GetValue()), -std::numeric_limits<int32_t>::max());
    array.RunIndice(key - 1, element, isElement);
    // A real element is shared, not copied, so that a later write through this slot reaches the
    // array. Anything else already lies in the token's own value, and the slot is pointed there.
    if (isElement)
        m_frame.Share(index, element);
    else
        m_frame.Own(index);
}

void CEvaluator::RunAccessor(int index, const CToken& token)
{
    CTokenRunValue& dictionary = Operand(token, 0);
    // A null is turned into a dictionary in place. Together with the null member created below,
    // this lets a chain of accessors build nested dictionaries step by step.
    dictionary.TransformNullIntoDictionary();
    if (!dictionary.IsPlain(ValueType::Dictionary))
        return m_frame.Own(index).SetRunError();

    TextOrigins keyOrigins;
    const CString key = Operand(token, 1).GetValueAsString(0, keyOrigins);
    CTokenRunValue* member = dictionary.FindProperty(key);
    // A missing key is added even when the script only reads it. The raw pointer is taken before
    // ownership moves to the dictionary and is used afterwards to share the member.
    if (!member) {
        auto created = std::make_unique<CTokenRunValue>();
        member = created.get();
        member->SetRunNull();
        dictionary.SetPropertyAdr(key, keyOrigins, std::move(created));
    }
    m_frame.Share(index, member);
}

void CEvaluator::RunDateSet(const CToken& token, CTokenRunValue& result)
{
    // A constant prepared on the token is copied; without one, the text of the set is parsed again
    // at each pass.
    if (const CTokenRunValue* constant = token.GetConstant())
        return result.Copy(*constant);
    std::vector<double> dates;
    CVeltoLanguage::CheckDateSet(token.GetString(), dates);
    result.SetNumbers(ValueType::Date, std::move(dates));
}

void CEvaluator::RunJsonLiteral(const CToken& token, CTokenRunValue& result)
{
    if (const CTokenRunValue* constant = token.GetConstant())
        return result.Copy(*constant);
    const bool isArray = token.GetType() == TokenType::JsonArray;
    CString ignored;
    // The two flags are opposites: exactly one of dictionary and array is asked for, by the type
    // of the token.
    CVeltoLanguage::FromJSON(&result, token.GetString(), !isArray, isArray, ignored);
}

void CEvaluator::RunDeclaration(int index, const CToken& token)
{
    // A declaration inside a loop runs once per pass. The slot is pointed back at its own value
    // and cleared, so that neither an earlier value nor one that the slot shared is carried over
    // or overwritten. A variant starts as null, any other variable with its declared type and
    // dimension.
    CTokenRunValue& value = m_frame.Own(index);
    value.Reinitialize();
    value.SetRunType(token.IsScalar(ValueType::Variant) ? ValueType::Null : token.GetValueType());
    value.SetRunDimension(token.GetValueDimension());
}

// Reading a variable copies nothing: this token's slot is pointed at the variable's value, so
// later tokens work on the variable itself.
void CEvaluator::RunVariable(int index, const CToken& token)
{
    const int position = token.GetParameter(0);
    CTokenRunValue* value = &ValueOf(ResolveHere(position));
    // A modifier reaches its variable through that slot, which for a placeholder may be out of date.
    m_frame.PointChecked(position, value);
    m_frame.PointChecked(index, value);
}

bool CEvaluator::RunAffectator(const CToken& token)
{
    // Parameter 0 is the variable and parameter 1 the value. Only a target in another frame has
    // its types compared again at run time.
    const Variable target = ResolveHere(token.GetParameter(0));
    if (target.owner != &m_frame) [[unlikely]]
        return AssignElsewhere(token, target);
    Assign(token, target, Operand(token, 1));
    return true;
}

void CEvaluator::Assign(const CToken& token, Variable target, CTokenRunValue& source)
{
    Values& owner = *target.owner;
    if (&owner == &m_frame) {
        // ResolveHere checked the place, and the frame has a link and a value for each of its slots.
        const int position = target.position;
        CTokenRunValue& own = m_frame.values.data()[position];
        // An argument is written through its slot, so the value arrives where the argument points.
        // Pointing the slot elsewhere would leave that value unchanged.
        if (m_frame.links.data()[position].isArgument) {
            m_language.CopyRunValue(*m_slotData[position], source);
        } else if (source.IsReference() && token.GetId<AssignmentId>() != AssignmentId::Copy) {
            // A reference is shared by both variables, unless the assignment asks for a copy.
            m_frame.PointChecked(position, &source);
        } else {
            m_language.CopyRunValue(own, source);
            // The slot may still share a value from an earlier assignment. It goes back to its own
            // value, which now holds the copy.
            m_frame.PointChecked(position, &own);
        }
        return;
    }
    // The same three cases as above, done through the other frame's own links and values.
    if (owner.links[target.position].isArgument) {
        m_language.CopyRunValue(target.Value(), source);
    } else if (source.IsReference() && token.GetId<AssignmentId>() != AssignmentId::Copy) {
        owner.Point(target.position, &source);
    } else {
        m_language.CopyRunValue(owner.values[target.position], source);
        owner.Own(target.position);
    }
}

/// A variable of another invocation takes the value as the same assignment would where it is declared. Through a
/// parameter of another type, such as a variant, that may convert the value, or refuse it and stop the run.
[[gnu::noinline]] bool CEvaluator::AssignElsewhere(const CToken& token, Variable target)
{
    CTokenRunValue& source = Operand(token, 1);
    const CToken& declared = *target.owner->script->GetTokens()[target.position];
    const CToken& here = *m_tokens[token.GetParameter(0)];
    // Stays true when the types already agree or the target has none, because FindAssignment is
    // not asked then.
    bool allowed = true;
    const CVeltoLanguage::VariantConversion* conversion =
        declared.HasResultLike(here) || declared.GetValueType() == ValueType::Unset
            ? nullptr
            : CVeltoLanguage::FindAssignment(declared, *m_tokens[token.GetParameter(1)], allowed);
    if (!allowed) {
        m_error = ScriptError::VariableTypeChange;
        return false;
    }
    if (!conversion) {
        Assign(token, target, source);
        return true;
    }
    Values& owner = *target.owner;
    // The conversion writes to a temporary, so the source is read completely before the target
    // changes. The result is a new value that nobody else refers to, which is why the case of a
    // shared reference is absent below.
    CTokenRunValue converted;
    CVeltoLanguage::ConvertVariant(conversion->id, converted, source, &m_language);
    if (owner.links[target.position].isArgument) {
        m_language.CopyRunValue(target.Value(), converted);
    } else {
        m_language.CopyRunValue(owner.values[target.position], converted);
        owner.Own(target.position);
    }
    return true;
}

void CEvaluator::Increment(int counter)
{
    const Variable variable = ResolveHere(counter);
    // The value has to be read before Own moves the slot. With a counter that points at an element
    // holding 4, `next` becomes 5, the slot returns to its own value and receives 5, and the
    // element keeps its 4.
    const double next = ValueOf(variable).GetValue() + 1;
    // A counter that the loop's body assigned from an element must not count in that element.
    if (!variable.owner->links[variable.position].isArgument)
        variable.owner->Own(variable.position);
    ValueOf(variable).SetValue(next);
}

// Prepares an aggregate loop before its first pass. Parameter 0 is the counter; parameter 1 is the
// index of the loop token, whose slot collects the result.
void CEvaluator::RunSetVariable(const CToken& token)
{
    CTokenRunValue& counter = Operand(token, 0);
    counter.Reinitialize();
    // One below the start, because AggregateHead increments before it tests: a loop from 1 starts
    // at 0 and enters its first pass with 1.
    counter.SetValue(token.GetValue() - 1);

    const CToken& loop = *m_tokens[token.GetParameter(1)];
    CTokenRunValue& accumulator = Operand(token, 1);
    accumulator.Reinitialize();
    const LoopId id = loop.GetId<LoopId>();
    if (id == LoopId::ForSum) {
        // The item has not run yet, so its type is taken from its token and not from its slot.
        StartSum(accumulator, *m_tokens[loop.GetParameter(0)]);
    } else if (id == LoopId::ForSet) {
        accumulator.SetNumbers(ValueType::Number, {});
        // The growing set is kept under the index of the loop token. An inner loop that starts
        // again would otherwise go on with the state of its previous run.
        if (m_sets)
            m_sets->erase(token.GetParameter(1));
    } else if (id == LoopId::ForMax || id == LoopId::ForMin) {
        // Doubles as the result of a loop without any passes.
        accumulator.SetValue(kEmpty);
    }
}

// The map is created on first use, so scripts without a set loop pay nothing for it. References
// into it stay valid when other loops add their entries.
[[gnu::noinline]] GrowingNumberSet& CEvaluator::SetOf(int index)
{
    if (!m_sets)
        m_sets = std::make_unique<std::unordered_map<int, GrowingNumberSet>>();
    return (*m_sets)[index];
}

// Takes one item into the accumulator, which is this token's own slot, and returns the index at
// which the loop goes on.
int CEvaluator::RunFor(int index, const CToken& token)
{
    CTokenRunValue& accumulator = *SlotAt(index);
    const CTokenRunValue& item = Operand(token, 0);
    const LoopId id = token.GetId<LoopId>();
    if (id == LoopId::ForSum) {
        accumulator.Add(accumulator, item);
    } else if (id == LoopId::ForSet) {
        AddToSet(accumulator, item, SetOf(index));
    } else if (id == LoopId::ForMax || id == LoopId::ForMin) {
        // An accumulator that has no type yet takes the first item as it is, since there is
        // nothing to compare it with.
        if (accumulator.GetRunType() == ValueType::Unset)
            m_language.CopyRunValue(accumulator, item);
        else
            KeepExtreme(accumulator, item, id == LoopId::ForMax);
    }
    return token.GetParameter(1);
}

int CEvaluator::RunJumpIfSuperior(int index, const CToken& token)
{
    const int next = index + 1;
    switch (token.GetId<JumpId>()) {
    // The fall through makes the increment and the test one step. A loop from 1 to 3 sees 1, 2 and
    // 3; at 4 the test holds and the run goes on at parameter 2.
    case JumpId::AggregateHead: Increment(token.GetParameter(0)); [[fallthrough]];
    case JumpId::ForTest: {
        const double counter = ValueOf(ResolveHere(token.GetParameter(0))).GetValue();
        // The comparison is strict, so the pass in which the counter equals the limit still runs.
        return counter > Operand(token, 1).GetValue() ? token.GetParameter(2) : next;
    }
    case JumpId::Increment: Increment(token.GetParameter(0)); return next;
    case JumpId::Always: return token.GetParameter(0);
    case JumpId::IfZero: return Operand(token, 0).GetValue() == 0 ? token.GetParameter(1) : next;
    case JumpId::Return: {
        // The returned value is put where the last token keeps its value, and that slot is pointed
        // at it. The index behind the last token then ends the loop in RunStack.
        const int last = CountOf(m_tokens) - 1;
        m_language.CopyRunValue(m_frame.values[last], Operand(token, 0));
        m_frame.Own(last);
        return last + 1;
    }
    // A target without a parameter is no jump and simply goes on with the next token.
    case JumpId::GotoTarget: return token.GetParameterCount() > 0 ? token.GetParameter(0) : next;
    default: return next;
    }
}

}  // namespace velto
