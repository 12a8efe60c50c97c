#pragma once

#include <cstdint>
#include <vector>

namespace velto {

/// Who wrote a unit of a text. Outside text is what the survey's author did not write: open answers, typed semi-open
/// texts, posted values, link parameters, browser, broker and call texts, HTTP responses.
enum class TextOrigin : uint8_t {
    Author,
    Outside,
    /// Outside text that is HTML already: encoded before, or let through by "Write". A page reads it as the markup
    /// that it is, but a script, a handler or a style sheet gets it as text, escaped as any outside text is there.
    OutsideMarkup,
    Finished,       ///< Translated and escaped for its page already, whoever wrote it. The HTML target leaves it alone.
    OutsideScript,  ///< Outside text escaped for a string of a script already: a script block on a page takes it as it
                    ///< is, and everywhere else on a page it is outside text.
    OutsidePiped,   ///< Outside text that a caption, a property or a theme value holds, which a script may write as
                    ///< markup: it stays outside text there, "Write" too, and is escaped where it lands on the page.
    /// The JSON that a script gives of an object whose texts hold outside text, a question say: its strings hold those
    /// texts escaped for a string of a script, the captions as the page shows them. "Write" lets it through as code
    /// into a script block or a handler, and as HTML that is already escaped everywhere else on a page; elsewhere it
    /// is outside text.
    OutsideJson,
};

/// One origin for each UTF-16 unit of a text, and empty while every unit is the author's, so that the author's texts
/// cost nothing. Whoever builds one keeps it so: an origins list that holds only Author is emptied.
using TextOrigins = std::vector<TextOrigin>;

/// Whether any unit is not the author's.
bool HasOutsideUnits(const TextOrigins& origins);
/// Whether each of the `length` units that the origins describe is of `origin`.
bool AllUnitsAre(const TextOrigins& origins, int length, TextOrigin origin);
/// Empties origins that hold nothing but the author's units.
void DropAuthorOnly(TextOrigins& origins);
/// The origins of a text of `length` units after a piece of `pieceLength` units is appended to it: `origins` describes
/// the text and `piece` the piece, each empty where it is wholly the author's. Origins that end before `length` have
/// the author's units after them.
void AppendOrigins(TextOrigins& origins, int length, const TextOrigins& piece, int pieceLength);
/// As AppendOrigins, for a piece whose units are all of one origin.
void AppendOrigins(TextOrigins& origins, int length, TextOrigin origin, int pieceLength);
/// The origins of the units from `first` up to, not including, `end`; the bounds are clipped to the text.
TextOrigins SliceOrigins(const TextOrigins& origins, int first, int end);
/// Origins that fit a text of `length` units: those given when they do, or else, when they hold anything from
/// outside, all the units as outside text, since nothing tells which of them came from where (piped, when any was).
TextOrigins FitOrigins(TextOrigins origins, int length);

}  // namespace velto
