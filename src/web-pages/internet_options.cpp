/*
 * Holds the smaller operations of the options object: comparison, memory count, lookup of default
 * controls, use-default flags and a few attributes that depend on the HTML type. It also keeps two
 * process-wide texts, the default document type and the Flash address. Each of these has its own
 * mutex and is reached through a setter and a getter that lock it.
 */
#include "web-pages/internet_options.h"

#include "foundation/static_tools.h"
#include "web-pages/html_tags.h"

namespace velto {

// Each mutex guards the text declared after it and must be held for every read or write of that
// text. With two of them, use of one text never waits for the other.
std::mutex CInternetOptions::m_csDefaultDocType;
CString CInternetOptions::m_strDefaultDocType;
std::mutex CInternetOptions::m_flashDownloadUrlLock;
CString CInternetOptions::m_flashDownloadUrl = u"#";

bool CInternetOptions::operator==(const CInternetOptions& other) const
{
    return m_settings == other.m_settings && m_theme == other.m_theme && m_mainQmp == other.m_mainQmp &&
           m_qmpValues == other.m_qmpValues && m_generationOptions == other.m_generationOptions;
}

// A container that already counts the object's own size passes true, so that it is not added
// twice.
uint32_t CInternetOptions::CalculateMemoryUsage(bool countedByContainer) const
{
    const InternetSettings& s = m_settings;
    uint32_t bytes = countedByContainer ? 0 : sizeof(*this);
    // The list is kept by hand: a new text setting is counted only once it is added here. Pointers
    // spare a copy of every text.
    for (const CString* text : {&s.htmlTag,
                                &s.headTag,
                                &s.bodyTag,
                                &s.header,
                                &s.footer,
                                &s.beforeContent,
                                &s.afterContent,
                                &s.resourceLivePath,
                                &s.resourceTestPath,
                                &s.tableTag,
                                &s.headerColumnText,
                                &s.headerColumnTD,
                                &s.defaultTD,
                                &s.previousBitmap,
                                &s.previousProperties,
                                &s.pauseBitmap,
                                &s.pauseProperties,
                                &s.nextBitmap,
                                &s.nextProperties,
                                &s.beforeButtons,
                                &s.betweenButtons,
                                &s.afterButtons,
                                &s.beforeError,
                                &s.betweenError,
                                &s.afterError,
                                &s.errorControlTR,
                                &s.errorControlTD,
                                &s.errorControlBefore,
                                &s.errorControlAfter,
                                &s.errorControlInControl,
                                &s.jsVersion,
                                &s.jsLivePath,
                                &s.jsTestPath,
                                &s.responseSkin,
                                &s.finalPage,
                                &s.pausePage,
                                &s.offlinePage,
                                &s.alreadyCompletedPage,
                                &s.internalErrorPage,
                                &s.outOfQuotaPage,
                                &s.screenOutPage,
                                &s.frauderPage,
                                &GetScriptTypeAttribute()})
        bytes += CStaticTools::CalculateMemoryUsage(*text, true);
    return bytes;
}

// Uses find because operator[] would add missing keys and cannot be called on a const map. A kind
// without an entry and an entry without a control name both give an empty text.
CString CInternetOptions::GetGenerationQMC(const CString& kind) const
{
    const auto values = m_generationOptions.find(kind);
    if (values == m_generationOptions.end())
        return {};
    const auto name = values->second.find(generateQMCName);
    return name == values->second.end() ? CString() : name->second;
}

// Changes the flags alone; the settings keep their values, so a group can later be defined again
// with what it held.
void CInternetOptions::SetUseDefaultAll(bool on)
{
    if (on)
        m_useDefault.set();
    else
        m_useDefault.reset();
}

// An XML id may not contain a blank, so every type but Html joins the numbers with an underscore:
// response 4 of item 2 gives "cpt4 2" in Html and "cpt4_2" otherwise.
CString CInternetOptions::GetIdCptAttribute() const
{
    return GetHTMLAttr(
        u"id", GetHtmlType() == HtmlType::Html ? u"cpt??RESPONSENO?? ??ITEMNO??" : u"cpt??RESPONSENO??_??ITEMNO??");
}

bool CInternetOptions::IsGenerateModalityIDAttribute() const
{
    // Stored options may hold this layout, which writes no rows of its own.
    constexpr PageLayout kLayoutWithResponseIds{3};
    // The layout has no named enumerator, but PageLayout has a fixed underlying type, so a stored
    // 3 is a valid value and can be compared.
    return GetHtmlType() == HtmlType::Html || GetPageLayout() == kLayoutWithResponseIds;
}

const CString& CInternetOptions::GetScriptTypeAttribute()
{
    // Built once, on the first call, which the language makes thread-safe. The reference stays
    // valid after the call, so callers need no copy.
    static const CString kAttribute = GetHTMLAttr(u"type", u"text/javascript");
    return kAttribute;
}

void CInternetOptions::SetDefaultDocType(const CString& docType)
{
    const std::lock_guard lock(m_csDefaultDocType);
    m_strDefaultDocType = docType;
}

// Returns a copy, made while the lock is held. A reference would be read after the lock is
// released, when another thread may be changing the text.
CString CInternetOptions::GetDefaultDocType()
{
    const std::lock_guard lock(m_csDefaultDocType);
    return m_strDefaultDocType;
}

void CInternetOptions::SetFlashDownloadUrl(const CString& url)
{
    const std::lock_guard lock(m_flashDownloadUrlLock);
    m_flashDownloadUrl = url;
}

// Gives a copy for the same reason as GetDefaultDocType.
CString CInternetOptions::GetFlashDownloadUrl()
{
    const std::lock_guard lock(m_flashDownloadUrlLock);
    return m_flashDownloadUrl;
}

}  // namespace velto
