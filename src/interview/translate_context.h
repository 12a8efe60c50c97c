#pragma once

#include <cstdint>

namespace velto {

class CInternetPageState;
class CPropertyList;

/// Where a translated text goes, which decides how the outside text in it is escaped (see outside_text.h).
enum class TextTarget : uint8_t {
    Plain,            ///< Unchanged.
    Html,             ///< Escaped for where it stands on the page; see CMixedText::Escaped.
    Sql,              ///< Single quotes are doubled, also those of the author's values that a marker inserts.
    Url,              ///< Percent-encoded as UTF-8 wherever it stands; see CMixedText::UrlRefusal.
    ProgramArgument,  ///< Unchanged; CMixedText::SplitArguments keeps it inside one argument.
    JsonString,       ///< The content of a JSON string, with < ! ? % as \u escapes.
};

/// For what the markers of a text are resolved. The pointers are borrowed and may be null.
struct TranslateContext {
    int position = -1;                    ///< The entry; -1 and the entry count name none.
    int32_t nesting = 0;                  ///< Raised by nested translations, which give up above 50.
    int32_t responseCode = -1;            ///< The value of ??ITEMNO??.
    CPropertyList* properties = nullptr;  ///< Further names for ??name??.
    const CInternetPageState* pageState = nullptr;
    TextTarget target = TextTarget::Plain;
    /// For a program's arguments: a marker or a written value that comes out empty leaves CMixedText::kEmptyPlace
    /// where it stood, so that it still makes an argument where it stands alone.
    bool keepsEmptyPlaces = false;
};

}  // namespace velto
