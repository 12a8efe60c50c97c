// The parts of a page that load, configure and start the client script.

#include "foundation/static_tools.h"
#include "interview/masque_saisie.h"
#include "platform/locale.h"
#include "platform/path.h"
#include "questionnaire/questionnaire.h"
#include "web-pages/page_sections.h"

namespace velto {
namespace {

using ValidationType = CInternetOptions::ValidationType;

constexpr int32_t kFirstFormatWithScriptVersions = 502;
// Written as major * 100 + minor, so 102 stands for script version 1.2.
constexpr int64_t kFirstScriptWithLocalMode = 102;
constexpr std::u16string_view kStatementStart = u"\r\n\t\t\t\t";

// Adds a separator only to a path that has text and does not end in one. An empty path stays
// empty, and the script's address is then the bare file name.
CString GetScriptPath(const CInternetOptions& options, bool live)
{
    CString path =
        CInternetOptions::FormatStringForXHTML(live ? options.GetJSLivePath() : options.GetJSTestPath(), true);
    if (!path.IsEmpty() && !IsPathSeparator(path.View().back()))
        path += u"\\\\";
    return path;
}

// Gives nothing without a skin or for script version 1.0, and the start block then holds no
// skinName assignment.
CMixedText GetSkinStatement(const PageRecord& page)
{
    const CString& skin = page.options.GetResponseSkin();
    if (skin.IsEmpty() || page.scriptVersion == ScriptVersion{1, 0})
        return {};
    // The author's units are made a string of the script here. What came from outside stays so, and the page escapes
    // it for the string in the script block where it lands, so that it forms no marker nor placeholder and ends
    // neither the string nor the block.
    const CMixedText translated = page.TranslateUnescaped(CMixedText(skin), WithPageState::No);
    CMixedText name;
    // Walks the name in stretches of one origin, each ending where StretchEnd says. Outside
    // stretches are appended with their mark intact, and only the author's own stretches are
    // escaped here, so no part is escaped twice.
    for (int first = 0, end = 0; first < translated.GetLength(); first = end) {
        end = translated.StretchEnd(first);
        if (translated.IsOutside(first)) {
            name.Append(translated, first, end);
            continue;
        }
        CString own = CInternetOptions::FormatStringForXHTML(translated.Text().Mid(first, end - first), false);
        own.Replace(u"<", u"\\u003C");
        name.Append(Finished(std::move(own)));
    }
    return Join(kStatementStart, u"VeltoScript.skinName=\"", name, u"\";");
}

// Without an interview the date format is asked for with language 0, while languageId and the
// decimal separator still follow the page's language.
CString GetRegionalStatements(const PageRecord& page)
{
    const int32_t language = page.GetLanguageId();
    return Formatted(u"%sVeltoScript.languageId=%ld;"
                     u"%sVeltoScript.regional = { dateFormat : \"%s\", decimalSeparator : \"%c\", "
                     u"thousandSeparator : \" \" };",
                     kStatementStart, language, kStatementStart,
                     page.questionnaire.GetShortDateFormat(page.interview ? language : 0),
                     GetLocale(static_cast<LCID>(language)).decimalSeparator);
}

CString GetLoadStatement(const PageRecord& page)
{
    const auto [majorNumber, minorNumber] = page.scriptVersion;
    // Version 1.2 gives 102 and passes, 1.1 gives 101 and does not. The 64-bit product keeps a
    // large major number from overflowing. Outside an interview both flags are false.
    const bool inDesktopProgram = page.interview && page.options.IsUsedInLocal() &&
                                  majorNumber * int64_t{100} + minorNumber >= kFirstScriptWithLocalMode;
    const bool redirects = page.interview && page.interview->IsUsingPostRedirectGet();
    return Formatted(u"%sVeltoScript.load(%d.%d, %s, %s);", kStatementStart, majorNumber, minorNumber,
                     ScriptBoolean(inDesktopProgram), ScriptBoolean(redirects));
}

std::u16string_view GetSummaryMode(ValidationType type)
{
    switch (type) {
    case ValidationType::None: return u"NONE";
    case ValidationType::Alert: return u"ONALERT";
    case ValidationType::Container: return u"ONCONTAINER";
    }
    // Reached only by a value outside the three enumerators; the mode is then empty.
    return {};
}

}  // namespace

// Needs exactly three numbers and keeps two: "1.2.7" gives 1.2, while "1.2" gives the default
// version. An option that names no version stands for the latest one, but a questionnaire older
// than format 502 gets the default whatever the option says.
ScriptVersion PrepareScreen_InitJSVersion(const CInternetOptions& options, const CQuestionnaire& questionnaire)
{
    if (questionnaire.GetVersion() < kFirstFormatWithScriptVersions)
        return {};
    const CString& named = options.GetJSVersion();
    std::vector<int32_t> numbers;
    CStaticTools::FindTokensLong(named.IsEmpty() ? CInternetOptions::GetLatestJSVersion() : named, u'.', numbers);
    return numbers.size() == 3 ? ScriptVersion{numbers[0], numbers[1]} : ScriptVersion{};
}

CMixedText PrepareScreen_GetVeltoScriptHeader(const PageRecord& page, bool live)
{
    if (!page.options.IsGenerateVeltoScript())
        return {};
    const CString& type = CInternetOptions::GetScriptTypeAttribute();
    const CString path = GetScriptPath(page.options, live);
    const CString library = GetTag(u"script", type + GetHTMLAttr(u"src", path + u"NimbrelScript.min.js"), u"", false);
    // The settings are assigned before load is called, so that it finds them in place. The whole
    // block sits in a try, so if the library did not load, the undefined VeltoScript raises no
    // visible error and the rest of the page still works.
    const CMixedText start = Join(u"\r\n\t\t\t try {", kStatementStart, u"VeltoScript.pathOfScripts='", path, u"';",
                                  GetRegionalStatements(page), GetSkinStatement(page), GetLoadStatement(page),
                                  u"\r\n\t\t\t } \r\n\t\t\t catch(ex){} \r\n\t\t");
    // The library's tag comes first, because scripts without async or defer run in document order
    // and the start block uses what the library defines.
    return Join(u"\t\t", library, u"\r\n\t\t", GetTag(u"script", CMixedText(type), start, false), u"\r\n");
}

CString PrepareScreen_GetVeltoScriptFooter(const PageRecord& page)
{
    const CInternetOptions& options = page.options;
    if (!options.IsGenerateVeltoScript())
        return {};

    // Collects the script in a fixed order: the handlers of the questions, then the calls that
    // hide skipped ones, then the page's own scripts, which can therefore rely on the handlers.
    CString initialisation;
    for (const auto& [entry, line] : page.handlers)
        initialisation += u"\t\t" + line + u"\r\n";
    // A question that a routing of this very page has skipped is written all the same, so that a live answer may
    // bring it back, and starts hidden, as the live answer that skipped it left it: a page shown again, after a
    // refused post, a reload or a step back, shows what the interview holds.
    for (const auto& [entry, line] : page.handlers) {
        // The entry is checked against both ends of the interview's responses before GetReponse is
        // called with it, because a handler may carry an entry that has no response.
        if (page.interview && entry >= 0 && entry < page.interview->GetNbreReponse() &&
            page.interview->GetReponse(entry).EstTypeReponseSautee())
            initialisation.AppendFormat(u"\t\tQuestionHandler.all[%d].hide();\r\n", entry);
    }
    for (const CString& script : page.scripts)
        initialisation += script;

    // Alerts while typing need both the on-the-fly option and a validation type other than None.
    // The type also sets the summary mode by itself: Container with on-the-fly checks gives
    // "alert" here and "ONCONTAINER" below.
    const bool alerts = options.IsOnTheFlyValidation() && options.GetValidationType() != ValidationType::None;
    // The first block sets the two modes before the second starts the questions. Each has its own
    // try, so an error in one does not stop the other. The collected script goes in as an argument
    // and not as part of the format, so a percent sign in it stays as it is.
    return Formatted(u"<script type=\"text/javascript\">\r\n"
                     u"\ttry {\r\n"
                     u"\t\t//Mode to display the error when it's detected\r\n"
                     u"\t\tErrorStack.displayMode=eErrorDisplayMode.%s;\r\n"
                     u"\r\n"
                     u"\t\t//Mode to display the summary of errors messages on validation\r\n"
                     u"\t\tValidatorSummary.mode=eValidatorSummaryMode.%s;\r\n"
                     u"\t}\r\n"
                     u"\t catch(ex){/* Do Nothing */}\r\n"
                     u"</script>\r\n"
                     u"<!-- Initialize all questions when the page is loaded -->\r\n"
                     u"<script type=\"text/javascript\">\r\n"
                     u"/* <![CDATA[ */\r\n"
                     u"\ttry {\r\n"
                     u"%s\r\n"
                     u"\t}\r\n"
                     u"\tcatch(ex){/* Do Nothing */}\r\n"
                     u"/* ]]> */\r\n"
                     u"</script>\r\n",
                     alerts ? u"alert" : u"none", GetSummaryMode(options.GetValidationType()), initialisation);
}

}  // namespace velto
