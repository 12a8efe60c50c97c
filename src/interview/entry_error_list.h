#pragma once

#include <memory>
#include <vector>

namespace velto {

/// An error in the answer of one entry. It stands outside CMasqueSaisie so that the headers of screens and pages can
/// name it without including the interview.
class CMasqueEntryError;

/// The answer errors of a page.
using EntryErrorList = std::vector<std::unique_ptr<CMasqueEntryError>>;

}  // namespace velto
