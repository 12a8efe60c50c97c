#pragma once

#include <cstdint>
#include <unordered_map>
#include <vector>

#include "platform/string.h"

namespace velto {

class CQuestion;
class CQuestionnaire;

/// A model of a questionnaire's question list on which questions are appended and moved one at a time, as the list
/// itself would do it, so that the list is rearranged only once at the end. Each question keeps its indent, its
/// deleted mark, its shortcut, its id and its currently-moving flag in the model, and a move flags the same
/// neighbours as RemoveQuestion and InsertQuestion do. Lookups, moves and flagged stretches take a logarithmic time.
///
/// The model follows only what it is told: a change to a question's indent, deletion, shortcut or flag must be
/// reported through Reassigned or Reindented. Not for use by two threads at once.
class QuestionListModel {
public:
    /// Every question of the list, as it stands.
    explicit QuestionListModel(const CQuestionnaire& questionnaire);

    int Size() const { return Length(m_root); }

    /// As CQuestionnaire::AddQuestion, whose flags it leaves alone. Gives the position.
    int Append(CQuestion& question);

    CQuestion& QuestionAt(int position) const;
    int PositionOf(const CQuestion& question) const;

    /// As CQuestionnaire::FindQuestionByShortcut with deleted questions: the first position; -1 when none.
    int FindByShortcut(const CString& shortcut) const;
    /// As CQuestionnaire::FindQuestionById: the last position; -1 when none.
    int FindById(int32_t id) const;
    /// As CQuestionnaire::DonnerNbreSousQuestion.
    int DescendantCount(int position) const;
    /// The currently-moving flag that the question has in the model, which the question itself gets only from
    /// ApplyTo.
    bool IsFlagged(const CQuestion& question);

    /// As RemoveQuestion at `from` and then InsertQuestion at `to`.
    void Move(int from, int to);

    /// The question has been assigned another: the model takes its indent, deletion, shortcut, id and flag.
    void Reassigned(const CQuestion& question);
    /// The question's indent has been set: the model takes it, and flags the question when it changed.
    void Reindented(const CQuestion& question);

    /// Puts the questionnaire's questions in the model's order, with the model's flags.
    void ApplyTo(CQuestionnaire& questionnaire);

private:
    static constexpr int kNone = -1;

    struct Node {
        CQuestion* question;
        uint64_t priority;
        int left = kNone;
        int right = kNone;
        int parent = kNone;
        int size = 1;
        /// 2 × indent, plus 1 when deleted: under 2 × indent, the lower indents; under 2 × indent + 1, also the
        /// questions of that indent that are not deleted.
        int key;
        int lowestKey;
        bool flagged;
        /// The whole subtree below is flagged, which its children do not know yet.
        bool flagsPending = false;
        int16_t indent;
        int32_t id;
        CString shortcut;
    };

    static int Key(const CQuestion& question);

    int AddNode(CQuestion& question);
    int Length(int node) const { return node == kNone ? 0 : m_nodes[static_cast<size_t>(node)].size; }
    int LowestKey(int node) const;
    void Update(int node);
    void FlagAll(int node);
    void PassFlagsDown(int node);
    /// Passes down the pending flags on the way from the root to the node.
    void Settle(int node);
    void UpdateUpwards(int node);
    void Split(int node, int count, int& before, int& after);
    int Join(int before, int after);
    int NodeAt(int position) const;
    int NodePosition(int node) const;

    int FirstBelow(int node, int offset, int from, int limit) const;
    int LastBelow(int node, int offset, int before, int limit) const;
    void Flag(int first, int last);
    /// As the list flags the neighbours of a question of that indent that comes or goes at `position`.
    void FlagNeighbours(int position, int16_t indent);

    std::vector<Node> m_nodes;
    int m_root = kNone;
    std::unordered_map<const CQuestion*, int> m_nodeOf;
    std::unordered_map<CString, std::vector<int>> m_byShortcut;
    std::unordered_map<int32_t, std::vector<int>> m_byId;
};

}  // namespace velto
