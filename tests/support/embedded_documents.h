#pragma once

#include <cstdint>
#include <memory>
#include <random>

#include "questionnaire/questionnaire.h"

namespace velto {

/// A questionnaire drawn from a seed with each of the XML documents that its forms keep inside a field: a theme and a
/// page template of the web options and of each classic screen, web services with headers, and condition blocks (some
/// of them, or of the blocks inside them, without conditions), with texts that markup must escape.
std::unique_ptr<CQuestionnaire> SurveyWithEmbeddedDocuments(uint32_t seed);

/// What the documents of the kind that `field` names hold in a questionnaire, one line each: "web options", "screen",
/// "web service", "headers" (those of the web services alone) or "condition".
CString EmbeddedValuesOf(const CQuestionnaire& document, std::u16string_view field);

/// The text cut at a drawn length, of at least one character and short of the whole.
CString DrawnCut(std::mt19937& random, const CString& text);
/// The text with a drawn character put in place of a drawn one.
CString DrawnDamage(std::mt19937& random, const CString& text);
/// The condition block, as a writer gives it, still well-formed but with one drawn element renamed, or one drawn
/// attribute renamed, dropped or given a value that no writer gives it: a block that cannot be read as written.
CString DrawnBlockDamage(std::mt19937& random, const CString& block);

}  // namespace velto
