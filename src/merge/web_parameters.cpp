// Carrying the web settings of one questionnaire over to another, whole or module by module.

#include <algorithm>
#include <string_view>

#include "foundation/static_tools.h"
#include "merge/merge_questionnaire.h"
#include "model/language.h"
#include "model/media_resource.h"
#include "questionnaire/questionnaire.h"
#include "screens/generation_settings.h"
#include "screens/screen_group.h"
#include "web-pages/internet_options.h"

namespace velto {
namespace {

/// The lowest and highest numbers of the interview messages that a merge copies.
constexpr int kFirstCopiedMessage = 2;
// Inclusive, as the loop in CopyErrorMessages runs up to and including this number.
constexpr int kLastCopiedMessage = 44;

/// A text of the web settings that a module may own a block of.
struct TextField {
    // The word that selects the field in the comma-separated lists, compared without regard to
    // case.
    std::u16string_view name;
    const CString& (CInternetOptions::*get)() const;
    void (CInternetOptions::*set)(const CString&);
    bool htmlMarkers;  ///< Else the markers are comments of style sheets and scripts.
};

// UpdateListfOfFields walks this table and not the caller's list, so a field named twice is still
// handled once, and a name that is not here has no effect. A new field needs only a new row.
constexpr TextField kTextFields[] = {
    {u"css", &CInternetOptions::GetMainCss, &CInternetOptions::SetMainCss, false},
    {u"js", &CInternetOptions::GetMainJavaScript, &CInternetOptions::SetMainJavaScript, false},
    {u"beforecontent", &CInternetOptions::GetBeforeContent, &CInternetOptions::SetBeforeContent, true},
    {u"aftercontent", &CInternetOptions::GetAfterContent, &CInternetOptions::SetAfterContent, true},
};

/// The special pages, which travel together.
struct SpecialPage {
    const CString& (CInternetOptions::*get)() const;
    void (CInternetOptions::*set)(const CString&);
};

constexpr SpecialPage kSpecialPages[] = {
    {&CInternetOptions::GetFinalPage, &CInternetOptions::SetFinalPage},
    {&CInternetOptions::GetPausePage, &CInternetOptions::SetPausePage},
    {&CInternetOptions::GetOfflinePage, &CInternetOptions::SetOfflinePage},
    {&CInternetOptions::GetAlreadyCompletedPage, &CInternetOptions::SetAlreadyCompletedPage},
    {&CInternetOptions::GetInternalErrorPage, &CInternetOptions::SetInternalErrorPage},
    {&CInternetOptions::GetOutOfQuotaPage, &CInternetOptions::SetOutOfQuotaPage},
    {&CInternetOptions::GetScreenOutPage, &CInternetOptions::SetScreenOutPage},
    {&CInternetOptions::GetFrauderPage, &CInternetOptions::SetFrauderPage},
};

CStringArray SplitAtCommas(const CString& list)
{
    CStringArray items;
    CStaticTools::LireChaineSeparateurString(list, u',', items);
    return items;
}

// Finds the source's default page template among its resources and points the target at the
// counterpart. If source resource 3 is mapped to 7, the target takes the id of its own resource 7.
// When any step finds nothing, the target keeps its setting.
void CopyDefaultPageTemplate(CQuestionnaire& target, const CQuestionnaire& source,
                             const CMergeQuestionnaire::ResourceMap& resources)
{
    const bool inPortal = source.IsPageInPortal();
    int found = -1;
    const bool known = inPortal ? source.FindResourcePageTemplateByPortalId(source.GetDefaultPageTemplateId(), found)
                                : source.FindResourceById(source.GetDefaultPageTemplateId(), found);
    if (!known)
        return;
    // A resource that the merge did not take is mapped to -1 and has no counterpart.
    const auto mapped = resources.find(found);
    if (mapped == resources.end() || mapped->second < 0 || mapped->second >= target.GetResourceCount())
        return;
    const CMediaResource& page = target.GetResource(mapped->second);
    // The id and the flag must change together, because the flag tells which of the two kinds of
    // id is stored.
    target.SetDefaultPageTemplateId(inPortal ? page.GetPortalId() : page.GetId());
    target.SetPageInPortal(inPortal);
}

void CopyPageTemplateProperties(CInternetOptions& target, const CInternetOptions& source, const CString& names)
{
    // The star counts only when it is the whole text; within a list it is compared as a name like
    // the others.
    if (names == u"*") {
        target.SetQMPValues(source.GetQMPValues());
        return;
    }
    const CStringArray wanted = SplitAtCommas(names);
    for (const auto& [name, value] : source.GetQMPValues()) {
        // Named values are added or overwritten one by one, so the target's other properties stay.
        // A wanted name that the source lacks is passed over.
        if (IndexOf(wanted, name) >= 0)
            (*target.GetAdrQMPValues())[name] = value;
    }
}

}  // namespace

// Applies the selected settings to the target in place and leaves the rest of them alone. The
// resource map leads from source resource indexes to target ones and matters only for the page
// template.
void CMergeQuestionnaire::UpdateWebParameters(CQuestionnaire& target, const CQuestionnaire& source,
                                              const CMergeQuestionnaire_WebParametersUpdate& selection,
                                              const CString& moduleName, const ResourceMap& resources)
{
    CInternetOptions& targetOptions = target.GetInternetOptions();
    const CInternetOptions& sourceOptions = source.GetInternetOptions();
    if (selection.copyPageTemplate) {
        targetOptions.SetMainQmp(sourceOptions.GetMainQmp());
        CopyDefaultPageTemplate(target, source, resources);
    }
    if (!selection.pageTemplateProperties.IsEmpty())
        CopyPageTemplateProperties(targetOptions, sourceOptions, selection.pageTemplateProperties);
    if (selection.applyTheme)
        targetOptions.ApplyTheme(sourceOptions.GetTheme());
    if (selection.copySpecialPages) {
        for (const SpecialPage& page : kSpecialPages)
            (targetOptions.*page.set)((sourceOptions.*page.get)());
    }
    // The three operations work on each other's results in this order. A field listed both to
    // append and to replace ends up as the source's text, since the replacement comes second.
    UpdateListfOfFields(selection.fieldsToAppend, OperationType::Append, target, source, moduleName);
    UpdateListfOfFields(selection.fieldsToReplace, OperationType::Replace, target, source, moduleName);
    UpdateListfOfFields(selection.fieldsWithinMarkers, OperationType::ReplaceWithinMarkers, target, source, moduleName);
    // Only the first screen group of each questionnaire takes part, so both must have at least
    // one.
    if (selection.copyGenerationSettings && target.GetScreenGroupCount() > 0 && source.GetScreenGroupCount() > 0)
        target.GetAdrScreenGroup(0)->CopyGenerationSettings(source.GetScreenGroup(0).GetSettings());
    if (selection.copyErrorMessages)
        CopyErrorMessages(target, source);
}

void CMergeQuestionnaire::UpdateListfOfFields(const CString& fields, OperationType operation, CQuestionnaire& target,
                                              const CQuestionnaire& source, const CString& moduleName)
{
    const CStringArray names = SplitAtCommas(fields);
    CInternetOptions& targetOptions = target.GetInternetOptions();
    const CInternetOptions& sourceOptions = source.GetInternetOptions();
    for (const TextField& field : kTextFields) {
        if (std::ranges::none_of(names, [&](const CString& name) { return EqualsNoCase(name, field.name); }))
            continue;
        (targetOptions.*field.set)(DoMergeOperation(operation, (targetOptions.*field.get)(),
                                                    (sourceOptions.*field.get)(), moduleName, field.htmlMarkers));
    }
}

// Gives the new text and leaves storing it to the caller. The module name and the kind of marker
// matter only for the replacement within markers.
CString CMergeQuestionnaire::DoMergeOperation(OperationType operation, const CString& targetText,
                                              const CString& sourceText, const CString& moduleName, bool htmlMarkers)
{
    switch (operation) {
    case OperationType::Append: return targetText + sourceText;
    case OperationType::Replace: return sourceText;
    case OperationType::ReplaceWithinMarkers:
        return ReplaceWithinModuleMarkers(targetText, sourceText, moduleName, htmlMarkers);
    }
    // Reached only by a value outside the enumeration; the target's text then stays as it is.
    return targetText;
}

// Exchanges a module's block in the target, markers included, for the module's block in the
// source. With A and B as the markers, the target "1AxB2" and the source "AyB3" give "1AyB2": the
// text around the target's block stays, and what the source has outside its own block is left out.
CString CMergeQuestionnaire::ReplaceWithinModuleMarkers(const CString& targetText, const CString& sourceText,
                                                        const CString& moduleName, bool htmlMarkers)
{
    // The markers are searched for literally, so their spacing must match these patterns exactly.
    const CString start = Formatted(htmlMarkers ? u"<!--start-%s-->" : u"/* start-%s*/", moduleName);
    const CString end = Formatted(htmlMarkers ? u"<!--end-%s-->" : u"/* end-%s*/", moduleName);
    const int targetStart = targetText.Find(start);
    // The end is searched for behind the start marker, so an end marker that stands earlier does
    // not count.
    const int targetEnd = targetStart < 0 ? -1 : targetText.Find(end, targetStart + start.GetLength());
    // Without a complete pair there is no block to exchange, and the whole source text is
    // appended.
    if (targetEnd < 0)
        return targetText + sourceText;

    // A source without a complete pair is inserted whole in place of the target's block.
    CString block = sourceText;
    if (const int sourceStart = sourceText.Find(start); sourceStart >= 0) {
        if (const int sourceEnd = sourceText.Find(end, sourceStart + start.GetLength()); sourceEnd >= 0)
            block = sourceText.Mid(sourceStart, sourceEnd + end.GetLength() - sourceStart);
    }
    return targetText.Left(targetStart) + block + targetText.Mid(targetEnd + end.GetLength());
}

// Goes through the target's languages and finds each in the source by id, since the two may list
// them in different orders. Messages in a language that the source lacks stay unchanged.
void CMergeQuestionnaire::CopyErrorMessages(CQuestionnaire& target, const CQuestionnaire& source)
{
    for (int index = 0; index < target.GetLanguageCount(); ++index) {
        const CLanguage& language = target.GetLanguage(index);
        const int32_t id = static_cast<int32_t>(language.GetId());
        int found = 0;
        if (!source.FindLanguageById(id, found))
            continue;
        for (int number = kFirstCopiedMessage; number <= kLastCopiedMessage; ++number) {
            const CString text = source.GetCustomErrorMessage(id, number);
            // Equal texts are skipped, so HandleUpdateMessage is called only for messages that
            // change. An empty source text is not treated apart and replaces a text in the target.
            if (text == target.GetCustomErrorMessage(id, number))
                continue;
            target.SetCustomErrorMessage(id, number, text);
            HandleUpdateMessage(language, number, text);
        }
    }
}

}  // namespace velto
