#pragma once

#include <cstdint>

namespace velto {

/// The moment of the interview for which routings run. Any other number passes every routing's timing test.
enum class RoutingTiming : int16_t {
    Before = 0,  ///< On arrival at an entry.
    During = 1,  ///< While its page is shown.
    After = 2,   ///< When it is left.
    Edit = 3,
    OnError = 4,  ///< After an answer failed its checks.
};

class CFiltre;

/// Whether the timing flags of a routing let it run at that moment.
bool IsRoutingDueAt(const CFiltre& routing, RoutingTiming timing);

/// How a routing has decided that the interview ends. The numbers are stored.
enum class ForcedCompletionState : int16_t {
    None = 0,
    Incomplete = 1,
    Complete = 2,
    NoSave = 3,
};

/// The kind of client, which chooses the default screen group. The numbers are stored.
enum class InterviewMode : int32_t { Web = 0, Windows = 1, WindowsCE = 2 };

/// Where the search for a question's entry runs.
enum class SearchDirection : int16_t {
    Backward = 0,
    Forward = 1,
    FromStart = 2,
};

/// The numbers are stored, in 16 bits.
enum class MaskExternalCallType : int32_t {
    Query = 0,
    WebService = 1,
    /// A web-service call whose response body was cut to the limit of what an interview keeps. It is kept for the
    /// record only: no later call takes it for its response, which is not whole.
    CutWebService = 2,
};

/// Both skip marks of an entry that is outside the interview's scenario.
inline constexpr int kSkippedByScenario = -2;
/// The routing id of a skip that the engine makes itself.
inline constexpr int32_t kNoRouting = -1;

/// Main interview codes with a meaning of their own.
inline constexpr int16_t kSpeederCode = 1006;
inline constexpr int16_t kStraightlinerCode = 1007;

/// The semi-open answers of an interview are numbered from the one after this.
inline constexpr int32_t kSemiOpenCodeBase = 100000;

}  // namespace velto
