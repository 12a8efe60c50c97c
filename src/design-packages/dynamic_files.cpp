// The files of a package that are run as templates over an interview.

#include "design-packages/qmx_object.h"
#include "interview-script/masque_language.h"
#include "interview-script/masque_language_context.h"
#include "interview/masque_saisie.h"

namespace velto {
namespace {

/// One level of files that include each other through "ToText" or "ShowMessage". Once they are too deep, none runs
/// until the work is back in the outermost, so a file that includes itself twice ends as quickly as one that does once.
class Inclusion {
public:
    // The increment has to stay on the left of the "or": the other way round, a level opened after
    // the overflow would not be counted, while its destructor would still count down. The 51st
    // level is the first that is too deep.
    Inclusion() { m_overflowed = ++m_depth > kMaxDepth || m_overflowed; }
    Inclusion(const Inclusion&) = delete;
    Inclusion& operator=(const Inclusion&) = delete;
    // Going from 51 to 50 keeps the flag, since more than one level is left; going from 2 to 1
    // clears it, and the outermost file can include others again.
    ~Inclusion() { m_overflowed = --m_depth > 1 && m_overflowed; }

    bool IsTooDeep() const { return m_overflowed; }

private:
    static constexpr int kMaxDepth = 50;
    // Kept by thread, so pages generated at the same time do not add to each other's depth.
    static inline thread_local int m_depth = 0;
    static inline thread_local bool m_overflowed = false;
};

}  // namespace

/// A dynamic file as one script, between the texts before its first block and after its last.
struct CQmxObject::CompiledPage {
    CString before;
    CString after;
    CPrecompiledScript script;
    bool isCompiled = false;
};

// Pages are cached by file name alone, so the text matters only until the first page is stored. A
// page that does not compile is cached too, which spares compiling it again. A text that cannot be
// split into blocks gives null and is not cached.
std::shared_ptr<const CQmxObject::CompiledPage> CQmxObject::CompileQmcDynamicPage(const CString& fileName,
                                                                                  const CString& text,
                                                                                  const CMasqueSaisie& interview,
                                                                                  int position,
                                                                                  const CInternetPageState* state) const
{
    {
        const std::lock_guard lock(m_pagesMutex);
        if (const auto found = m_pages.find(fileName); found != m_pages.end())
            return found->second;
    }
    const auto page = std::make_shared<CompiledPage>();
    CString source;
    std::map<int, int> places;
    if (!CMasqueSaisie::AddInLineScriptWriteEncodedRaw(text, page->before, source, page->after, places))
        return nullptr;
    CMasqueLanguageContext cache;
    ScriptFault fault;
    page->isCompiled =
        CMasqueLanguage(interview, position, 0, &cache, state)
            .Compile(source, ScriptMode::ByShortcut, page->script, true, fault.code, fault.start, fault.length);
    {
        const std::lock_guard lock(m_pagesMutex);
        // The lock is not held while compiling, so two threads may compile the same file. The
        // first to store its page wins and the other takes that one, which also means that an
        // error is reported once.
        if (const auto [entry, isNew] = m_pages.emplace(fileName, page); !isNew)
            return entry->second;
    }
    if (!page->isCompiled)
        interview.SendInlineScriptErrorToDebug(source, fault.code, fault.start, fault.length, position, state);
    return page;
}

bool CQmxObject::GetDynamicFile(const CString& fileName, const CMasqueSaisie& interview, int position,
                                const CInternetPageState* state, int runContext, CString& text,
                                std::u16string_view opening, std::u16string_view closing) const
{
    CMixedText translated;
    if (!TranslateDynamicFile(fileName, interview, position, state, runContext, translated))
        return false;
    text = opening.empty() && closing.empty() ? translated.Escaped(TextTarget::Html)
                                              : translated.EscapedBetween(opening, closing);
    return true;
}

bool CQmxObject::GetDynamicFile(const CString& fileName, const CMasqueSaisie& interview, int position,
                                const CInternetPageState* state, int runContext, CMixedText& text) const
{
    // A local text, so the caller's stays untouched when the file is missing.
    CMixedText translated;
    if (!TranslateDynamicFile(fileName, interview, position, state, runContext, translated))
        return false;
    text = translated.EscapedWithOrigins(TextTarget::Html);
    return true;
}

bool CQmxObject::TranslateDynamicFile(const CString& fileName, const CMasqueSaisie& interview, int position,
                                      const CInternetPageState* state, int runContext, CMixedText& text) const
{
    CString source;
    if (!GetCachedFile(fileName, ContentMode::Dynamic, source))
        return false;
    // Must live until the end of the method: the script run below may come back here for another
    // file, and that call has to find this level counted.
    const Inclusion inclusion;
    if (inclusion.IsTooDeep()) {
        interview.SendInfiniteLoopToDebug(source);
        // Too deep is not a failure: the file reads as empty, and the pages that include it go on.
        text = {};
        return true;
    }

    const auto page = CompileQmcDynamicPage(fileName, source, interview, position, state);
    // The file as it stands is the fallback when it was not split, not compiled or not run to its
    // end. It can be moved from only now, after the compilation has read it.
    CMixedText html(std::move(source));
    if (page && page->isCompiled) {
        CMasqueLanguageContext cache;
        CMasqueLanguage language(interview, position, 0, &cache, state);
        CTokenRunValue value;
        if (int error = 0; language.Run(page->script, value, error, runContext)) {
            // Replaced only after a successful run, so what a failing script had already written
            // is dropped.
            html = CMixedText(page->before);
            html.Append(language.GetMixedResponseWrite());
            html.Append(page->after);
        }
    }
    text = interview.TranslateMixed(html, PageTranslation(position, state, runContext));
    return true;
}

}  // namespace velto
