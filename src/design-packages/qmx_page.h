#pragma once

#include <cstdint>
#include <string_view>

#include "design-packages/qmx_object.h"

namespace velto {

/// A page template (QMP) package: it renders the page around the questions, from a master page with placeholders.
class CQmxPage : public CQmxObject {
public:
    static constexpr std::u16string_view TAG_QMP_PAGE = u"VeltoDesignPage";

    CQmxPage() = default;
    CQmxPage(const CQmxPage& source) = default;

    // With `extract`, the files that a browser fetches are written into `folder`. `error` is set only when an entry is
    // missing or corrupt.
    qmcErrorType Read(const CString& path, bool extract, const CString& folder, CString& error);
    /// The path only gives the file name.
    qmcErrorType ReadFromMemory(const CString& path, const uint8_t* bytes, int32_t length, bool extract,
                                const CString& folder, CString& error);
    qmcErrorType ReadFromDirectory(const CString& folder, CString& error);

    /// Renders the interview's current entry by the output named `outputId` or, when that is empty, by the one that the
    /// conditions choose. Sets `master` to the master page, translated, whose outside text is escaped and whose
    /// placeholders are filled together (CInternetOptions::FillMasterPage), and appends to `head` and `foot`. The
    /// index of the output, or -1, goes to `output` and into the page state.
    qmcErrorType Run(const CMasqueSaisie& interview, int& output, CString& head, CMixedText& master, CString& foot,
                     const CString& outputId, CInternetPageState& state) const;

    /// The first form of a master page, from its opening placeholder to its closing one; empty when there is none.
    static CString FindFormBlock(const CString& master);

    /// Adds, after the current element, the element that names a page template and overrides its properties.
    static void PropertiesToXML(CMarkup& xml, const CString& mainQmp, const PropertyMap& properties);
    /// Reads that element from among the next children, adding to `properties`. Without one, nothing changes.
    static void PropertiesFromXML(CMarkup& xml, CString& mainQmp, PropertyMap& properties);

protected:
    bool ReadXMLInfo(const CString& text);
    /// Names the first placeholder that the master page lacks.
    qmcErrorType CheckMasterFile(const CString& master) const;

private:
    qmcErrorType ReadArchive(CQmxArchive& archive, bool extract, const CString& folder, CString& error);
    qmcErrorType ReadMasterPage(const CQmxOutput& output, CQmxArchive& archive, CString& error);
};

}  // namespace velto
