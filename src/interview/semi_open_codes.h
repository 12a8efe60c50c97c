#pragma once

#include <vector>

#include "model/semi_open.h"

namespace velto {

class CMasqueSaisie;

/// The interview's semi-open answers and the codes by which its entries name them, as they were before a write, with
/// what the write made of them. Once the write's rows are taken back, by its own failure or by the host's rollback, the
/// new codes name rows that are gone, or that another answer stored later has taken: they are put back. Only what
/// still reads as the write left it is put back, so that what the respondent has changed since stays.
class CSemiOpenCodes {
public:
    explicit CSemiOpenCodes(const CMasqueSaisie& interview);

    /// Notes what the write made of them, in the order of the answers before it.
    void NoteWritten(const CMasqueSaisie& interview);
    void PutBack(CMasqueSaisie& interview) const;
    /// Whether the interview had no semi-open answers, which leaves a write nothing to put back.
    bool IsEmpty() const { return m_answers.empty(); }

private:
    struct Answer {
        CSemiOpen before;
        int32_t written;
    };
    struct Entry {
        int position;
        std::vector<int32_t> before;
        std::vector<int32_t> written;
    };

    std::vector<Answer> m_answers;
    std::vector<Entry> m_entries;
};

}  // namespace velto
