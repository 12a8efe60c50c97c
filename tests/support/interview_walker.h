#pragma once

#include <cstdint>
#include <vector>

#include "interview/masque_saisie_error_storing.h"

namespace velto {

/// Takes an interview through a prepared questionnaire entry by entry, as a host without screens does.
///
///     InterviewWalker walk(survey.Prepare());
///     walk.Next();                                    // "Gender"
///     walk.Answer(u"2");                              // "Score:1"
///     EXPECT_EQ(walk.Finish(u"5"), u"Score:1 Score:2");
///
/// An entry is named by its position string. An answer is a text; for a question with responses it lists their
/// positions from 1, joined by ";", with -1 for "don't know", or a text of the respondent's own behind a colon,
/// ":Teal". A name of no entry, and an answer that is refused, throw.
class InterviewWalker {
public:
    /// Creates the interview, which stands before its first entry.
    explicit InterviewWalker(const CQuestionnaire& questionnaire, int32_t seed = 1);

    CMasqueSaisieErrorStoring& Interview() { return m_interview; }
    CMasqueSaisieErrorStoring* operator->() { return &m_interview; }

    /// Moves to the next entry to ask and gives its name. At the end the end routings run and the name is empty.
    CString Next();
    /// Answers the current entry, or the first one to ask, and moves on like Next.
    CString Answer(const CString& answer);
    /// Gives one answer to every entry that is left, and lists their names with blanks between.
    CString Finish(const CString& answer);
    /// Goes back to an entry at which the walk has stopped.
    void BackTo(const CString& name);
    /// Checks and stores an answer anywhere, without moving or running routings.
    void Store(const CString& name, const CString& answer) { Store(Position(name), answer); }
    void Store(int position, const CString& answer);

    CString Current() const { return Name(m_interview.GetReponseActive()); }
    /// The bare shortcut for an entry whose iteration has no item yet; empty outside the interview.
    CString Name(int position) const;
    /// The first entry of that name or, failing that, of that shortcut.
    int Position(const CString& name) const;
    CReponse& Entry(const CString& name) const { return *m_interview.GetAdrReponse(Position(name)); }
    EntryState State(const CString& name) const { return Entry(name).GetTypeReponse(); }
    /// The names of all entries, in their order.
    CString Layout() const;

private:
    CMasqueSaisieErrorStoring m_interview;
};

/// Checks and stores an answer in the form above; false when it is refused, with the reason in `error` when one is
/// given.
bool StoreAnswer(CMasqueSaisie& interview, int position, const CString& answer,
                 std::unique_ptr<CMasqueEntryError>* error = nullptr);

}  // namespace velto
