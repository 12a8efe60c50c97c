/*
 * Reads and writes a fixed group of CInternetOptions texts by enum value, through one table that
 * pairs each value with a getter and a setter. Both CQuestionnaire methods walk that table, so a
 * row added there makes an option readable and writable at once.
 */
#include "questionnaire/questionnaire.h"
#include "web-pages/internet_options.h"

namespace velto {
namespace {

using Options = CInternetOptions;
using Type = AdditionalOptionTypes;

// The accessors are pointers to members, so the table holds no object; each call binds them to the
// options of its own questionnaire.
struct AdditionalOption {
    Type type;
    const CString& (Options::*get)() const;
    void (Options::*set)(const CString&);
};

constexpr AdditionalOption kAdditionalOptions[] = {
    {Type::FinalPage, &Options::GetFinalPage, &Options::SetFinalPage},
    {Type::PausePage, &Options::GetPausePage, &Options::SetPausePage},
    {Type::OutOfQuotaPage, &Options::GetOutOfQuotaPage, &Options::SetOutOfQuotaPage},
    {Type::ScreenOutPage, &Options::GetScreenOutPage, &Options::SetScreenOutPage},
    {Type::OfflinePage, &Options::GetOfflinePage, &Options::SetOfflinePage},
    {Type::AlreadyCompletedPage, &Options::GetAlreadyCompletedPage, &Options::SetAlreadyCompletedPage},
    {Type::InternalErrorPage, &Options::GetInternalErrorPage, &Options::SetInternalErrorPage},
    {Type::FrauderPage, &Options::GetFrauderPage, &Options::SetFrauderPage},
    {Type::MainCss, &Options::GetMainCss, &Options::SetMainCss},
    {Type::MainJavaScript, &Options::GetMainJavaScript, &Options::SetMainJavaScript},
    {Type::BeforeContent, &Options::GetBeforeContent, &Options::SetBeforeContent},
    {Type::AfterContent, &Options::GetAfterContent, &Options::SetAfterContent},
};

}  // namespace

// The map holds copies, with an entry for each row of the table even when its text is empty.
std::map<AdditionalOptionTypes, CString> CQuestionnaire::GetAdditionalOptions() const
{
    std::map<AdditionalOptionTypes, CString> texts;
    for (const AdditionalOption& option : kAdditionalOptions)
        texts[option.type] = (GetInternetOptions().*option.get)();
    return texts;
}

// A type without a row changes nothing, and the caller is not told.
void CQuestionnaire::SetAdditionalOption(AdditionalOptionTypes type, const CString& text)
{
    for (const AdditionalOption& option : kAdditionalOptions) {
        if (option.type == type)
            (GetInternetOptions().*option.set)(text);
    }
}

}  // namespace velto
