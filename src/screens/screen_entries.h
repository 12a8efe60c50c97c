#pragma once

#include <cstdint>
#include <set>
#include <vector>

// What classic screens and DOM pages both ask of an interview.

namespace velto {

class CMasqueSaisie;

/// Adds, for each of the questions, its entries in the iterations of `origins`.
void AddRelatedEntries(const CMasqueSaisie& interview, const std::set<int32_t>& questionIds,
                       const std::set<int>& origins, std::set<int>& entries);
/// Adds the ids of the semi-open questions of the items of the innermost loop around an entry.
void AddLoopSemiOpenQuestions(const CMasqueSaisie& interview, int entry, std::set<int32_t>& questionIds);
/// Adds the questions among `entries` at which a live routing starts.
void AddRoutingTriggers(const CMasqueSaisie& interview, const std::vector<int>& entries,
                        std::set<int32_t>& questionIds);

}  // namespace velto
