/*
 * Decides whether conditions hold, and gives the tree of blocks and leaves its copying and
 * walking. A block combines the results of its children. The leaf tests take an answer that has
 * already been fetched: closed tests compare lists of response ids, and numeric tests compare one
 * number with one or two bounds.
 */
#include "routing/condition.h"

#include <algorithm>

#include "foundation/static_tools.h"
#include "model/question_codes.h"
#include "routing/answer_state.h"

namespace velto {
namespace {

template <class Node, class Leaf>
void CollectLeaves(Node& node, std::vector<Leaf*>& leaves)
{
    if (Leaf* leaf = node.AsLeaf()) {
        leaves.push_back(leaf);
    } else if (const CConditionBlock* block = node.AsBlock()) {
        // Node is given explicitly because unique_ptr hands out a mutable child even from a const
        // block. This keeps a const walk const at all depths.
        for (const auto& child : block->GetConditions())
            CollectLeaves<Node>(*child, leaves);
    }
}

bool HoldsAllOf(const std::vector<int32_t>& ids, const std::vector<int32_t>& wanted)
{
    return std::ranges::all_of(wanted, [&](int32_t id) { return IndexOf(ids, id) >= 0; });
}

}  // namespace

const CCondition* CConditionVirtual::AsLeaf() const
{
    return dynamic_cast<const CCondition*>(this);
}

CCondition* CConditionVirtual::AsLeaf()
{
    return dynamic_cast<CCondition*>(this);
}

const CConditionBlock* CConditionVirtual::AsBlock() const
{
    return dynamic_cast<const CConditionBlock*>(this);
}

CConditionBlock* CConditionVirtual::AsBlock()
{
    return dynamic_cast<CConditionBlock*>(this);
}

std::vector<const CCondition*> CConditionVirtual::GetLeaves() const
{
    std::vector<const CCondition*> leaves;
    CollectLeaves(*this, leaves);
    return leaves;
}

std::vector<CCondition*> CConditionVirtual::GetLeaves()
{
    std::vector<CCondition*> leaves;
    CollectLeaves(*this, leaves);
    return leaves;
}

CCondition::CCondition() : m_valueMin(kEmptyNumber), m_valueMax(kEmptyNumber) {}

std::unique_ptr<CConditionVirtual> CCondition::Clone() const
{
    return std::make_unique<CCondition>(*this);
}

void CCondition::SetScript(const CString& script)
{
    m_script = script;
    // A pending translation belonged to the former text.
    m_scriptAwaitsTranslation = false;
}

void CCondition::GetResponseIds(std::vector<int32_t>& ids) const
{
    ids.insert(ids.end(), m_responseIds.begin(), m_responseIds.end());
}

void CCondition::TranslateSemiOpenResponses(std::vector<int32_t>& answer)
{
    const auto isSemiOpen = [](int32_t id) { return id <= kSemiOpenCode; };
    // The first semi-open response is replaced where it stands and later ones are dropped. With S
    // for kSemiOpenCode, an answer of 4, S-2, 7, S-1 becomes 4, S, 7.
    const auto first = std::ranges::find_if(answer, isSemiOpen);
    if (first == answer.end())
        return;
    *first = kSemiOpenCode;
    answer.erase(std::remove_if(first + 1, answer.end(), isSemiOpen), answer.end());
}

bool CCondition::EvaluateHas(const std::vector<int32_t>& answer) const
{
    // An empty answer shares no id with the leaf, so Has fails and HasNone is met.
    return std::ranges::find_first_of(answer, m_responseIds) != answer.end();
}

bool CCondition::EvaluateHasNone(const std::vector<int32_t>& answer) const
{
    return !EvaluateHas(answer);
}

bool CCondition::EvaluateHasAll(const std::vector<int32_t>& answer) const
{
    return HoldsAllOf(answer, m_responseIds);
}

bool CCondition::EvaluateHasOneAndNoOther(const std::vector<int32_t>& answer) const
{
    // The arguments are the other way round than in EvaluateHasAll: the answer must lie within the
    // leaf's ids. With 1, 2 and 3 in the leaf, an answer of 1 and 3 passes and one of 1 and 4
    // fails. An empty answer passes.
    return HoldsAllOf(m_responseIds, answer);
}

bool CCondition::EvaluateHasAllAndNoOther(const std::vector<int32_t>& answer) const
{
    // Equal sizes and one inclusion prove equal sets only while neither list repeats an id.
    // TranslateSemiOpenResponses keeps the semi-open code from repeating.
    return answer.size() == m_responseIds.size() && HoldsAllOf(m_responseIds, answer);
}

bool CCondition::EvaluateClosedCondition(const std::vector<int32_t>& answer, bool asked) const
{
    switch (AsClosedTest(m_type)) {
    case ConditionType::Always: return true;
    case ConditionType::NotAsked: return !asked;
    case ConditionType::Has: return EvaluateHas(answer);
    case ConditionType::HasNone: return EvaluateHasNone(answer);
    case ConditionType::HasAll: return EvaluateHasAll(answer);
    case ConditionType::HasAndNoOther: return EvaluateHasOneAndNoOther(answer);
    case ConditionType::HasAllAndNoOther: return EvaluateHasAllAndNoOther(answer);
    default: return false;
    }
}

bool CCondition::EvaluateNumericCondition(const CReponse& answer) const
{
    const ConditionType type = AsNumericTest(m_type);
    // An entry that was not asked meets only Always and NotAsked. One that was asked but cannot be
    // read meets nothing, not even Always.
    if (CountsAsNotAsked(answer.GetTypeReponse()))
        return type == ConditionType::Always || type == ConditionType::NotAsked;
    if (!answer.EstTypeReponseLisible())
        return false;

    // A missing bound fails the test here, so the empty number does not act as a bound in the
    // comparisons below.
    const bool needsFirst = TestsOneValue(type) || TestsInterval(type);
    if ((needsFirst && m_valueMin == kEmptyNumber) || (TestsInterval(type) && m_valueMax == kEmptyNumber))
        return false;

    // Don't know takes part in the comparisons as the empty number: existing routings rely on it being small.
    double value = 0;
    if (!CStaticTools::EstDouble(answer.GetReponse(), value, true))
        value = kEmptyNumber;

    // With a bound of 18, don't know meets Less and NotEqual but not Greater. Between includes
    // both of its ends, so 18 lies between 18 and 65 and not outside.
    switch (type) {
    case ConditionType::Always: return true;
    case ConditionType::Less: return value < m_valueMin;
    case ConditionType::LessOrEqual: return value <= m_valueMin;
    case ConditionType::Greater: return value > m_valueMin;
    case ConditionType::GreaterOrEqual: return value >= m_valueMin;
    case ConditionType::Equal: return value == m_valueMin;
    case ConditionType::NotEqual: return value != m_valueMin;
    case ConditionType::Between: return value >= m_valueMin && value <= m_valueMax;
    case ConditionType::Outside: return value < m_valueMin || value > m_valueMax;
    case ConditionType::DontKnow: return value == kEmptyNumber;
    default: return false;
    }
}

CConditionBlock::CConditionBlock(const CConditionBlock& other) : CConditionVirtual(other), m_logic(other.m_logic)
{
    for (const auto& child : other.m_children)
        m_children.push_back(child->Clone());
}

CConditionBlock& CConditionBlock::operator=(const CConditionBlock& other)
{
    // `other` may be one of this block's own descendants.
    CConditionBlock copy(other);
    m_logic = copy.m_logic;
    // The old children are destroyed here, perhaps with other among them, so nothing may read
    // other after the copy is made.
    m_children = std::move(copy.m_children);
    return *this;
}

std::unique_ptr<CConditionVirtual> CConditionBlock::Clone() const
{
    return std::make_unique<CConditionBlock>(*this);
}

bool CConditionBlock::IsBlockOfBlocks() const
{
    return std::ranges::any_of(m_children, [](const auto& child) { return child->IsBlock(); });
}

bool CConditionBlock::EvaluateCondition(const CMasqueSaisie& interview, int entry, CMasqueLanguageContext* context,
                                        const CFiltre& routing) const
{
    // The block checks the entry itself, since without children nothing else would. Such an empty
    // block holds with AND and fails with OR.
    CheckEntry(interview, entry);
    const auto holds = [&](const auto& child) { return child->EvaluateCondition(interview, entry, context, routing); };
    return IsAnd() ? std::ranges::all_of(m_children, holds) : std::ranges::any_of(m_children, holds);
}

}  // namespace velto
