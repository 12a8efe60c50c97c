#pragma once

#include <functional>

#include "platform/database/ado_connection.h"

namespace velto {

/// Makes the n-th row that statements write to a database fail, through a trigger on every table that it holds when
/// this is made, so that an operation can be failed at each of its writes in turn. The count lies in a table of its
/// own, which Snapshot leaves out.
class FailingWrites {
public:
    explicit FailingWrites(ConnectionPtr connection);

    /// 0 fails nothing.
    void FailAt(int row);
    /// Every row of every other table, sorted, so that two snapshots are equal when the data is.
    CString Snapshot() const;
    /// Snapshot without the times in it: what a run stores apart from the moment at which it ran, for a comparison
    /// with another database.
    CString Rows() const;

    /// Runs `operation` with each row that it writes failing in turn, and expects, after each of those runs, that it
    /// answered false with the refusal in `error()` and that the database is as it was. Ends with the first run that
    /// fails nothing, which must succeed, and gives the number of runs that failed.
    int FailEachWrite(const std::function<bool()>& operation, const std::function<CString()>& error);
    /// Expects that an operation which is taken back leaves the objects in memory as it found them, as `state`
    /// describes them: runs it in a transaction of the caller's that is then rolled back, and then through
    /// FailEachWrite, and compares `state` after each run that was taken back with what it gave before. Gives what the
    /// first run had written, as Snapshot shows it, for a comparison with what the last run, which must succeed, wrote.
    ///
    /// After each run that was taken back, PostgreSQL's sequences are set back as well, so that the database hands
    /// out the ids of those rows again as SQLite does: a retry that still names one of them shows on both engines, and
    /// the ids that a retry gives are those that a first run on a fresh database gives.
    ///
    /// The host's transaction is by default one of the connection given; `SetHost` names another way to begin and roll
    /// it back, such as the store's own, for a store that opens a connection of its own on the same database.
    CString TakeBackEachWay(const std::function<bool()>& operation, const std::function<CString()>& state,
                            const std::function<CString()>& error);

    void SetHost(std::function<void()> begin, std::function<void()> rollBack);

private:
    struct Sequence {
        CString name;
        CString lastValue;  ///< Empty until the sequence first gave a value.
    };
    std::vector<Sequence> Sequences() const;
    void SetBack(const std::vector<Sequence>& sequences);

    ConnectionPtr m_connection;
    CStringArray m_tables;
    std::function<void()> m_begin;
    std::function<void()> m_rollBack;
};

}  // namespace velto
