#include <algorithm>
#include <optional>

#include "design-packages/qmx_page.h"
#include "interview/outside_text.h"
#include "web-pages/internet_options.h"
#include "web-pages/page_text.h"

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

/// The pieces of a page in the order that it writes them: the author's with the origins of their units, and what is
/// finished already.
using PagePieces = std::vector<CMixedText>;

/// The first tag of the placeholder in a piece of the page. Outside text, which the page escapes where it stands, makes
/// none, though text that is HTML already may, as it did in the master page that a script wrote.
std::optional<Match> FindPlaceholder(const CMixedText& piece, const Placeholder& placeholder, size_t from = 0)
{
    const auto isRaw = [&](size_t at) {
        const TextOrigin origin = piece.OriginAt(static_cast<int>(at));
        return origin == TextOrigin::Outside || origin == TextOrigin::OutsidePiped ||
               origin == TextOrigin::OutsideScript;
    };
    for (auto match = FindPlaceholder(piece.Text().View(), placeholder, from); match;
         match = FindPlaceholder(piece.Text().View(), placeholder, match->start + 1)) {
        bool isAuthors = true;
        for (size_t at = match->start; at < match->end && isAuthors; ++at)
            isAuthors = !isRaw(at);
        if (isAuthors)
            return match;
    }
    return std::nullopt;
}

/// Puts the texts in place of every tag of the placeholder in the pieces. What an earlier placeholder put in is
/// searched too, but not what this one puts in.
void ReplaceAll(PagePieces& pieces, const Placeholder& placeholder, const PagePieces& texts)
{
    PagePieces replaced;
    replaced.reserve(pieces.size());
    for (CMixedText& piece : pieces) {
        int done = 0;
        for (auto match = FindPlaceholder(piece, placeholder); match;
             match = FindPlaceholder(piece, placeholder, match->end)) {
            if (static_cast<int>(match->start) > done)
                replaced.push_back(piece.Slice(done, static_cast<int>(match->start)));
            replaced.insert(replaced.end(), texts.begin(), texts.end());
            done = static_cast<int>(match->end);
        }
        if (done == 0)
            replaced.push_back(std::move(piece));
        else if (done < piece.GetLength())
            replaced.push_back(piece.Slice(done, piece.GetLength()));
    }
    pieces = std::move(replaced);
}

PagePieces Filled(PagePieces pieces, const CString& head, const CString& form, const PagePieces& questions,
                  const CString& foot)
{
    ReplaceAll(pieces, kHead, {Finished(head)});
    ReplaceAll(pieces, kFormOpening, {Finished(form)});
    ReplaceAll(pieces, kQuestions, questions);
    ReplaceAll(pieces, kFormClosing, {Finished(CString(u"</form>"))});
    ReplaceAll(pieces, kFoot, {Finished(foot)});
    return pieces;
}

/// The pieces from `first` on as the page writes them, each unit of outside text escaped where it lands among all of
/// them.
CString Joined(const PagePieces& pieces, size_t first = 0)
{
    CString page;
    if (std::ranges::all_of(pieces, [](const CMixedText& piece) { return piece.IsFinished(TextTarget::Html); })) {
        for (size_t index = first; index < pieces.size(); ++index)
            page += pieces[index].Text();
        return page;
    }
    const CStringArray escaped = CMixedText::EscapedInTurn(pieces);
    for (size_t index = first; index < escaped.size(); ++index)
        page += escaped[index];
    return page;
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

CString CInternetOptions::FillMasterPage(const CMixedText& master, const CString& head, const CString& form,
                                         const std::vector<CMixedText>& questions, const CString& foot,
                                         CString* formBlock)
{
    // The master page and the texts put into it are escaped together, since the author may open a script, a tag or a
    // value in one and end it in another: the text after the content, say, and the master page after the questions.
    CString page = Joined(Filled({master}, head, form, questions, foot));
    if (!formBlock)
        return page;
    // The first form, without the head and the foot, is read after what the page writes before it.
    formBlock->Empty();
    const auto opening = FindPlaceholder(master, kFormOpening);
    const auto closing = opening ? FindPlaceholder(master, kFormClosing, opening->end) : std::nullopt;
    if (closing) {
        const int start = static_cast<int>(opening->start);
        PagePieces pieces = Filled({master.Slice(0, start)}, head, form, questions, foot);
        const size_t first = pieces.size();
        for (CMixedText& piece : Filled({master.Slice(start, static_cast<int>(closing->end))}, {}, form, questions, {}))
            pieces.push_back(std::move(piece));
        *formBlock = Joined(pieces, first);
    }
    return page;
}

}  // namespace velto
