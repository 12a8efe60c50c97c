#pragma once

#include <cstdint>
#include <limits>

namespace velto {

/// The codes of the quota tree. The numbers are stored in archives, messages and XML.
struct CQuotaConstants {
    enum class QuotaTargetType : int32_t { Empty = 0, Count = 1, Percentage = 2 };

    enum class QuotaQuestionType : int32_t { Unusable = 0, ClosedSingle = 1, ClosedMultiple = 2, Numeric = 3 };

    /// Who may go on once a line has reached its maximum.
    enum class AllowOverQuotaType : int32_t {
        WithFirstFlag = 0,   ///< A caller of the reached test that sets its first over-quota flag.
        WithSecondFlag = 1,  ///< A caller that sets the second.
        Never = 2,
        Always = 3,
    };

    /// When the host brings an interview's copy of the quota up to date. The tree only keeps it.
    enum class InterviewQuotaType : int32_t {
        AtStart = 0,
        EveryPage = 1,
        AtIdentityPage = 2,
        StoredWithInterview = 3,  ///< The interview file holds the copy whatever the web settings say.
    };

    /// The bits of a node's line state. A node is short when its available contacts cannot cover what it misses, and
    /// strictly short when they cannot without the contacts whose answer is unknown.
    enum QuotaLineState : int32_t {
        NoState = 0,
        Calculated = 0x1,
        Open = 0x2,
        ChildrenShort = 0x4,
        ChildrenStrictlyShort = 0x8,
        Short = 0x10,
        StrictlyShort = 0x20,
        ChildrenShortTelephony = 0x40,
        ChildrenStrictlyShortTelephony = 0x80,
        ShortTelephony = 0x100,
        StrictlyShortTelephony = 0x200,
        ChildrenShortWeb = 0x400,
        ChildrenStrictlyShortWeb = 0x800,
        ShortWeb = 0x1000,
        StrictlyShortWeb = 0x2000,
        MinimumReachedWithPending = 0x4000,
        MinimumReached = 0x8000,
        MaximumReachedWithPending = 0x10000,
        MaximumReached = 0x20000,
        OverMaximum = 0x40000,
        Blocked = 0x80000,
    };

    enum class QuotaAvailableType : int32_t { Web = 1, Telephony = 2, All = 3 };

    enum class QuotaAllocationType : int32_t { Quota = 0, Face = 1, Web = 2 };

    enum class QuotaSerializationType : int32_t {
        Questionnaire = 0,  ///< Everything.
        Client = 1,         ///< No captions and no allocations.
        Interview = 2,      ///< Only what the reached tests of one interview need.
    };

    /// The sections of an update message, as bits. Runtime data is a message of its own.
    enum QuotaUpdateType : int32_t { NoUpdate = 0, Structure = 1, ModifiedLines = 2, RuntimeData = 4, Settings = 8 };

    /// Questions have odd tokens and lines even ones.
    static constexpr int kRootToken = 0;
    static constexpr int kNoToken = -1;

    /// The codes of the lines that stand for no response option.
    static constexpr int32_t kNoAnswerCode = -1;
    static constexpr int32_t kOtherCode = -2;
    static constexpr int32_t kRangeCode = -3;
    static constexpr int32_t kGroupCode = std::numeric_limits<int32_t>::min();

    /// The count, and the percentage, of an empty maximum.
    static constexpr int kUnlimited = std::numeric_limits<int32_t>::max();
    /// The agent id that stands for none, or for all of them.
    static constexpr int32_t kNoAgent = -1;

    /// What the editing operations give in place of a token.
    enum EditError : int { PlaceNotFound = -1, DuplicateCode = -2, InvalidRange = -3, UnusableQuestionType = -4 };
};

}  // namespace velto
