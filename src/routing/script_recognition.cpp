/*
 * Turns a script back into a tree of conditions, provided that it consists only of comparisons of
 * questions with constants, joined by logical operators. The script is compiled first, and its
 * postfix tokens are then read from left to right: ReadLeaf consumes one comparison, and
 * JoinOperands combines finished subtrees when an operator follows. Afterwards pairs of leaves are
 * merged into intervals and, for the extended recogniser, into longer response lists. A null node
 * means "not recognised" throughout and passes through the later steps unchanged. The reader and
 * its caller share one position by reference.
 */
#include "routing/script_recognition.h"

#include <algorithm>
#include <map>
#include <optional>

#include "model/question.h"
#include "questionnaire/questionnaire.h"
#include "routing/filtre.h"
#include "script/velto_language.h"

namespace velto {
namespace {

using Node = std::unique_ptr<CConditionVirtual>;

// Counted by CheckDepthOfBlock after the merges: (A and B) or C has depth 2 and is accepted, while
// a third level of blocks is refused.
constexpr int kMaxBlockDepth = 2;

/// The members of a question that a test may read, by their ids in the interview dialect.
enum class Member : int16_t { Value = 1, HasDK = 24, HasNA = 25, ToEntryCodeStr = 122 };

/// A question, or one of its members, compared with constants.
struct Comparison {
    // Points into the questionnaire and must be set before LeafOf is called, which dereferences it
    // without a test.
    const CQuestion* question = nullptr;
    Member member = Member::Value;
    ComparisonId operation = ComparisonId::Equal;
    // Tells which of the two lists below was filled. For a closed question LeafOf requires it to
    // agree with the member.
    bool withTexts = false;
    std::vector<double> numbers;
    CStringArray texts;
};

std::unique_ptr<CCondition> MakeLeaf(const CQuestion& question, ConditionType type)
{
    auto leaf = std::make_unique<CCondition>();
    leaf->SetQuestionId(question.GetCodeQuestion());
    leaf->SetConditionType(type);
    return leaf;
}

// Operators on sets, such as Has, have no numeric counterpart. They give no type, which makes the
// whole script unrecognised.
std::optional<ConditionType> NumericTestOf(ComparisonId operation)
{
    switch (operation) {
    case ComparisonId::Equal: return ConditionType::Equal;
    case ComparisonId::NotEqual: return ConditionType::NotEqual;
    case ComparisonId::Less: return ConditionType::Less;
    case ComparisonId::LessOrEqual: return ConditionType::LessOrEqual;
    case ComparisonId::Greater: return ConditionType::Greater;
    case ComparisonId::GreaterOrEqual: return ConditionType::GreaterOrEqual;
    default: return std::nullopt;
    }
}

// Equality depends on the kind of question. With one answer, equal to 3 is the same as having 3;
// with several, it means having exactly the given set. The negation of that exact match has no
// condition type, so NotEqual on a multiple question is refused.
std::optional<ConditionType> ClosedTestOf(ComparisonId operation, bool multiple)
{
    switch (operation) {
    case ComparisonId::Equal: return multiple ? ConditionType::HasAllAndNoOther : ConditionType::Has;
    case ComparisonId::NotEqual: return multiple ? std::nullopt : std::optional(ConditionType::HasNone);
    case ComparisonId::Has: return ConditionType::Has;
    case ComparisonId::HasNone: return ConditionType::HasNone;
    case ComparisonId::HasAllAndNoOther: return ConditionType::HasAllAndNoOther;
    case ComparisonId::HasAll: return ConditionType::HasAll;
    case ComparisonId::HasAndNoOther: return ConditionType::HasAndNoOther;
    default: return std::nullopt;
    }
}

// Works on two parallel lists: the code text at an index belongs to the id at the same index. The
// special codes must therefore be appended in the order in which the texts are listed, semi-open
// before don't know.
std::vector<int32_t> IdsOfEntryCodes(const CQuestion& question, const CStringArray& texts)
{
    CStringArray codes;
    question.GetStandardEntryCodes(codes, {}, {}, true);
    std::vector<int32_t> codeIds;
    question.GetAllModalityCodes(codeIds, true);
    if (question.EstSemiOuverte())
        codeIds.push_back(kSemiOpenCode);
    if (question.EstNonReponse())
        codeIds.push_back(kDontKnowCode);

    std::vector<int32_t> ids;
    for (const CString& text : texts) {
        // The index is checked against the ids, which covers both a text that was not found and a
        // text list longer than the id list. A text without an id is skipped, so the result can be
        // shorter than the input.
        if (const int index = IndexOf(codes, text); IsValidIndex(codeIds, index))
            ids.push_back(At(codeIds, index));
    }
    return ids;
}

std::unique_ptr<CCondition> LeafOf(const Comparison& comparison)
{
    const CQuestion& question = *comparison.question;
    if (question.EstNumeriqueLibre()) {
        const std::optional<ConditionType> type = NumericTestOf(comparison.operation);
        // A numeric leaf holds one bound, so a set of numbers is refused. So is a text constant,
        // because it leaves the numbers empty.
        if (!type || comparison.numbers.size() != 1)
            return nullptr;
        std::unique_ptr<CCondition> leaf = MakeLeaf(question, *type);
        leaf->SetValueMin(comparison.numbers.front());
        return leaf;
    }

    const std::optional<ConditionType> type = ClosedTestOf(comparison.operation, question.EstCommeUneMultiple());
    // Texts may only be compared with the entry codes and numbers only with the value; a mixed
    // pair is refused. The type is tested here too, since it is dereferenced below.
    if (!question.EstAModalite() || !type || comparison.withTexts != (comparison.member == Member::ToEntryCodeStr))
        return nullptr;
    std::vector<int32_t> ids;
    if (comparison.withTexts)
        ids = IdsOfEntryCodes(question, comparison.texts);
    else
        question.TransformOrderIntoCode(comparison.numbers, ids);
    // For a closed question the numbers were positions in its response list, not ids;
    // TransformOrderIntoCode has converted them.
    std::unique_ptr<CCondition> leaf = MakeLeaf(question, *type);
    leaf->SetResponseIds(std::move(ids));
    return leaf;
}

// Numeric questions have condition types of their own for a missing answer. Closed ones express it
// as having a special response code.
std::unique_ptr<CCondition> LeafOfMissingAnswer(const CQuestion& question, bool dontKnow)
{
    if (question.EstNumeriqueLibre())
        return MakeLeaf(question, dontKnow ? ConditionType::DontKnow : ConditionType::NotAsked);
    if (!question.EstAModalite())
        return nullptr;
    std::unique_ptr<CCondition> leaf = MakeLeaf(question, ConditionType::Has);
    leaf->AddResponseId(dontKnow ? kDontKnowCode : kNotAskedCode);
    return leaf;
}

/// Takes tokens off a postfix stack, each only when it is what the caller asks for.
class TokenReader {
public:
    // Keeps references to the token list and to the caller's position, so both must outlive the
    // reader. The caller sees how far it has read, even after a failure.
    TokenReader(const CPrecompiledScript& script, int& position) : m_tokens(script.GetTokens()), m_position(position) {}

    bool IsAtEnd() const { return !IsValidIndex(m_tokens, m_position); }
    // The index of the last token taken. ReadTree files a subtree under this place, and operators
    // name their operands by it.
    int PlaceOfLast() const { return m_position - 1; }

    // On a mismatch the position stays put, so callers can try one type after another.
    const CToken* Take(TokenType type)
    {
        return !IsAtEnd() && At(m_tokens, m_position)->GetType() == type ? At(m_tokens, m_position++) : nullptr;
    }

    std::optional<Member> TakeMember(Member one, Member other)
    {
        for (const Member member : {one, other}) {
            if (!IsAtEnd() && At(m_tokens, m_position)->Is(TokenType::Property, member)) {
                ++m_position;
                return member;
            }
        }
        return std::nullopt;
    }

    // Fills either the numbers or the texts from exactly one token, which may be a single constant
    // or a set.
    bool TakeConstants(Comparison& comparison)
    {
        if (const CToken* number = Take(TokenType::Number))
            comparison.numbers = {number->GetValue()};
        else if (const CToken* set = Take(TokenType::NumberSet))
            comparison.numbers.assign(set->GetNumberSet().begin(), set->GetNumberSet().end());
        else if (const CToken* text = Take(TokenType::String))
            comparison.texts = {text->GetString()};
        else if (const CToken* textSet = Take(TokenType::StringSet))
            CVeltoLanguage::CheckStringSet(textSet->GetString(), comparison.texts);
        else
            return false;
        // Whichever branch matched took a single token, so the last place is that of the constant.
        const TokenType type = At(m_tokens, PlaceOfLast())->GetType();
        comparison.withTexts = type == TokenType::String || type == TokenType::StringSet;
        return true;
    }

private:
    const TokenList& m_tokens;
    int& m_position;
};

// Consumes the tokens of one comparison, for example Question, Number 5, Comparison. The question
// must come first, so a script that starts with the constant is not recognised. Tokens taken
// before a failure are not given back.
std::unique_ptr<CCondition> ReadLeaf(TokenReader& tokens, const CQuestionnaire& questionnaire, Recogniser recogniser)
{
    const CToken* value = tokens.Take(TokenType::Question);
    // A Question token already stands for the value, while a QuestionObject needs a member to say
    // what is read from it.
    const CToken* reference = value ? value : tokens.Take(TokenType::QuestionObject);
    if (!reference || reference->GetQuestion() < 0)
        return nullptr;
    Comparison comparison;
    comparison.question = &questionnaire.GetQuestion(reference->GetQuestion());
    if (comparison.question->IsChapter() || comparison.question->Is(LoopType::Table))
        return nullptr;

    // A member that is written follows its question; the one that the compiler supplies follows the other operand.
    std::optional<Member> member = value ? Member::Value : tokens.TakeMember(Member::Value, Member::ToEntryCodeStr);
    // HasDK and HasNA are complete tests in themselves: no constant or comparison follows, so the
    // leaf is returned at once. Without the extended recogniser such a member stops at the
    // constants below and gives null.
    if (recogniser == Recogniser::Extended) {
        if (const std::optional<Member> missing = tokens.TakeMember(Member::HasDK, Member::HasNA))
            return LeafOfMissingAnswer(*comparison.question, missing == Member::HasDK);
    }
    if (!tokens.TakeConstants(comparison))
        return nullptr;
    // Second chance for an object whose member was not written: for it the tokens run
    // QuestionObject, constant, Property, Comparison.
    if (!member)
        member = tokens.TakeMember(Member::Value, Member::ToEntryCodeStr);
    const CToken* operation = member ? tokens.Take(TokenType::Comparison) : nullptr;
    if (!operation)
        return nullptr;
    comparison.member = *member;
    comparison.operation = operation->GetId<ComparisonId>();
    return LeafOf(comparison);
}

/// Replaces the two operands of a logical operator by their block, under the operator's place.
bool JoinOperands(std::map<int, Node>& pending, const CToken& operation, int place)
{
    // An operator with a single operand has no equivalent in a block, so the script is refused.
    if (operation.GetParameterCount() < 2)
        return false;
    // The parameters are the places of the operands' last tokens. Extracting moves both subtrees
    // out of the map, and if one is absent the other is simply destroyed, as the caller then gives
    // up.
    auto left = pending.extract(operation.GetParameter(0));
    auto right = pending.extract(operation.GetParameter(1));
    if (!left || !right)
        return false;

    const BlockLogicType logic = operation.GetId<LogicId>() == LogicId::And ? BlockLogicType::And : BlockLogicType::Or;
    Node joined = std::move(left.mapped());
    // Extends a left operand that already has the same logic, so A and B and C becomes one block
    // of three instead of nested pairs. This saves depth, which is limited. A block on the right
    // is still added as a child.
    if (!joined->IsBlock() || joined->AsBlock()->GetLogicType() != logic) {
        auto block = std::make_unique<CConditionBlock>(logic);
        block->AddCondition(std::move(joined));
        joined = std::move(block);
    }
    joined->AsBlock()->AddCondition(std::move(right.mapped()));
    pending[place] = std::move(joined);
    return true;
}

// In "Q1 5 < Q2 3 > And" the leaves end at places 2 and 5, and the operator at 6 names those two.
// It replaces them by one block filed under 6, where an outer operator can find it.
Node ReadTree(const CPrecompiledScript& script, const CQuestionnaire& questionnaire, Recogniser recogniser)
{
    std::map<int, Node> pending;
    int position = 0;
    for (TokenReader tokens(script, position); !tokens.IsAtEnd();) {
        Node leaf = ReadLeaf(tokens, questionnaire, recogniser);
        if (!leaf)
            return nullptr;
        pending[tokens.PlaceOfLast()] = std::move(leaf);
        // Several operators can follow one leaf, as when a nested group closes, so they are all
        // applied before the next leaf is read.
        while (const CToken* operation = tokens.Take(TokenType::Logic)) {
            if (!JoinOperands(pending, *operation, tokens.PlaceOfLast()))
                return nullptr;
        }
    }
    // Exactly one subtree must remain. An empty script leaves none, and operands that nothing
    // joins leave several.
    return pending.size() == 1 ? std::move(pending.begin()->second) : nullptr;
}

/// Takes out of the children the first leaf of a type, from `from` on, that tests the same question as `leaf`.
std::unique_ptr<CCondition> TakePartner(CConditionBlock::Children& children, size_t from, const CCondition& leaf,
                                        ConditionType type)
{
    for (size_t index = from; index < children.size(); ++index) {
        const CCondition* other = children[index] ? children[index]->AsLeaf() : nullptr;
        // Taking the partner leaves a null in its slot instead of erasing it, so the indexes of
        // the loop in MergeLeaves stay valid. That is also why null children are tested for above.
        if (other && other->GetConditionType() == type && other->GetQuestionId() == leaf.GetQuestionId())
            return std::unique_ptr<CCondition>(children[index].release()->AsLeaf());
    }
    return nullptr;
}

/// Calls `merge` for each leaf of each block, inner blocks first, and closes the gaps of the partners that it takes.
/// A block that a merge leaves with one child becomes that child; with `dropEveryLoneBlock`, any such block does.
template <class Merge>
void MergeLeaves(Node& node, bool dropEveryLoneBlock, Merge merge)
{
    CConditionBlock* block = node ? node->AsBlock() : nullptr;
    if (!block)
        return;
    CConditionBlock::Children& children = *block->GetAdrConditions();
    for (size_t index = 0; index < children.size(); ++index) {
        // The slot may have been emptied by an earlier merge. The recursive call returns at once
        // for a null node.
        if (children[index] && children[index]->AsLeaf())
            merge(*block, index, *children[index]->AsLeaf());
        else
            MergeLeaves(children[index], dropEveryLoneBlock, merge);
    }
    const bool merged = std::erase(children, nullptr) > 0;
    // The child is moved into a temporary first, because the assignment destroys the block that
    // held it. The references to the block and its children are dead afterwards.
    if (children.size() == 1 && (merged || dropEveryLoneBlock))
        node = Node(std::move(children.front()));
}

}  // namespace

// The position moves forward even when nothing is recognised, so a caller that wants to try
// another reading must restore it. The key is set only on success, to the place of the leaf's last
// token.
std::unique_ptr<CCondition> IsConditionRecognized(const CPrecompiledScript& script, int& position,
                                                  const CQuestionnaire& questionnaire, Recogniser recogniser, int& key)
{
    TokenReader tokens(script, position);
    std::unique_ptr<CCondition> leaf = ReadLeaf(tokens, questionnaire, recogniser);
    if (leaf)
        key = tokens.PlaceOfLast();
    return leaf;
}

void SimplifyBlockWithIntervalConditions(Node& node)
{
    // In an And block, at least 5 and at most 10 becomes Between 5 and 10. In an Or block, below 5
    // or above 10 becomes Outside. The strictness must match, as Between includes its bounds:
    // above 5 and below 10 stays two leaves.
    MergeLeaves(node, false, [](CConditionBlock& block, size_t /*index*/, CCondition& leaf) {
        const bool inside = block.IsAnd();
        if (leaf.GetConditionType() != (inside ? ConditionType::GreaterOrEqual : ConditionType::Less))
            return;
        const ConditionType upperType = inside ? ConditionType::LessOrEqual : ConditionType::Greater;
        // The search starts at 0 because the upper bound may be written before the lower one.
        if (const std::unique_ptr<CCondition> upper = TakePartner(*block.GetAdrConditions(), 0, leaf, upperType)) {
            // The partner tests a single value, so its bound sits in the minimum.
            leaf.SetValueMax(upper->GetValueMin());
            leaf.SetConditionType(inside ? ConditionType::Between : ConditionType::Outside);
        }
    });
}

void SimplifyBlockWithClosedConditions(Node& node)
{
    MergeLeaves(node, true, [](CConditionBlock& block, size_t index, CCondition& leaf) {
        // Joining lists is right only under Or: having 1 or having 2 equals having one of 1 and 2.
        // Under And both would be required.
        if (block.IsAnd() || leaf.GetConditionType() != ConditionType::Has)
            return;
        // Searching after the current leaf is enough, since an earlier Has leaf on the same
        // question would already have absorbed this one.
        while (const auto other = TakePartner(*block.GetAdrConditions(), index + 1, leaf, ConditionType::Has)) {
            for (const int32_t id : other->GetResponseIds()) {
                if (IndexOf(leaf.GetResponseIds(), id) < 0)
                    leaf.AddResponseId(id);
            }
        }
    });
}

Node RecognizeScript(const CString& script, const CQuestionnaire& questionnaire, int32_t questionId,
                     Recogniser recogniser)
{
    CPrecompiledScript compiled;
    int error = 0;
    int position = 0;
    int length = 0;
    if (!CFiltre::GetCompiledStackFromExpression(script, compiled, questionnaire, questionId, false, true, error,
                                                 position, length))
        return nullptr;

    Node tree = ReadTree(compiled, questionnaire, recogniser);
    SimplifyBlockWithIntervalConditions(tree);
    if (recogniser == Recogniser::Extended)
        SimplifyBlockWithClosedConditions(tree);
    // The depth is measured after the merges because they can remove a level. A null tree has
    // depth 0 and is returned as null.
    return CFiltre::CheckDepthOfBlock(tree.get(), 0) <= kMaxBlockDepth ? std::move(tree) : nullptr;
}

bool CFiltre::IsScriptTranslatableIntoConditionBlock(const CString& script, const CQuestionnaire& questionnaire,
                                                     int32_t questionId, std::unique_ptr<CConditionVirtual>& condition)
{
    // The output is replaced in either case, so after a failure the caller's former condition is
    // gone and the pointer is null.
    condition = RecognizeScript(script, questionnaire, questionId, Recogniser::Extended);
    return condition != nullptr;
}

}  // namespace velto
