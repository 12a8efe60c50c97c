#pragma once

#include <cstdint>
#include <vector>

#include "foundation/objet.h"
#include "model/question_codes.h"
#include "platform/collections.h"
#include "platform/string.h"

namespace velto {

class CQuestionnaire;

/// What has become of an answer entry. The numbers are stored in interview files.
enum class EntryState : int16_t {
    ToAsk = 0,
    Skipped = 1,
    Structure = 2,
    ReadOnly = 3,
    Answered = 4,
    AskAgain = 5,  ///< Holds an answer, but the respondent went back past it.
    Hidden = 6,    ///< Skipped, with its answer kept.
};

/// One answer entry of an interview: one instance of a question, with its state and its answer as text.
/// An interview holds one for every question in every loop iteration, so it must stay small.
class CReponse : public CObjet {
public:
    static const CRuntimeClass kRuntimeClass;
    const CRuntimeClass* GetRuntimeClass() const override { return &kRuntimeClass; }

    bool operator==(const CReponse& other) const;

    /// The index of the question in the questionnaire; -1 for none.
    int GetNroQuestion() const { return m_nroQuestion; }
    void SetNroQuestion(int value) { m_nroQuestion = value; }

    EntryState GetTypeReponse() const { return m_state; }
    void SetTypeReponse(EntryState value) { m_state = value; }
    /// May be asked.
    bool EstTypeReponseARemplir() const { return IsIn(EntryState::ToAsk, EntryState::Answered, EntryState::AskAgain); }
    /// Holds an answer.
    bool EstTypeReponseAvecInformation() const
    {
        return m_state >= EntryState::ReadOnly && m_state <= EntryState::Hidden;
    }
    /// Has a value that can be read.
    bool EstTypeReponseLisible() const { return m_state == EntryState::Structure || EstTypeReponseAvecInformation(); }
    bool EstTypeReponseModifiable() const { return !IsIn(EntryState::Structure, EntryState::ReadOnly); }
    /// Was skipped.
    bool EstTypeReponseSautee() const { return IsIn(EntryState::Skipped, EntryState::Hidden); }

    /// The answer: a number, a date, response ids joined by ";", or an open text, which is never the author's.
    const CString& GetReponse() const { return m_value; }
    /// The setters raise `changed` when the text differs, and never lower it.
    void SetReponse(const CString& value, bool& changed);
    void SetReponseAModalite(int32_t id, bool& changed);
    void SetReponseAModalite(const std::vector<int32_t>& ids, bool& changed);
    void SetReponseAModalite(const CDWordArray& ids, bool& changed);
    /// The answer as one response id; kNoResponseCode when it is not one number.
    int32_t GetReponseAModalite() const;
    /// Refill the list with the answer's response ids.
    void GetReponseAModalite(std::vector<int32_t>& ids) const;
    void GetReponseAModalite(CDWordArray& ids) const;

    /// How the entry's responses depend on the linked entry.
    LinkType GetTypeLiaison() const { return m_typeLiaison; }
    void SetTypeLiaison(LinkType value) { m_typeLiaison = value; }
    /// The position of the linked entry; -1 for none.
    int GetLiaisonReponse() const { return m_liaisonReponse; }
    void SetLiaisonReponse(int value) { m_liaisonReponse = value; }
    /// The position of the parent entry; -1 at the top.
    int GetReponseSource() const { return m_reponseSource; }
    void SetReponseSource(int value) { m_reponseSource = value; }
    /// The number of descendants, which follow the entry.
    int GetNbSousReponse() const { return m_nbSousReponse; }
    void SetNbSousReponse(int value) { m_nbSousReponse = value; }
    /// The interview pauses here.
    bool EstArret() const { return m_arret; }
    void SetArret(bool value) { m_arret = value; }
    bool EstVisible() const { return m_visible; }
    void SetVisible(bool value) { m_visible = value; }
    /// The position of the entry whose routing skipped this one, and the id of that routing; -1 for none.
    int GetFilteringResponse() const { return m_filteringResponse; }
    void SetFilteringResponse(int value) { m_filteringResponse = value; }
    int32_t GetFiltreID() const { return m_filtreId; }
    void SetFiltreID(int32_t value) { m_filtreId = value; }
    /// A routing has taken the entry out. A routing without a start question runs at position -1, so the origin of
    /// its skips is -1 as for an entry that none has skipped, and only the routing's id tells them apart.
    bool IsSkippedByRouting() const { return m_filteringResponse != -1 || m_filtreId != -1; }

    /// Seconds spent on the entry.
    double GetDuration() const { return m_duration; }
    void SetDuration(double seconds) { m_duration = seconds < 0 ? 0 : seconds; }
    void IncrementDuration(double seconds) { m_duration += seconds; }

    /// The value was given by a page that was read without being committed (a live request, or a page left backwards,
    /// refused, kept or paused), or comes from a store that cannot tell. Such a value is an answer only once a
    /// committed page gives it: until then a link may not pass the entry, although its state reads as one gone back
    /// over. It lives as long as the value: the interview file and the interview XML carry it.
    bool IsFromUncommittedPage() const { return m_fromUncommittedPage; }
    void SetFromUncommittedPage(bool value) { m_fromUncommittedPage = value; }

    using CObjet::Serialize;
    /// The record names its question by id, so it outlives changes to the questionnaire.
    virtual void Serialize(CArchiveVersion& archive, const CQuestionnaire& questionnaire);

    uint32_t CalculateMemoryUsage(bool withoutSelf) const;

private:
    template <class... States>
    bool IsIn(States... states) const
    {
        return ((m_state == states) || ...);
    }

    CString m_value;
    double m_duration = 0;
    int m_nroQuestion = -1;
    int m_liaisonReponse = -1;
    int m_reponseSource = -1;
    int m_nbSousReponse = 0;
    int m_filteringResponse = -1;
    int32_t m_filtreId = -1;
    EntryState m_state = EntryState::ToAsk;
    LinkType m_typeLiaison = LinkType::None;
    bool m_arret = false;
    bool m_visible = false;
    bool m_fromUncommittedPage = false;
};

}  // namespace velto
