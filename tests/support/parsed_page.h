#pragma once

#include <map>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/collections.h"
#include "platform/string.h"

namespace velto {

/// The start tags of a page, as a browser would tell them from its text.
class ParsedPage {
public:
    struct Element {
        /// Empty when it is missing.
        CString operator[](const CString& attribute) const;
        bool Has(const CString& attribute) const { return attributes.contains(attribute); }

        CString tag;
        std::map<CString, CString> attributes;  ///< Names in lower case, values decoded. The first of a name wins.
        CString text;  ///< Up to the next tag and decoded; of a script or style sheet, all of it as it stands.
    };
    using Fields = std::vector<std::pair<CString, CString>>;

    explicit ParsedPage(std::u16string_view html);

    const std::vector<Element>& Elements() const { return m_elements; }
    std::vector<Element> All(std::u16string_view tag) const;
    /// Every tag with the names of its attributes: what a text that stays text cannot change.
    CString Outline() const;
    /// What the form would post as it stands, without its buttons.
    Fields FormFields() const;

private:
    std::vector<Element> m_elements;
};

}  // namespace velto
