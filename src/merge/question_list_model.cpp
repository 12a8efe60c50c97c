/*
 * Keeps the order, indents and moving flags of a questionnaire's questions apart from the
 * questionnaire, whose order changes only when ApplyTo writes the result back. Nodes refer to each
 * other by their index in m_nodes, and the lookup maps lead from a question, shortcut or id to a
 * node, whose position is found by climbing to the root. Move cuts the tree with Split, glues it
 * with Join and flags the surroundings of both places. Nodes hold copies of question data, so a
 * changed question has to be reported through Reassigned or Reindented. Flags may wait higher up
 * in the tree and must be passed down before one is read.
 */
#include "merge/question_list_model.h"

#include <algorithm>
#include <limits>

#include "model/question.h"
#include "platform/collections.h"
#include "questionnaire/questionnaire.h"

// The list is a treap ordered by position: each node knows the size of its subtree and the lowest key in it, so that a
// position, the end of a stretch of neighbours and a stretch to flag are each found along one path.

namespace velto {
namespace {

// Stands for the lowest key of an empty subtree: larger than any real key, so it never wins a
// minimum and searches skip the subtree.
constexpr int kNoKey = std::numeric_limits<int>::max();

/// The same spread of priorities on every run, so that a fault shows again.
uint64_t PriorityOf(size_t node)
{
    // Questions are appended in index order, so priorities that rose with the index would make the
    // tree a chain. The mixing scatters them, and as each step can be reversed, no two nodes get
    // the same priority.
    uint64_t value = static_cast<uint64_t>(node) + 0x9E3779B97F4A7C15ULL;
    value = (value ^ (value >> 30)) * 0xBF58476D1CE4E5B9ULL;
    value = (value ^ (value >> 27)) * 0x94D049BB133111EBULL;
    return value ^ (value >> 31);
}

void Forget(std::vector<int>& nodes, int node)
{
    std::erase(nodes, node);
}

}  // namespace

QuestionListModel::QuestionListModel(const CQuestionnaire& questionnaire)
{
    m_nodes.reserve(static_cast<size_t>(questionnaire.GetNbreQuestion()));
    for (int index = 0; index < questionnaire.GetNbreQuestion(); ++index)
        Append(*questionnaire.GetAdrQuestion(index));
}

// Orders by indent first, and a live question before a deleted one of the same indent: indent 3
// gives 6 live and 7 deleted. For an indent n, keys below 2n mean a lower indent, keys below 2n +
// 1 add the live questions of n, and keys below 2n + 2 add its deleted ones.
int QuestionListModel::Key(const CQuestion& question)
{
    return 2 * question.GetIndent() + (question.IsDeleted() ? 1 : 0);
}

int QuestionListModel::AddNode(CQuestion& question)
{
    const int node = CountOf(m_nodes);
    const int key = Key(question);
    m_nodes.push_back({.question = &question,
                       .priority = PriorityOf(m_nodes.size()),
                       .key = key,
                       .lowestKey = key,
                       .flagged = question.IsCurrentlyMoving(),
                       .indent = question.GetIndent(),
                       .id = question.GetCodeQuestion(),
                       .shortcut = question.GetShortcut()});
    m_nodeOf[&question] = node;
    m_byShortcut[question.GetShortcut()].push_back(node);
    m_byId[question.GetCodeQuestion()].push_back(node);
    return node;
}

int QuestionListModel::Append(CQuestion& question)
{
    const int position = Size();
    m_root = Join(m_root, AddNode(question));
    return position;
}

CQuestion& QuestionListModel::QuestionAt(int position) const
{
    return *m_nodes[static_cast<size_t>(NodeAt(position))].question;
}

int QuestionListModel::PositionOf(const CQuestion& question) const
{
    const auto found = m_nodeOf.find(&question);
    return found == m_nodeOf.end() ? -1 : NodePosition(found->second);
}

int QuestionListModel::FindByShortcut(const CString& shortcut) const
{
    const auto found = m_byShortcut.find(shortcut);
    if (found == m_byShortcut.end())
        return -1;
    // Questions can share a shortcut, and the nodes are not listed by position, so all are
    // compared and the first in the list wins; FindById takes the last one instead. The result
    // stays -1 if the nodes have all been forgotten.
    int first = -1;
    for (const int node : found->second) {
        const int position = NodePosition(node);
        if (first < 0 || position < first)
            first = position;
    }
    return first;
}

int QuestionListModel::FindById(int32_t id) const
{
    const auto found = m_byId.find(id);
    if (found == m_byId.end())
        return -1;
    int last = -1;
    for (const int node : found->second)
        last = std::max(last, NodePosition(node));
    return last;
}

int QuestionListModel::DescendantCount(int position) const
{
    // The descendants run up to the next question that is not indented further.
    const int indent = m_nodes[static_cast<size_t>(NodeAt(position))].indent;
    // The limit lets a question of the same indent end the stretch, deleted or not. With indents
    // 0, 1, 2, 1 and position 1, the limit is 4, the search stops at position 3, and the count is
    // 3 - 1 - 1 = 1.
    const int end = FirstBelow(m_root, 0, position + 1, 2 * indent + 2);
    return (end < 0 ? Size() : end) - position - 1;
}

bool QuestionListModel::IsFlagged(const CQuestion& question)
{
    const int node = m_nodeOf.at(&question);
    Settle(node);
    return m_nodes[static_cast<size_t>(node)].flagged;
}

void QuestionListModel::Move(int from, int to)
{
    if (from < 0 || from >= Size() || to < 0 || to >= Size())
        ThrowInvalidArgument();
    int before = kNone;
    int rest = kNone;
    int moved = kNone;
    int after = kNone;
    // The question is taken out first, so to is its position in the finished list: moving A from 0
    // to 2 in A B C D leaves B C D, which is cut after C and gives B C A D. Neighbours are flagged
    // around the gap and again around the new place, where the moved question is flagged as well.
    Split(m_root, from, before, rest);
    Split(rest, 1, moved, after);
    m_root = Join(before, after);
    const int16_t indent = m_nodes[static_cast<size_t>(moved)].indent;
    FlagNeighbours(from, indent);
    Split(m_root, to, before, after);
    m_root = Join(Join(before, moved), after);
    FlagNeighbours(to, indent);
}

void QuestionListModel::Reassigned(const CQuestion& question)
{
    const int node = m_nodeOf.at(&question);
    Node& entry = m_nodes[static_cast<size_t>(node)];
    // Marks waiting higher up are passed down first; otherwise they would arrive later and
    // overwrite the flag that is set here.
    Settle(node);
    entry.key = Key(question);
    entry.indent = question.GetIndent();
    entry.flagged = question.IsCurrentlyMoving();
    UpdateUpwards(node);
    // The node's own copy of the old shortcut is what leads to the list that it must leave, so it
    // is replaced only after that.
    if (entry.shortcut != question.GetShortcut()) {
        Forget(m_byShortcut[entry.shortcut], node);
        entry.shortcut = question.GetShortcut();
        m_byShortcut[entry.shortcut].push_back(node);
    }
    if (entry.id != question.GetCodeQuestion()) {
        Forget(m_byId[entry.id], node);
        entry.id = question.GetCodeQuestion();
        m_byId[entry.id].push_back(node);
    }
}

void QuestionListModel::Reindented(const CQuestion& question)
{
    const int node = m_nodeOf.at(&question);
    Node& entry = m_nodes[static_cast<size_t>(node)];
    Settle(node);
    // Compared before the stored indent is overwritten. An unchanged indent leaves the flag as it
    // is, whereas Reassigned takes over the question's own flag.
    if (entry.indent != question.GetIndent())
        entry.flagged = true;
    entry.indent = question.GetIndent();
    entry.key = Key(question);
    UpdateUpwards(node);
}

void QuestionListModel::ApplyTo(CQuestionnaire& questionnaire)
{
    std::vector<CQuestion*> order;
    std::vector<bool> flags;
    order.reserve(m_nodes.size());
    const auto collect = [&](int node, auto& self) -> void {
        if (node == kNone)
            return;
        // The mark has to reach the children before the walk does. Left subtree, node, right
        // subtree then yields the questions in list order.
        PassFlagsDown(node);
        const Node& entry = m_nodes[static_cast<size_t>(node)];
        self(entry.left, self);
        order.push_back(entry.question);
        flags.push_back(entry.flagged);
        self(entry.right, self);
    };
    collect(m_root, collect);
    // The rearrangement flags questions of its own; the model's flags are the ones that count.
    questionnaire.MoveQuestions(0, order);
    for (size_t position = 0; position < order.size(); ++position)
        order[position]->SetCurrentlyMoving(flags[position]);
}

// ---- The treap ----

int QuestionListModel::LowestKey(int node) const
{
    return node == kNone ? kNoKey : m_nodes[static_cast<size_t>(node)].lowestKey;
}

// Relies on the children's own values being right, so changes are worked in from the bottom up. It
// sets the children's parent links but not the node's own, which is left to the caller.
void QuestionListModel::Update(int node)
{
    Node& entry = m_nodes[static_cast<size_t>(node)];
    entry.size = 1 + Length(entry.left) + Length(entry.right);
    entry.lowestKey = std::min({entry.key, LowestKey(entry.left), LowestKey(entry.right)});
    for (const int child : {entry.left, entry.right}) {
        if (child != kNone)
            m_nodes[static_cast<size_t>(child)].parent = node;
    }
}

void QuestionListModel::FlagAll(int node)
{
    if (node == kNone)
        return;
    // Only the top node is flagged at once; the pending mark says that everything below it still
    // has to be. That makes flagging a long stretch as cheap as flagging one node.
    m_nodes[static_cast<size_t>(node)].flagged = true;
    m_nodes[static_cast<size_t>(node)].flagsPending = true;
}

void QuestionListModel::PassFlagsDown(int node)
{
    Node& entry = m_nodes[static_cast<size_t>(node)];
    if (!entry.flagsPending)
        return;
    FlagAll(entry.left);
    FlagAll(entry.right);
    entry.flagsPending = false;
}

void QuestionListModel::Settle(int node)
{
    std::vector<int> path;
    for (int step = node; step != kNone; step = m_nodes[static_cast<size_t>(step)].parent)
        path.push_back(step);
    // Runs from the root downwards, so that a mark from the top travels the whole way to the node;
    // in the other order it would stop one level down.
    for (auto step = path.rbegin(); step != path.rend(); ++step)
        PassFlagsDown(*step);
}

void QuestionListModel::UpdateUpwards(int node)
{
    for (int step = node; step != kNone; step = m_nodes[static_cast<size_t>(step)].parent)
        Update(step);
}

void QuestionListModel::Split(int node, int count, int& before, int& after)
{
    if (node == kNone) {
        before = after = kNone;
        return;
    }
    // Has to come before the cut, as a mark still waiting here would miss the nodes that are about
    // to leave this subtree.
    PassFlagsDown(node);
    Node& entry = m_nodes[static_cast<size_t>(node)];
    // The first count nodes go to before. With 3 nodes on the left and a count of 5, this node
    // belongs to before and 5 - 3 - 1 = 1 more is taken from the right.
    if (Length(entry.left) < count) {
        int right = kNone;
        Split(entry.right, count - Length(entry.left) - 1, right, after);
        m_nodes[static_cast<size_t>(node)].right = right;
        Update(node);
        before = node;
    } else {
        int left = kNone;
        Split(entry.left, count, before, left);
        m_nodes[static_cast<size_t>(node)].left = left;
        Update(node);
        after = node;
    }
    // A part may have hung below a node of the other one; an old parent link would send
    // NodePosition climbing into the wrong tree.
    for (const int root : {before, after}) {
        if (root != kNone)
            m_nodes[static_cast<size_t>(root)].parent = kNone;
    }
}

int QuestionListModel::Join(int before, int after)
{
    if (before == kNone || after == kNone)
        return before == kNone ? after : before;
    int root = kNone;
    // All of before precedes all of after in the list, so either root can go on top; taking the
    // higher priority keeps the tree balanced on average.
    if (m_nodes[static_cast<size_t>(before)].priority > m_nodes[static_cast<size_t>(after)].priority) {
        PassFlagsDown(before);
        const int right = Join(m_nodes[static_cast<size_t>(before)].right, after);
        m_nodes[static_cast<size_t>(before)].right = right;
        root = before;
    } else {
        PassFlagsDown(after);
        const int left = Join(before, m_nodes[static_cast<size_t>(after)].left);
        m_nodes[static_cast<size_t>(after)].left = left;
        root = after;
    }
    Update(root);
    m_nodes[static_cast<size_t>(root)].parent = kNone;
    return root;
}

int QuestionListModel::NodeAt(int position) const
{
    if (position < 0 || position >= Size())
        ThrowInvalidArgument();
    int node = m_root;
    for (;;) {
        const Node& entry = m_nodes[static_cast<size_t>(node)];
        const int left = Length(entry.left);
        if (position < left) {
            node = entry.left;
        } else if (position == left) {
            return node;
        } else {
            // The position now counts within the right subtree: with 4 nodes on the left, position
            // 6 becomes 1.
            position -= left + 1;
            node = entry.right;
        }
    }
}

int QuestionListModel::NodePosition(int node) const
{
    int position = Length(m_nodes[static_cast<size_t>(node)].left);
    for (int parent = m_nodes[static_cast<size_t>(node)].parent; parent != kNone;
         node = parent, parent = m_nodes[static_cast<size_t>(node)].parent) {
        const Node& entry = m_nodes[static_cast<size_t>(parent)];
        // Climbing from a right child passes the parent and its whole left subtree, which all
        // stand earlier in the list; climbing from a left child passes nothing that does.
        if (entry.right == node)
            position += Length(entry.left) + 1;
    }
    return position;
}

// ---- Neighbours ----

int QuestionListModel::FirstBelow(int node, int offset, int from, int limit) const
{
    // Finds the first position at or after from whose key is below limit; offset is the position
    // of the subtree's first node. Subtrees that hold no such key or end before from are skipped
    // whole, which keeps the search to few paths.
    if (node == kNone || LowestKey(node) >= limit || offset + Length(node) <= from)
        return -1;
    const Node& entry = m_nodes[static_cast<size_t>(node)];
    if (const int found = FirstBelow(entry.left, offset, from, limit); found >= 0)
        return found;
    const int here = offset + Length(entry.left);
    if (here >= from && entry.key < limit)
        return here;
    return FirstBelow(entry.right, here + 1, from, limit);
}

int QuestionListModel::LastBelow(int node, int offset, int before, int limit) const
{
    // The mirror image of FirstBelow: right side first, and only positions smaller than before
    // count.
    if (node == kNone || LowestKey(node) >= limit || offset >= before)
        return -1;
    const Node& entry = m_nodes[static_cast<size_t>(node)];
    const int here = offset + Length(entry.left);
    if (const int found = LastBelow(entry.right, here + 1, before, limit); found >= 0)
        return found;
    if (here < before && entry.key < limit)
        return here;
    return LastBelow(entry.left, offset, before, limit);
}

void QuestionListModel::Flag(int first, int last)
{
    if (first >= last)
        return;
    int before = kNone;
    int rest = kNone;
    int stretch = kNone;
    int after = kNone;
    Split(m_root, first, before, rest);
    Split(rest, last - first, stretch, after);
    // The range, with last excluded, is cut out as a tree of its own, so that one mark at its root
    // covers it.
    FlagAll(stretch);
    m_root = Join(Join(before, stretch), after);
}

void QuestionListModel::FlagNeighbours(int position, int16_t indent)
{
    // Backwards up to the previous live question of that indent, which is flagged too, or to a lower indent.
    const int previous = LastBelow(m_root, 0, position, 2 * indent + 1);
    // For indent 2 the search limit is 5: a live question of indent 2 has key 4 and stops it, a
    // deleted one has 5 and is passed over and flagged. A stop at a lower indent is itself left
    // out, hence the + 1.
    if (previous < 0)
        Flag(0, position);
    else
        Flag(m_nodes[static_cast<size_t>(NodeAt(previous))].indent == indent ? previous : previous + 1, position);
    // Forwards up to a lower indent.
    const int end = FirstBelow(m_root, 0, position, 2 * indent);
    // For indent 2 the limit is 4, so questions of the same indent are flagged as well, and the
    // stretch ends just before the first one of indent 1 or 0.
    Flag(position, end < 0 ? Size() : end);
}

}  // namespace velto
