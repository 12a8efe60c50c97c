#pragma once

#include <map>

#include "platform/string.h"

namespace velto {

class CMarkup;

/// A page template (QMP) package.
class CQmxPage {
public:
    /// Adds, after the current element, the element that names a page template and overrides its properties.
    static void PropertiesToXML(CMarkup& xml, const CString& mainQmp, const std::map<CString, CString>& properties);
    /// Reads that element from among the next children, adding to `properties`. Without one, nothing changes.
    static void PropertiesFromXML(CMarkup& xml, CString& mainQmp, std::map<CString, CString>& properties);
};

}  // namespace velto
