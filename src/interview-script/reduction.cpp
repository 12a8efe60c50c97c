// The compiler's rules for what no keyword row can describe: members whose type depends on the question, argument lists
// with colons, and objects that stand where a value is needed.

#include <algorithm>

#include "interview-script/masque_language.h"
#include "model/question.h"
#include "questionnaire/questionnaire.h"

namespace velto {
namespace {

using Property = MasquePropertyId;

/// Gives a property of a question its result type. The question is -1 when only a run can tell it.
class CQuestionPropertyTyper {
public:
    // The typer keeps references, so the tokens and the error must outlive it; it is used as a
    // temporary within one call. Members are set up in the order of their declaration, and
    // m_question needs both m_questionnaire and m_index before it.
    CQuestionPropertyTyper(const CMasqueLanguage& dialect, const CToken& object, CToken& property, int& error)
        : m_dialect(dialect),
          m_questionnaire(*dialect.GetQuestionnaire()),
          m_object(object),
          m_property(property),
          m_error(error),
          m_index(object.GetQuestion()),
          m_question(m_index >= 0 ? &m_questionnaire.GetQuestion(m_index) : nullptr)
    {}

    // False with an error set means that the question does not allow the property. False without
    // one means that no rule here covers it.
    bool Type()
    {
        switch (m_property.GetId<Property>()) {
        case Property::Value: return TypeValue();
        case Property::ToEntryCodeStr: return TypeEntryCodes();
        // This is an array whatever the shape of the answer, so just the type is taken from the
        // shape. It sets no requirement on loops.
        case Property::AllValues: return Give(m_question ? AnswerShape().type : ValueType::Variant, kArray);
        // The responses belong to the question itself, so they can be read from outside its loop.
        case Property::Responses: return RequireResponses() && Give(ValueType::Response, kArray);
        // These depend on one iteration, so a question named from outside its loop is refused.
        case Property::AvailableResponses:
        case Property::Answers:
        case Property::AvailableAnswers:
            return RequireResponses() && RequireOneIteration() && Give(ValueType::Response, kArray);
        case Property::CurrentIteration: return TypeCurrentIteration();
        case Property::IsFirstIteration:
        case Property::IsLastIteration: return RequireLoop() && Give(ValueType::Boolean, kScalar);
        case Property::ParentLoop: return TypeParentLoop();
        case Property::ParentChapter: return GiveQuestion(NearestAncestor(ElementKind::Chapter));
        case Property::ParentQuestion:
            return GiveQuestion(m_question ? m_questionnaire.GetParentQuestion(m_index) : -1);
        default: return false;
        }
    }

private:
    // The defaults matter: TypeValue names only the type and relies on the dimension being scalar.
    struct Shape {
        ValueType type = ValueType::Number;
        int16_t dimension = kScalar;
    };

    // Returns true so that it can end a chain of requirements; with a failed requirement before
    // it, the property gets no result.
    bool Give(ValueType type, int16_t dimension)
    {
        m_property.SetResult(type, dimension);
        return true;
    }
    // An index of -1 is passed on as it is: the result is still a question, but one that is not
    // known while compiling.
    bool GiveQuestion(int question)
    {
        m_property.SetQuestion(question);
        return Give(ValueType::Question, kScalar);
    }

    /// Nothing is required of a question that is not known yet.
    bool Require(bool holds, ScriptError::Code error)
    {
        // An unknown question meets every requirement and sets no error. That is why the
        // conditions passed in may simply be false when m_question is null.
        if (m_question && !holds)
            m_error = error;
        return !m_question || holds;
    }
    bool RequireOneIteration() { return Require(!m_object.IsOutsideLoop(), ScriptError::OutsideParentLoop); }
    bool RequireLoop() { return Require(m_question && m_question->IsLoop(), ScriptError::QuestionNotALoop); }
    bool RequireResponses()
    {
        return Require(m_question && CMasqueLanguage::IsResponseArraySupported(*m_question),
                       ScriptError::QuestionNotClosed);
    }

    // Needs a known question, so callers test m_question first.
    Shape AnswerShape() const
    {
        Shape shape;
        m_questionnaire.GetQuestionTypeAndDimension(m_index, false, shape.type, shape.dimension, true);
        // An iteration loop is one choice only where it is named from inside.
        const bool namedFromInside = m_object.GetType() == TokenType::QuestionObject && m_dialect.IsWithinLoop(m_index);
        // Seen from elsewhere, an iteration loop stands for the list of its iterations, whatever
        // dimension the questionnaire gave.
        if (m_question->Is(LoopType::Iteration) && !namedFromInside)
            shape.dimension = kArray;
        return shape;
    }

    // Climbs from the parent, so an element is not its own ancestor. The climb ends with -1 when
    // no ancestor is of that kind or the question is not known.
    int NearestAncestor(ElementKind kind) const
    {
        int ancestor = m_question ? m_questionnaire.GetParentQuestion(m_index) : -1;
        while (ancestor >= 0 && m_questionnaire.GetQuestion(ancestor).GetTypeElement() != kind)
            ancestor = m_questionnaire.GetParentQuestion(ancestor);
        return ancestor;
    }

    bool TypeValue()
    {
        // An unknown question is typed as a scalar variant, which leaves the real type to the run.
        const Shape shape = m_question ? AnswerShape() : Shape{ValueType::Variant};
        return RequireOneIteration() && Give(shape.type, shape.dimension);
    }

    // Closed questions give texts in the shape of their answer. Other questions have no entry
    // codes: they keep their own type, but as an array.
    bool TypeEntryCodes()
    {
        if (!m_question)
            return TypeValue();
        const Shape shape = AnswerShape();
        return RequireOneIteration() &&
               (m_question->EstAModalite() ? Give(ValueType::String, shape.dimension) : Give(shape.type, kArray));
    }

    bool TypeCurrentIteration()
    {
        // The property carries the index of the loop, since its result is a response and would not
        // tell which loop it came from.
        m_property.SetQuestion(m_index);
        // Being a loop is tested first, so a plain question is reported as no loop and not as
        // outside of one.
        return RequireLoop() && Require(m_dialect.IsWithinLoop(m_index), ScriptError::OutsideParentLoop) &&
               Give(ValueType::Response, kScalar);
    }

    bool TypeParentLoop()
    {
        const int loop = NearestAncestor(ElementKind::Loop);
        // The mark passes from the object to the property. Members read from the parent loop are
        // then still refused where they need one iteration.
        m_property.SetOutsideLoop(m_object.IsOutsideLoop());
        // An unknown question passes with loop -1, while a known one without a loop around it
        // fails.
        return Require(loop >= 0, ScriptError::QuestionNotInLoop) && GiveQuestion(loop);
    }

    const CMasqueLanguage& m_dialect;
    const CQuestionnaire& m_questionnaire;
    const CToken& m_object;
    CToken& m_property;
    int& m_error;
    // -1 exactly when m_question is null. It is declared before m_question, which is looked up
    // from it.
    int m_index;
    const CQuestion* m_question;
};

/// Takes nothing, one text, or pairs "question: value". The pairs become parameters from the last to the first.
bool TakeQuotaArguments(CToken& method, COperandStack& operands, const CCompilation& compilation)
{
    constexpr int kPairLength = 3;
    // Set before the arguments are read, because a call with no arguments goes straight to the end
    // and is valid.
    method.SetResult(ValueType::Number, kArray);
    // A single operand cannot be a pair, so it must be one scalar text, which is parsed when the
    // script runs.
    if (operands.GetCount() == 1) {
        const CToken& text = operands.Pop();
        method.AddParameter(text.GetOrder());
        return text.IsScalar(ValueType::String) || compilation.Fail(ScriptError::MissingParameter, text);
    }
    while (!operands.IsEmpty()) {
        // Tested before the three operands below are taken, so none of them comes from an empty
        // stack.
        if (operands.GetCount() < kPairLength)
            return compilation.Fail(ScriptError::MissingParameter, method);
        // The stack gives the operands from right to left: value, colon, question, then the comma
        // before them. For "q1: 2, q3: 1" the first turn takes 1 and q3, the second 2 and q1.
        const CToken& value = operands.Pop();
        const CToken& colon = operands.Pop();
        const CToken& question = operands.Pop();
        // A value may be one number or text or a flat list of them; deeper arrays are refused.
        const bool isListed = value.GetValueType() == ValueType::Number || value.GetValueType() == ValueType::String;
        if (!isListed || value.GetValueDimension() > kArray)
            return compilation.Fail(ScriptError::SetExpected, value);
        if (colon.GetType() != TokenType::Colon)
            return compilation.Fail(ScriptError::MissingParameter, colon);
        if (!question.IsScalar(ValueType::Question))
            return compilation.Fail(ScriptError::InvalidQuestion, question);
        // The first pair of the call has nothing before it, so a comma is asked for only while
        // operands remain.
        if (!operands.IsEmpty() && operands.Pop().GetType() != TokenType::Comma)
            return compilation.Fail(ScriptError::MissingParameter, question);
        // Question before value, though they were taken the other way round: the run reads each
        // pair in this order.
        method.AddParameter(question.GetOrder());
        method.AddParameter(value.GetOrder());
    }
    return true;
}

/// One argument of "Iteration": an item, alone or as "loop: item".
struct IterationArgument {
    // Null when the item is given alone; its place among the arguments then tells the loop.
    const CToken* loop;
    const CToken* item;
};

/// Makes one parameter for each loop around the question, the innermost first; -1 where no item is given.
bool PlaceItemsByLoop(CToken& method, const std::vector<IterationArgument>& arguments, const std::vector<int>& loops,
                      const CCompilation& compilation)
{
    // A named loop must be one of those around the question. Once this has passed, the search for
    // its slot below cannot give -1.
    for (const IterationArgument& argument : arguments) {
        if (argument.loop && IndexOf(loops, argument.loop->GetQuestion()) < 0)
            return compilation.Fail(ScriptError::ParentLoopExpected, *argument.loop);
    }
    // With no more arguments than loops, the place of an unnamed item is a valid slot.
    if (arguments.size() > loops.size())
        return compilation.Fail(ScriptError::TooManyParameters, method);

    std::vector<int> items(loops.size(), -1);
    for (int place = 0; place < CountOf(arguments); ++place) {
        const IterationArgument& argument = arguments[place];
        // A named item goes to the slot of its loop, an unnamed one to the slot of its own place.
        // With loops {L1, L2}, the arguments "L2: 3, 5" both lead to slot 1, and the second is
        // refused as repeated.
        int& item = items[argument.loop ? IndexOf(loops, argument.loop->GetQuestion()) : place];
        // Slots hold token orders, and -1 marks a free one.
        if (item >= 0)
            return compilation.Fail(ScriptError::LoopItemRepeated, *argument.item);
        item = argument.item->GetOrder();
    }
    // Free slots are added too, so the number of parameters tells the number of loops and each
    // parameter keeps its place.
    for (const int item : items)
        method.AddParameter(item);
    return true;
}

}  // namespace

// Succeeds for a question token whatever its type; the index must be valid.
bool CMasqueLanguage::ReduceQuestion(CToken& token, int16_t& dimension, ValueType& type)
{
    m_questionnaire->GetQuestionTypeAndDimension(token.GetQuestion(), true, type, dimension, false);
    return true;
}

// Types a question object, which stands for an entry and not for an answer. CurrentQuestions is
// the one that gives an array.
void CMasqueLanguage::ReduceDynamicQuestion(CToken& token)
{
    const auto id = token.GetId<QuestionObjectId>();
    const bool isCurrent = id == QuestionObjectId::CurrentQuestion || id == QuestionObjectId::CurrentQuestions;
    token.SetResult(ValueType::Question, id == QuestionObjectId::CurrentQuestions ? kArray : kScalar);
    token.SetOutsideLoop(!isCurrent && token.GetFunctionID() != 0);
    // The index is removed because these objects are known only at run time. RunQuestionObject
    // looks at the index before the id, so an index left here would take over.
    if (isCurrent || id == QuestionObjectId::EndOfSurvey)
        token.SetQuestion(-1);
}

bool CMasqueLanguage::ReduceProperty(const CToken& object, CToken& property, int& error) const
{
    if (CVeltoLanguage::ReduceProperty(object, property, error)) {
        // The question is kept on the property, whose own result would not say which loop the
        // iterations belong to.
        if (property.GetId<Property>() == Property::AllIterations)
            property.SetQuestion(object.GetQuestion());
        return true;
    }
    // An error set by the general rules is final; the rules below are for properties that those
    // rules did not recognise.
    if (error != ScriptError::None)
        return false;

    const ValueType type = object.GetValueType();
    const auto id = property.GetId<Property>();
    // Responses and the survey's own properties need no question and keep the object's dimension:
    // the index of a list of responses is a list of numbers. What remains must be a question, and
    // the typer decides.
    if (type == ValueType::Response && id == Property::Index)
        property.SetResult(ValueType::Number, object.GetValueDimension());
    else if (type == ValueType::QmxProperty && id == Property::Value)
        property.SetResult(ValueType::String, object.GetValueDimension());
    else if (type != ValueType::Question || !CQuestionPropertyTyper(*this, object, property, error).Type())
        return false;
    // The object becomes a parameter once the property is accepted, so a refused property is left
    // without one.
    property.AddParameter(object.GetOrder());
    return true;
}

// Only the object is bound here, as parameter 0. The arguments and the result type follow in
// ReduceUnaryMethod, which counts on that parameter being there.
bool CMasqueLanguage::ReduceMethod(const CToken& object, CToken& method, int& error) const
{
    if (CVeltoLanguage::ReduceMethod(object, method, error))
        return true;
    const auto id = method.GetId<MasqueMethodId>();
    if (object.GetValueType() != ValueType::Question || (id != MasqueMethodId::Iteration && !IsQuotaMethod(id)))
        return false;
    method.AddParameter(object.GetOrder());
    return true;
}

bool CMasqueLanguage::ReduceUnaryMethod(CToken& method, COperandStack& operands, CCompilation& compilation) const
{
    // Methods of the general language are taken first. What they leave must be Iteration or a
    // quota method, or the call is refused.
    if (CVeltoLanguage::ReduceUnaryMethod(method, operands, compilation)) {
        if (method.Is(TokenType::Method, MasqueMethodId::FindByShortcut))
            BindSearchToSurvey(method, compilation);
        return true;
    }

    const auto id = method.GetId<MasqueMethodId>();
    const bool taken = id == MasqueMethodId::Iteration
                           ? TakeIterationArguments(method, operands, compilation)
                           : IsQuotaMethod(id) && TakeQuotaArguments(method, operands, compilation);
    // The method goes on the final stack after its arguments have been taken, and back on the
    // operands because it is itself a value for what follows.
    if (taken) {
        compilation.AddToFinalStack(method);
        operands.Push(method);
    }
    return taken;
}

// A search by shortcut in the survey's full list of questions is turned into a search in the
// survey itself, so the list need not be built. Any other list keeps the general method.
void CMasqueLanguage::BindSearchToSurvey(CToken& method, CCompilation& compilation)
{
    CToken& list = compilation.GetToken(method.GetParameter(0));
    if (!list.Is(TokenType::Property, Property::Questions) ||
        compilation.GetToken(list.GetParameter(0)).GetType() != TokenType::Survey)
        return;
    // The list's token is made Null and not removed, because tokens refer to each other by order.
    // The survey then takes its place as parameter 0.
    list.SetType(TokenType::Null);
    method.SetParameter(0, list.GetParameter(0));
    method.SetRunFunction(RunMethodSurvey);
}

bool CMasqueLanguage::TakeIterationArguments(CToken& method, COperandStack& operands, CCompilation& compilation) const
{
    if (operands.IsEmpty())
        return compilation.Fail(ScriptError::ValueExpected, method);
    // Parameter 0 is the object that ReduceMethod bound, so that step must come first.
    const int question = compilation.GetToken(method.GetParameter(0)).GetQuestion();
    std::vector<int> loops;
    // A known question outside loops is refused. An unknown one passes with an empty list of
    // loops, which decides the way parameters are made at the end.
    if (question >= 0 && !m_questionnaire->IsQuestionInLoop(question, loops))
        return compilation.Fail(ScriptError::QuestionNotInLoop, method);

    std::vector<IterationArgument> arguments;
    while (!operands.IsEmpty()) {
        // A pointer, because the item may be replaced by its property: a response given as an item
        // becomes its index, and the number test below then holds.
        CToken* item = &operands.Pop();
        if (!ReplaceObjectByProperty(item, compilation))
            return false;
        if (!item->IsScalar(ValueType::Number))
            return compilation.Fail(ScriptError::NumberExpected, *item);
        const CToken* loop = nullptr;
        // Two operands are needed, the colon and the loop before it, so both can be taken without
        // emptying the stack too far.
        if (operands.GetCount() >= 2 && operands.Top().GetType() == TokenType::Colon) {
            operands.Pop();
            loop = &operands.Pop();
            if (loop->GetValueType() != ValueType::Question)
                return compilation.Fail(ScriptError::ParentLoopExpected, *loop);
        }
        if (!operands.IsEmpty() && operands.Pop().GetType() != TokenType::Comma)
            return compilation.Fail(ScriptError::MissingParameter, method);
        arguments.push_back({loop, item});
    }
    // The stack gave the arguments from last to first. Unnamed items are placed by their position,
    // so the written order has to be restored.
    std::ranges::reverse(arguments);

    method.SetResult(ValueType::Question);
    // May be -1; members of the result are then typed as those of an unknown question.
    method.SetQuestion(question);
    if (!loops.empty())
        return PlaceItemsByLoop(method, arguments, loops, compilation);
    // Without known loops there are no slots to fill, so the items follow the object in their
    // written order.
    for (const IterationArgument& argument : arguments)
        method.AddParameter(argument.item->GetOrder());
    return true;
}

// Write and WriteEncoded are handled here, since a question given to them must be replaced by its
// answer; other procedures keep the general rules.
bool CMasqueLanguage::ReduceProcedure(CToken& procedure, COperandStack& operands, CCompilation& compilation) const
{
    const auto id = procedure.GetId<MasqueProcedureId>();
    if (id != MasqueProcedureId::Write && id != MasqueProcedureId::WriteEncoded)
        return CVeltoLanguage::ReduceProcedure(procedure, operands, compilation);
    if (operands.GetCount() != 1)
        return compilation.Fail(ScriptError::TooManyParameters, procedure);
    // A question named without a member stands for its answer, as it does in a dynamic expression; written as an
    // object it would give an empty text. Named outside its loop it has no one answer, and still writes nothing.
    CToken* value = &operands.Pop();
    // A question with no index passes too, because whether it lies outside a loop is not known
    // while compiling.
    const bool hasAnswer = value->GetQuestion() < 0 || !value->IsOutsideLoop();
    if (value->GetValueType() == ValueType::Question && hasAnswer &&
        !(value = AddImplicitObjectProperty(*value, compilation)))
        return false;
    // Taken after the replacement, so the procedure refers to the property where one was added.
    procedure.AddParameter(value->GetOrder());
    procedure.SetResult(ValueType::Unset);
    return true;
}

// Makes a property token on an object as if the script had written it, and passes it through the
// same rules. Null means that it was refused and that the failure is already recorded; the token
// then stays off the final stack.
CToken* CMasqueLanguage::AddProperty(const CToken& object, const CKeyword& keyword, CCompilation& compilation) const
{
    CToken& property = compilation.NewToken(keyword, object);
    int error = ScriptError::None;
    if (!ReduceProperty(object, property, error)) {
        compilation.Fail(error, object);
        return nullptr;
    }
    compilation.AddToFinalStack(property);
    return &property;
}

// Chooses the member that stands for an object where a value is needed: the value of a question,
// the index of a response, the name of a browser. Other operands come back unchanged, so the
// caller can use the result without testing the type.
CToken* CMasqueLanguage::AddImplicitObjectProperty(CToken& object, CCompilation& compilation) const
{
    switch (object.GetValueType()) {
    case ValueType::Question:
        return AddProperty(object, {TokenType::Property, Property::Value, ObjectType::Generic}, compilation);
    case ValueType::Response:
        return AddProperty(object, {TokenType::Property, Property::Index, ObjectType::Generic}, compilation);
    case ValueType::Browser: {
        // This name comes from the keyword map because its keyword is not spelled out here as
        // those above are.
        const CKeyword* name = GetKeywordMap().Find(u"Name");
        return name ? AddProperty(object, *name, compilation) : nullptr;
    }
    default: return &object;
    }
}

bool CMasqueLanguage::IsCanCompare(CToken& comparator, CToken*& left, CToken*& right, CCompilation& compilation) const
{
    const auto id = comparator.GetId<ComparisonId>();
    // The range relies on the ordering comparisons standing together in the enumeration, from Less
    // to GreaterOrEqual.
    const bool orders = id >= ComparisonId::Less && id <= ComparisonId::GreaterOrEqual;

    // Against texts a question stands for its entry codes, and a variant does not tell which is meant.
    const auto adapt = [&](CToken*& operand, const CToken& other) {
        // Only a question named as an object is adapted. For IsIncludedIn it stays as it is, even
        // against texts.
        if (operand->GetType() != TokenType::QuestionObject || id == ComparisonId::IsIncludedIn)
            return true;
        // Equality with a variant is refused, while an ordering comparison goes on with the
        // question unchanged.
        if (!orders && other.GetValueType() == ValueType::Variant)
            return compilation.Fail(ScriptError::CannotCompare, comparator);
        // Ordering works against one text, equality also against a flat list of texts. Against
        // other operands the question keeps its usual meaning.
        if (other.GetValueType() != ValueType::String || other.GetValueDimension() > (orders ? kScalar : kArray))
            return true;
        CToken* codes =
            AddProperty(*operand, {TokenType::Property, Property::ToEntryCodeStr, ObjectType::Generic}, compilation);
        // The caller's pointer is changed, so the general check below sees the entry codes in
        // place of the question.
        if (codes)
            operand = codes;
        return codes != nullptr;
    };
    // The left side is adapted first, and the right side is then judged against the result. A
    // failure on either side ends the check before the general rules are asked.
    return adapt(left, *right) && adapt(right, *left) &&
           CVeltoLanguage::IsCanCompare(comparator, left, right, compilation);
}

}  // namespace velto
