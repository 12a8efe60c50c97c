#pragma once

#include "platform/collections.h"
#include "platform/string.h"

namespace velto {

class CIsapiParameter;
class CMasqueSaisie;
class CPostedFields;
class CQuestion;

/// What the posted fields say about one entry of a closed question. Only the count and the availability of the
/// choices are left to the interview's checks.
struct PostedChoices {
    /// In the order of the answer. A place that no field filled holds 0.
    CDWordArray codes;
    /// Typed for the semi-open response.
    CString typedText;
    /// By the index of the response among all of the question's; empty when no rank was posted.
    CStringArray ranks;
    /// A field held a value that the page cannot have offered: a code that is none of the question's, or a text that
    /// is no code. Such a page is refused as a whole.
    bool unoffered = false;
};

PostedChoices CollectChoices(const CIsapiParameter& parameters, const CPostedFields& fields, int entry,
                             const CQuestion& question, const CMasqueSaisie& interview);

/// Whether a page can offer the code as a choice of the question: one of its responses, "no answer", or, where the
/// question takes typed texts, "other" and the texts known to the interview.
bool IsOfferedCode(const CQuestion& question, int32_t code, const CMasqueSaisie& interview);

}  // namespace velto
