#include <optional>

#include "design-packages/qmx_page.h"
#include "web-pages/internet_options.h"

namespace velto {
namespace {

/// A tag of a master page. It is written in any case, and white space may stand before its end.
struct Placeholder {
    std::u16string_view start;
    bool maySelfClose;
    QmcErrorType whenMissing;
};

constexpr Placeholder kHead{u"<velto-head", true, QmcErrorType::NoHeadTag};
constexpr Placeholder kFormOpening{u"<velto-form", false, QmcErrorType::NoFormOpeningTag};
constexpr Placeholder kFormClosing{u"</velto-form", false, QmcErrorType::NoFormClosingTag};
constexpr Placeholder kQuestions{u"<velto-questions", true, QmcErrorType::NoQuestionsTag};
constexpr Placeholder kFoot{u"<velto-foot", true, QmcErrorType::NoFootTag};

struct Match {
    size_t start;
    size_t end;
};

std::optional<Match> FindPlaceholder(std::u16string_view text, const Placeholder& placeholder, size_t from = 0)
{
    for (size_t start = text.find(u'<', from); start != text.npos; start = text.find(u'<', start + 1)) {
        if (!StartsWithNoCase(text.substr(start), placeholder.start))
            continue;
        size_t end = start + placeholder.start.size();
        while (end < text.size() && IsSpace(text[end]))
            ++end;
        if (placeholder.maySelfClose && text.substr(end).starts_with(u'/'))
            ++end;
        if (text.substr(end).starts_with(u'>'))
            return Match{start, end + 1};
    }
    return std::nullopt;
}

void ReplaceAll(CString& text, const Placeholder& placeholder, std::u16string_view replacement)
{
    size_t from = 0;
    while (const auto match = FindPlaceholder(text, placeholder, from)) {
        text.Units().replace(match->start, match->end - match->start, replacement);
        from = match->start + replacement.size();
    }
}

}  // namespace

QmcErrorType CQmxPage::CheckMasterFile(const CString& master) const
{
    for (const Placeholder& placeholder : {kHead, kFormOpening, kFormClosing, kQuestions, kFoot}) {
        if (!FindPlaceholder(master, placeholder))
            return placeholder.whenMissing;
    }
    return QmcErrorType::Success;
}

CString CQmxPage::FindFormBlock(const CString& master)
{
    const auto opening = FindPlaceholder(master, kFormOpening);
    const auto closing = opening ? FindPlaceholder(master, kFormClosing, opening->end) : std::nullopt;
    return closing ? CString(master.View().substr(opening->start, closing->end - opening->start)) : CString();
}

void CInternetOptions::ReplacePlaceholders(CString& text, const CString& head, const CString& form,
                                           const CString& questions, const CString& foot)
{
    ReplaceAll(text, kHead, head);
    ReplaceAll(text, kFormOpening, form);
    ReplaceAll(text, kQuestions, questions);
    ReplaceAll(text, kFormClosing, u"</form>");
    ReplaceAll(text, kFoot, foot);
}

}  // namespace velto
