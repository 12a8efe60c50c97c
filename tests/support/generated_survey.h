#pragma once

#include <cstdint>
#include <memory>

#include "questionnaire/questionnaire.h"

namespace velto {

/// A questionnaire drawn from a seed: nested chapters, loops of the four kinds, up to three languages, deleted
/// questions and responses, links to earlier and later questions, a routing or two, a picture, and classic screens or
/// DOM pages with a merging page whose free element holds a caption of each of its questions. A small one has one or
/// two items at the top.
std::unique_ptr<CQuestionnaire> GeneratedSurvey(uint32_t seed, bool small = false);

/// What becomes of a deleted question or response in a form.
enum class Deleted {
    Kept,
    Live,     ///< The exchange archive keeps no deleted flag.
    LeftOut,  ///< The questionnaire file and the portal keep the rows of a deleted item, and a read leaves them out.
};

/// What a form leaves out of the fields below.
struct Carried {
    bool resourceBytes = true;  ///< The Survey XML and the questionnaire file name the files of the resources.
    Deleted deleted = Deleted::Kept;
    bool pages = true;    ///< The questionnaire file keeps classic screens only.
    bool screens = true;  ///< The portal keeps DOM pages only.
    /// The page elements that a deleted one hides: the portal keeps them below it, the other forms leave them out.
    bool hiddenElements = false;
    /// The portal keeps no item below a deleted one: a live item reads back one below its nearest live ancestor.
    bool indentBelowDeleted = true;
};

/// Every field that the forms of a questionnaire carry, one line for each object.
CString FieldsOf(const CQuestionnaire& document, Carried carried = {});

}  // namespace velto
