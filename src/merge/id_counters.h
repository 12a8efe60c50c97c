#pragma once

#include <cstdint>

namespace velto {

class CQuestionnaire;

/// The ids from which a merge numbers the questions and responses that it adds to a target. A host that adds
/// questions with ids of their own may leave the target's highest ids behind them, and numbering on from there would
/// repeat an id in use, so each counter starts at the higher of the target's own and the highest id in use. A target
/// whose highest ids are right keeps them, and no id in use changes either way.
struct IdCounters {
    int32_t question = 0;
    int32_t response = 0;
};

/// Reads the target and changes nothing. Responses of deleted questions, and deleted responses, count.
IdCounters CountersFor(const CQuestionnaire& target);

/// Raises the target's own highest question and response ids to those counters.
void RaiseIdCounters(CQuestionnaire& target);

}  // namespace velto
