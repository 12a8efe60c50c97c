#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "web-pages/internet_options.h"
#include "web-pages/internet_page_state.h"
#include "web-pages/page_text.h"

namespace velto {

class CQuestion;

/// For which frame the inputs of responses are written. Inside a page template they get label elements.
enum class ClosedHtmlGeneration : int32_t { ClassicPage = 0, PageTemplate = 1 };

/// The version of the client script that a page asks for.
struct ScriptVersion {
    int32_t majorNumber = 1;
    int32_t minorNumber = 0;

    bool operator==(const ScriptVersion&) const = default;
};

/// The entries that a classic screen shows.
struct PageIterations {
    std::vector<int> entries;  ///< In the order of the elements.
    /// For each of them, how many entries of the same question come before it.
    std::unordered_map<int, int> occurrences;
};

/// Finds nothing without an interview.
PageIterations FindAllIterations(const CEcran& screen, const CMasqueSaisie* interview);

/// Whether the scripts of a translated text see the page.
enum class WithPageState : bool { No, Yes };

/// One rendering of one classic screen: what every writer reads, and what the writers gather for one another. It
/// borrows all that it is given.
struct PageRecord {
    /// The interview may be null. Without a page template the page gets the options' own frame.
    PageRecord(const CInternetOptions& options, const CQuestionnaire& questionnaire, const CMasqueSaisie* interview,
               const CEcran& screen, const EntryErrorList& errors, const CQmxPage* pageTemplate);
    /// The page state points into the record.
    PageRecord(const PageRecord&) = delete;
    PageRecord& operator=(const PageRecord&) = delete;

    /// Resolves the author's markers, for HTML. Without an interview the text stays as it is.
    CString Translate(const CMixedText& text, int entry, int32_t responseCode,
                      WithPageState withState = WithPageState::Yes) const;
    /// The same for the attributes of a tag that the page writes around them, a cell's say.
    CString TranslateAttributes(const CMixedText& text, int entry = -1, int32_t responseCode = -1) const;
    /// The same for a script that the page writes in a block of its own.
    CString TranslateScript(const CMixedText& text, int entry = -1) const;
    /// The same for a value of the query of an address, in which outside text is percent-encoded, so that it adds no
    /// parameter of its own; the author's units stay as they are.
    CString TranslateForQuery(const CMixedText& text, int entry = -1, int32_t responseCode = -1) const;
    /// The same for a text of the page as a whole, at the interview's current entry.
    CString Translate(const CMixedText& text, WithPageState withState = WithPageState::Yes) const;
    CString Translate(const CString& text, WithPageState withState = WithPageState::Yes) const;
    /// Escapes nothing and hides the page: for a text that is read as a number or escaped for a script string.
    CString TranslatePlain(const CString& text, int entry) const;
    /// Resolves the markers at the interview's current entry as Translate does, and leaves the escape for the HTML
    /// target to the caller, which escapes the text with those that the page writes around it.
    CMixedText TranslateUnescaped(const CMixedText& text, WithPageState withState = WithPageState::Yes) const;
    /// The same, with the author's units of the result finished, so that a text that holds it and is translated in
    /// turn runs none of them again; what came from outside is escaped where the page writes it.
    CMixedText TranslateOnce(const CMixedText& text, WithPageState withState = WithPageState::Yes) const;

    /// -1 without an interview.
    int GetCurrentEntry() const;
    /// The interview's, else the questionnaire's default one.
    int32_t GetLanguageId() const;
    /// Null when the questionnaire does not know the element's question.
    const CQuestion* FindQuestion(const CElement& element) const;
    /// The page is HTML rather than XHTML, so that attributes of our own may stand in for classes.
    bool IsHtml() const { return options.GetHtmlType() == CInternetOptions::HtmlType::Html; }
    bool IsFixedLayout() const { return options.GetPageLayout() == CInternetOptions::PageLayout::Fixed; }
    /// The class by which live routing finds a caption that it may refresh, under the number that the interview gave
    /// it; empty for an element that it did not number.
    CString LiveClassOf(const CElement& caption) const;

    const CInternetOptions& options;
    const CQuestionnaire& questionnaire;
    const CMasqueSaisie* const interview;
    const CEcran& screen;
    const EntryErrorList& errors;
    const ClosedHtmlGeneration closedMarkup;
    const ScriptVersion scriptVersion;
    const PageIterations iterations;
    CInternetPageState state;
    std::unordered_set<int> entriesInError;
    std::set<int32_t> liveRoutingEntries;

    // Gathered while the rows are written. All texts are finished.
    std::map<int, CString> handlers;  ///< The script line that creates the client's question object, by entry.
    CStringArray scripts;             ///< Run after the handlers.
    CString endOfBody;
    CString head;  ///< What question controls add to the head and to the foot of the page.
    CString foot;

    // The fixed layout, in pixels.
    int64_t offsetX = 0;
    int64_t offsetY = 0;
    int64_t lowestBottom = 0;
};

/// The texts of a page's frame in the order that the page writes them: the author's, translated and not yet escaped,
/// and what the page writes between them. An author may open a tag, a value or a script in one of the frame's texts and
/// end it in a later one, the header and the text before the errors say, so the author's texts are escaped in turn,
/// each unit for where it lands among them all. What the page writes between them is finished, but is read with them:
/// the rows may end a text area or a block that the text before them opens, and the form and the buttons stand in
/// whatever the header leaves open.
class FrameTexts {
public:
    /// Markup of the page's own, or a text that is finished already: the rows, the form, the buttons.
    void AddOwn(CString markup);
    void AddAuthors(CMixedText text);
    /// The texts of another frame that the page writes after these, the body after the head say.
    void AddFrame(FrameTexts frame);
    /// The texts in turn, what the page writes between the author's finished, for a page that puts them into more
    /// markup of its own: a page template's master page.
    std::vector<CMixedText> Texts() &&;
    /// The frame as the page writes it.
    CString Finish() &&;

private:
    std::vector<CMixedText> m_authors;
    /// What stands before each of the author's texts, and after the last one.
    CStringArray m_own{CString()};
};

/// The author's HTML around a control, and the attributes inside its tag.
struct ControlTexts {
    /// The element's own, which were translated when its screen was prepared.
    static ControlTexts Of(const CElement& element);
    /// Those of a control whose answer was refused.
    static ControlTexts ForError(const CInternetOptions& options);

    CMixedText before;
    CMixedText after;
    CMixedText inControl;
};

}  // namespace velto
