#pragma once

#include "platform/collections.h"
#include "platform/string.h"

namespace velto {

class CIsapiParameter;
class CPostedFields;
class CQuestion;

/// What the posted fields say about one entry of a closed question, unchecked.
struct PostedChoices {
    /// In the order of the answer. A place that no field filled holds 0.
    CDWordArray codes;
    /// Typed for the semi-open response.
    CString typedText;
    /// By the index of the response among all of the question's; empty when no rank was posted.
    CStringArray ranks;
};

PostedChoices CollectChoices(const CIsapiParameter& parameters, const CPostedFields& fields, int entry,
                             const CQuestion& question);

}  // namespace velto
