#include <algorithm>
#include <utility>

#include "interview/masque_saisie.h"
#include "interview/semi_open_codes.h"
#include "model/question.h"
#include "model/semi_open.h"
#include "questionnaire/questionnaire.h"
#include "storage/answer_fields.h"
#include "storage/answer_writer.h"

namespace velto {
namespace {

using Store = CDBStructureVirtual;

/// The interview's semi-open answers, and those of them that the questionnaire does not know.
struct TypedAnswers {
    explicit TypedAnswers(CMasqueSaisie& interview)
    {
        for (const auto& answer : interview.GetSemiOpens()) {
            answer->SetState(SemiOpenState::Kept);
            all.push_back(answer.get());
        }
        interview.GetQuestionnaire()->FindExistingSemiOpens(all, unknown, interview.GetLanguageId());
    }

    std::vector<CSemiOpen*> all;
    std::vector<CSemiOpen*> unknown;
};

/// Adds a row that the database numbers, and leaves it being edited.
int32_t AddNumberedRow(Store& store, CVeltoRecordset& mainTable, int32_t seed, const COleDateTime& start)
{
    const int32_t key = store.NewKey(
        [&] {
            mainTable.AddNew();
            mainTable.SetFieldValue(u"Seed", seed);
            mainTable.SetFieldValue(u"DebutInterview", start);
            mainTable.Update();
            store.RepositionToGetNewKey(mainTable);
            return mainTable.GetFieldValueLong(store.GetKeyName(1), 0);
        },
        [&](int32_t taken) { store.DeleteMainRow(taken); });
    mainTable.Edit();
    return key;
}

}  // namespace

struct CDBStructureVirtual::InterviewSave {
    int32_t callId;
    int32_t interviewerCode;
    bool completed;
    bool writeDurations;
    const CDWordArray* tables;
    bool keepsUnusedKey;  ///< A key that is not stored becomes that of the new row.
};

bool CDBStructureVirtual::WriteMasque(const CQuestionnaire& questionnaire, CMasqueSaisie& interview, int32_t& key,
                                      int32_t callId, int32_t interviewerCode, bool completed, bool writeDurations,
                                      std::vector<std::unique_ptr<CSemiOpen>>& newSemiOpens, const CDWordArray* tables)
{
    return WriteWhole(interview, key, newSemiOpens, {u"CDBStructureVirtual::WriteMasque"}, [&] {
        return SaveMasqueSemiOpen(interview, newSemiOpens) &&
               WriteInterviewRows(questionnaire, interview, key,
                                  {callId, interviewerCode, completed, writeDurations, tables, true});
    });
}

bool CDBStructureVirtual::WriteMasque(CQuestionnaire& questionnaire, CMasqueSaisie& interview, int32_t& key,
                                      int32_t callId, int32_t interviewerCode, bool completed, bool writeDurations,
                                      const CDWordArray* tables)
{
    std::vector<std::unique_ptr<CSemiOpen>> newSemiOpens;
    std::vector<CSemiOpen*> typedAnswers;
    const bool written = WriteWhole(interview, key, newSemiOpens, {u"CDBStructureAdo::WriteMasque"}, [&] {
        if (!interview.GetSemiOpens().empty()) {
            const TypedAnswers typed(interview);
            if (!SaveSemiOpenResponses(typed.unknown, questionnaire))
                return false;
            interview.ImpactSaveSemiOpen();
            typedAnswers = typed.all;
        }
        return WriteInterviewRows(questionnaire, interview, key,
                                  {callId, interviewerCode, completed, writeDurations, tables, false});
    });
    if (written)
        questionnaire.UpdateSemiOpenResponses(typedAnswers, MarkWork());
    return written;
}

bool CDBStructureVirtual::WriteWhole(CMasqueSaisie& interview, int32_t& key,
                                     std::vector<std::unique_ptr<CSemiOpen>>& newSemiOpens,
                                     const StoreOperation& operation, const std::function<bool()>& work)
{
    // A key that a write of this interview was given in work that a rollback has taken back since may belong to
    // another interview now: the retry asks for a key as the first attempt did, and for new rows for its typed answers,
    // whose codes that rollback put back. Any other key taken back so counts as none.
    if (interview.GetGivenKey().WasTakenBack(key))
        key = interview.GetGivenKey().Get();
    if (IsKeyTakenBack(key))
        key = 0;
    const int32_t givenKey = key;
    // The retry may be given the key of this interview's write that was taken back, as on its first attempt.
    const auto taken = std::ranges::find_if(m_plainKeys, [&](const PlainKey& plain) {
        return plain.work.IsUndone() && interview.GetGivenKey().WasTakenBack(plain.key);
    });
    m_keyOfRetry = taken == m_plainKeys.end() ? 0 : taken->key;
    const size_t givenCount = newSemiOpens.size();
    const auto codes = std::make_shared<CSemiOpenCodes>(interview);
    CWorkMark own;
    interview.HoldCodesWhileWriting(true);
    const bool written = AttemptWriting(operation, [&] {
        if (!work())
            return false;
        if (key != givenKey)
            interview.SetGivenKey(givenKey, key, MarkWork());
        own = MarkWork();
        return true;
    });
    const int32_t retried = std::exchange(m_keyOfRetry, 0);
    interview.HoldCodesWhileWriting(false);
    codes->NoteWritten(interview);
    if (written) {
        // The caller holds the new key as a plain integer too, which a rollback leaves as it is.
        if (key != givenKey)
            NoteGivenKey(key, own, retried);
        interview.NoteCodesOfAWrite(codes, own);
        return true;
    }
    key = givenKey;
    newSemiOpens.resize(givenCount);
    // This write's own codes first, then those of earlier writes that an error which ended the host's transaction
    // took back with it while this one was under way.
    codes->PutBack(interview);
    interview.PutBackCodesOfATakenBackWrite();
    return false;
}

bool CDBStructureVirtual::SaveMasqueSemiOpen(CMasqueSaisie& interview,
                                             std::vector<std::unique_ptr<CSemiOpen>>& newSemiOpens)
{
    if (interview.GetSemiOpens().empty())
        return true;
    const TypedAnswers typed(interview);
    if (!SaveSemiOpenResponses(typed.unknown, *interview.GetQuestionnaire()))
        return false;
    interview.ImpactSaveSemiOpen();
    for (const CSemiOpen* answer : typed.unknown)
        newSemiOpens.push_back(std::make_unique<CSemiOpen>(*answer));
    return true;
}

bool CDBStructureVirtual::WriteInterviewRows(const CQuestionnaire& questionnaire, CMasqueSaisie& interview,
                                             int32_t& key, const InterviewSave& save)
{
    const Recordsets recordsets = NewVeltoRecordsets(ResponseTableCountOf(questionnaire));
    if (recordsets.empty())
        return false;

    CVeltoRecordset& mainTable = GetVeltoRecordset(0, recordsets);
    OpenMainVeltoRecordset(mainTable, key);
    const bool isNew = key < 1 || !FindRecord(mainTable, {static_cast<uint32_t>(key)}, false);
    if (isNew && key >= 1)
        RemoveFilter(mainTable);
    if (!isNew) {
        mainTable.Edit();
    } else if (save.keepsUnusedKey) {
        key = AddNewRecord(mainTable, key);
        mainTable.SetFieldValue(u"Seed", interview.GetSeed());
    } else {
        key = AddNumberedRow(*this, mainTable, interview.GetSeed(), interview.GetStartTime());
    }
    if (!WriteBackgroundData(mainTable, save.interviewerCode, save.callId, save.completed, interview))
        return false;

    OpenOtherVeltoRecordsets(CountOf(recordsets), recordsets, key);
    CAnswerWriter answers(*this, recordsets, interview,
                          {.durations = save.writeDurations && questionnaire.GetVersion() >= kFirstVersionWithTimes,
                           .tables = isNew ? nullptr : save.tables});
    const bool written = answers.Write(key, isNew);
    mainTable.Update();
    if (written && !isNew)
        answers.DeleteUnusedRecords(key);
    return written;
}

bool CDBStructureVirtual::WriteSeed(const CQuestionnaire& questionnaire, int32_t seed, int32_t& key)
{
    return ReserveInterview({u"CDBStructureAdo::WriteSeed"}, key, [&] {
        const Recordsets recordsets = NewVeltoRecordsets(std::min<int>(ResponseTableCountOf(questionnaire), 1));
        if (recordsets.empty())
            return 0;
        CVeltoRecordset& mainTable = GetVeltoRecordset(0, recordsets);
        OpenMainVeltoRecordset(mainTable, key);
        return AddNumberedRow(*this, mainTable, seed, COleDateTime::GetCurrentTime());
    });
}

bool CDBStructureVirtual::WriteSeed(const CQuestionnaire& questionnaire, int32_t seed, CUndoable<int32_t>& key)
{
    int32_t given = key.Get();
    if (!WriteSeed(questionnaire, seed, given))
        return false;
    // This key reads as before once a rollback took its record back, so that it needs no note of its own.
    std::erase_if(m_plainKeys, [&](const PlainKey& plain) { return plain.key == given; });
    key.Set(given, MarkWork());
    return true;
}

bool CDBStructureVirtual::ReserveInterview(const StoreOperation& operation, int32_t& key,
                                           const std::function<int32_t()>& reserve)
{
    // A caller that passes back the key that a rollback took from it retries, and may be given that key again, as on
    // its first attempt; until the retry stands, the key stays refused.
    m_keyOfRetry = IsKeyTakenBack(key) ? key : 0;
    // The key is the caller's only once the row is kept: a failure, its commit's too, takes back the row that it names.
    int32_t added = 0;
    CWorkMark work;
    const bool reserved = AttemptWriting(operation, [&] {
        added = reserve();
        work = MarkWork();
        return added > 0;
    });
    const int32_t retried = std::exchange(m_keyOfRetry, 0);
    if (!reserved)
        return false;
    key = added;
    NoteGivenKey(added, work, retried);
    return true;
}

void CDBStructureVirtual::NoteGivenKey(int32_t key, const CWorkMark& work, int32_t retried)
{
    std::erase_if(m_plainKeys, [&](const PlainKey& plain) {
        return plain.key == retried || plain.key == key || plain.work.IsKept();
    });
    if (!work.IsKept())
        m_plainKeys.push_back({key, work});
}

bool CDBStructureVirtual::IsKeyTakenBack(int32_t key) const
{
    return std::ranges::any_of(m_plainKeys,
                               [&](const PlainKey& plain) { return plain.key == key && plain.work.IsUndone(); });
}

void CDBStructureVirtual::RefuseTakenBackKey(int32_t key) const
{
    if (IsKeyTakenBack(key)) {
        throw CDatabaseError(CDatabaseError::Code::Failed,
                             Formatted(u"The key %ld was given by a write that a rollback took back.", key));
    }
}

int32_t CDBStructureVirtual::NewKey(const std::function<int32_t()>& add,
                                    const std::function<void(int32_t)>& remove) const
{
    int32_t key = add();
    while (key != m_keyOfRetry && IsKeyTakenBack(key)) {
        const int32_t taken = key;
        key = add();
        remove(taken);
    }
    return key;
}

}  // namespace velto
