#pragma once

#include <cstdint>

#include "interview/masque_saisie.h"

namespace velto {

/// One pass over the binary record of an interview, in the archive's direction. The fields that both directions share
/// are listed once, in the Transfer steps.
class CMasqueSaisie::RecordFormat {
public:
    /// Throws CInvalidArgException for an interview without a questionnaire.
    RecordFormat(CMasqueSaisie& interview, CArchiveVersion& archive);

    void Write();
    void Read();

private:
    void WriteHead();
    void WriteAnswers();
    void WriteQuota();
    void WriteUncommitted();
    int32_t GetScreenGroupId() const;

    void ReadHead();
    void ReadEntries();
    void ReadTail();
    void ReadSemiOpens();
    void ReadScreenGroup();
    /// False when the block is unreadable, which leaves the place of all later fields unknown.
    bool ReadQuota();
    /// False when the file ended before or inside the step; inside it, the record was cut or a length in it damaged.
    template <class Step>
    bool ReadUpToEnd(Step step);
    void DeriveMissingFields(bool timesAreLocal);
    void ReadUncommitted();
    /// Takes every value that is to be asked again for one that no committed page gave.
    void MarkEveryValueToAskAgain();
    /// False when the record has no block of values that no committed page gave.
    bool FindUncommittedTag();

    void TransferSession();
    void TransferOutcome();
    void TransferWebFields();
    void TransferCallsAndEffort();

    bool Has(int32_t firstVersion) const;
    bool Is506() const;

    CMasqueSaisie& m_interview;
    CArchiveVersion& m_archive;
    CString m_quotaMarker;
    /// The file ended inside a field rather than before it.
    bool m_cutShort = false;
};

}  // namespace velto
