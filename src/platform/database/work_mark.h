#pragma once

#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace velto {

/// Tells whether the work that a connection had done when the mark was taken has since been taken back by a rollback,
/// its own or that of a transaction around it. Work done outside a transaction, and an empty mark, are never taken
/// back. A mark outlives its connection.
class CWorkMark {
public:
    CWorkMark() = default;

    bool IsUndone() const;
    /// Whether the work can no longer be taken back: it was done outside a transaction, or one around it committed.
    bool IsKept() const;
    /// Has `putBack` run as a rollback takes the work back, for a change made in place that no reader may see once its
    /// rows are gone; at once when one has taken it back already. It runs at most once for each rollback, never once
    /// the work is kept, and not after its owner let it go.
    void WhenUndone(const std::shared_ptr<const std::function<void()>>& putBack) const;

private:
    friend class CADOConnection;
    struct Level;

    explicit CWorkMark(std::shared_ptr<const Level> level) : m_level(std::move(level)) {}

    std::shared_ptr<const Level> m_level;
};

/// A value in memory that a store changes together with the rows that it writes, such as an id that the database
/// gave, a flag that says what is left to save, or a stamp read back. Once a rollback takes those rows back, the
/// store's own after a failure or the host's around it, the value reads as it was before, so that a retry does what
/// the first attempt did. Copies share the fate of the changes made so far.
template <class T>
class CUndoable {
public:
    CUndoable() = default;
    CUndoable(T value) : m_kept(std::move(value)) {}  // NOLINT(google-explicit-constructor): a member's default.

    const T& Get() const
    {
        for (auto change = m_changes.rbegin(); change != m_changes.rend(); ++change) {
            if (!change->work.IsUndone())
                return change->value;
        }
        return m_kept;
    }
    /// A change of the program's own, which no rollback takes back.
    void Set(T value)
    {
        m_kept = std::move(value);
        m_changes.clear();
    }
    /// The value, for a change of the program's own made in place, which no rollback takes back.
    T& Edit()
    {
        if (!m_changes.empty())
            Set(T(Get()));
        return m_kept;
    }
    /// A change that belongs to the work that `work` marks.
    void Set(T value, CWorkMark work)
    {
        if (work.IsKept()) {
            Set(std::move(value));
            return;
        }
        Settle();
        m_changes.push_back({std::move(value), std::move(work)});
    }
    /// Has `putBack` run as a rollback takes back any of the changes made so far, for a copy of the value that
    /// readers find in a plain field, such as a key that an index copies too.
    void WhenUndone(const std::shared_ptr<const std::function<void()>>& putBack) const
    {
        for (const Change& change : m_changes)
            change.work.WhenUndone(putBack);
    }
    /// Whether a rollback may still change the value.
    bool HasOpenChanges() const { return !m_changes.empty(); }
    /// Whether `value` was set by work that has been taken back, and is not the value now.
    bool WasTakenBack(const T& value) const
    {
        for (const Change& change : m_changes) {
            if (change.value == value && change.work.IsUndone())
                return !(Get() == value);
        }
        return false;
    }

private:
    struct Change {
        T value;
        CWorkMark work;
    };

    /// Forgets the changes whose fate is known, so that the list stays as short as the transactions still open.
    void Settle()
    {
        std::erase_if(m_changes, [](const Change& change) { return change.work.IsUndone(); });
        for (auto change = m_changes.rbegin(); change != m_changes.rend(); ++change) {
            if (change->work.IsKept()) {
                m_kept = std::move(change->value);
                m_changes.erase(m_changes.begin(), change.base());
                return;
            }
        }
    }

    T m_kept{};
    std::vector<Change> m_changes;  ///< The oldest first.
};

}  // namespace velto
