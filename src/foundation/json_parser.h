#pragma once

#include <memory>

#include "foundation/data_object.h"
#include "platform/object.h"
#include "platform/string.h"

namespace velto {

/// Turns JSON text into a CDataObject tree. One parser serves one text or stream, which may hold several top-level
/// values; after an error it refuses everything.
///
/// A whole number within 32 bits becomes an integer however it is written (3.0, 1e2); any other number is a double.
/// The last of several members of one name wins.
class CJSONParser : public CObject {
public:
    using ObjectParsedCallback = void (*)(void* user, const CDataObject& value);

    /// More open containers than this are an error: copying and destroying a tree recurse over its depth.
    static constexpr int kMaxDepth = 512;

    CJSONParser();
    ~CJSONParser() override;

    /// Parses a complete text and gives its last top-level value, or null when it is blank. False, with `out`
    /// unchanged, when the text is malformed or cut off.
    bool Parse(const CString& text, CDataObject& out);

    /// Parses the next piece of a stream, which may be cut anywhere.
    bool StreamingParse(const CString& text);

    /// The callback receives each top-level object or array when it closes. Null clears it.
    void SetObjectParsedCallback(ObjectParsedCallback callback, void* user);

    /// True while a top-level object or array is open.
    bool IsParsingIncompleteObject() const;

    /// The text as it stands between the quotes of a JSON string. "/" and non-ASCII characters are left as they are.
    static CString EscapeJSONString(const CString& text);

private:
    class CTreeBuilder;

    std::unique_ptr<CTreeBuilder> m_builder;
};

}  // namespace velto
