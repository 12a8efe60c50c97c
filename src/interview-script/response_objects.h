#pragma once

// A Response value points at one item of a list and owns that whole list, with the other values taken from it. An
// item's parent therefore lives as long as the item can be reached, and the items need not own each other.

namespace velto {

class CMasqueCall;

/// "Responses", "AvailableResponses", "Answers" and "AvailableAnswers" of a question.
void RunResponseList(CMasqueCall& call);
void RunCurrentIteration(CMasqueCall& call);
/// A property that gives one value for a response, and an array of them for a list.
void RunPropertyOfEachResponse(CMasqueCall& call);

}  // namespace velto
