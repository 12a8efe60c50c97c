// "Theme": the fonts, sizes and colours of the page that is being rendered.

#include <algorithm>

#include "interview-script/masque_call.h"
#include "interview/masque_saisie.h"
#include "web-pages/internet_page_state.h"
#include "web-pages/internet_theme.h"

namespace velto {
namespace {

using Id = MasquePropertyId;
using Prop = CInternetTheme::PropId;

/// Each member bears the name of its theme property.
constexpr std::pair<Id, Prop> kMembers[] = {
    {Id::BlackColor, Prop::BlackColor},
    {Id::WhiteColor, Prop::WhiteColor},
    {Id::PrimaryColor, Prop::PrimaryColor},
    {Id::PrimaryDarkColor, Prop::PrimaryDarkColor},
    {Id::PrimaryLightColor, Prop::PrimaryLightColor},
    {Id::SecondaryColor, Prop::SecondaryColor},
    {Id::SecondaryDarkColor, Prop::SecondaryDarkColor},
    {Id::SecondaryLightColor, Prop::SecondaryLightColor},
    {Id::NeutralColor, Prop::NeutralColor},
    {Id::NeutralDarkColor, Prop::NeutralDarkColor},
    {Id::NeutralLightColor, Prop::NeutralLightColor},
    {Id::ErrorColor, Prop::ErrorColor},
    {Id::SuccessColor, Prop::SuccessColor},
    {Id::BaseFS, Prop::BaseFS},
    {Id::LineHeight, Prop::LineHeight},
    {Id::NormalFS, Prop::NormalFS},
    {Id::SmallFS, Prop::SmallFS},
    {Id::LargeFS, Prop::LargeFS},
    {Id::BorderWidth, Prop::BorderWidth},
    {Id::BorderRadius, Prop::BorderRadius},
    {Id::HPadding, Prop::HPadding},
    {Id::VPadding, Prop::VPadding},
    {Id::FontFamily, Prop::FontFamily},
};

/// A theme only exists for a page, so its values always go into HTML, which escapes what they pipe where they land.
CMixedText Translated(const CString& text, const CMasqueSaisie& interview, int position)
{
    // The position is the entry from whose place the text is translated, which matters for what it
    // pipes inside a loop.
    const TranslateContext context = {.position = position, .target = TextTarget::Html};
    return interview.TranslateMixed(CMixedText(text), context).Piped();
}

/// False, with the text as it was, when it is no colour.
bool NormaliseColour(CString& text)
{
    uint32_t colour = 0;
    // The parsed number is only used after a success; on failure the caller still has its original
    // text and can translate it.
    if (!CInternetTheme::IsStringColour(text, colour, true))
        return false;
    // Rewrites the colour in the theme's own notation, so that scripts see one form however the
    // author wrote it.
    text = CInternetTheme::GetPropColor(colour);
    return true;
}

// Serves a property that the script names by a text. A colour that can be read at once is given in
// its normal form, and anything else is translated. Unlike ValueOfMember, a colour that is still
// unreadable after that is returned as the translated text, with no fallback.
CMixedText ValueByName(const CInternetTheme& theme, const CString& name, const CMasqueSaisie& interview, int position)
{
    CString value = theme.GetPropValue(name);
    // The order of the two tests matters: NormaliseColour changes the value, so it may only run
    // once the name is known to be a colour's. When it fails the value is untouched, and
    // Translated gets what the author wrote.
    return CInternetTheme::IsPropertyColor(name) && NormaliseColour(value) ? CMixedText(std::move(value))
                                                                           : Translated(value, interview, position);
}

// Serves a property that is a member of Theme. A colour always comes out as a colour here, because
// EnsureStringIsColor puts a fixed one in place of what it can't read.
CMixedText ValueOfMember(const CInternetTheme& theme, Id id, const CMasqueSaisie& interview, int position)
{
    const auto member = std::ranges::find(kMembers, id, &std::pair<Id, Prop>::first);
    // An id without a row in the table gives an empty text.
    if (member == std::end(kMembers))
        return {};
    CString value = theme.GetPropValue(member->second);
    if (CInternetTheme::IsPropertyColor(member->second))
        CMasqueLanguage::EnsureStringIsColor(value, interview, position);
    else if (id != Id::LargeFS)  // Stored scripts expect that one as it is written.
        return Translated(value, interview, position);
    // Only colours and LargeFS get here. A colour has been rewritten or replaced by then, so no
    // piped text is left in it as it was typed.
    return CMixedText(std::move(value));
}

}  // namespace

void CMasqueLanguage::AddThemeMethodsAndProperties(CKeywordMap& keywords)
{
    using Object = ObjectType;
    // clang-format off
    static constexpr KeywordRow kRows[] = {
        {u"Theme", TokenType::Theme},
        {u"PropValue", TokenType::Method, MasqueMethodId::PropValue, Object::Theme, {ParameterCode::String},
            Object::String, RunMethodTheme},
        {u"Var", TokenType::Method, MasqueMethodId::Var, Object::Theme, {ParameterCode::String},
            Object::Variant, RunMethodTheme},
    };
    // clang-format on
    keywords.AddKeywords(kRows);
    // The same table registers the members and finds their values, so one new row is enough for
    // both. The keyword is the theme's own attribute name, which keeps the two from drifting
    // apart.
    for (const auto& [id, property] : kMembers) {
        keywords.AddKeyword(CInternetTheme::PropIdToAttributeName(property),
                            {TokenType::Property, id, Object::Theme, {}, Object::String, RunMethodTheme});
    }
}

// Leaves a colour in the text whatever it held. A colour written out is settled by the first test;
// a text that pipes an answer fails it, is translated and tested again; if the answer is no colour
// either, the text becomes "0,0,0,0".
void CMasqueLanguage::EnsureStringIsColor(CString& text, const CMasqueSaisie& interview, int position)
{
    // Tried before any translation, which a plain colour doesn't need.
    if (NormaliseColour(text))
        return;
    // Only the characters are kept here, not where they came from. That is enough, since the next
    // step rewrites or replaces them.
    text = Translated(text, interview, position).Text();
    if (!NormaliseColour(text))
        text = u"0,0,0,0";
}

// Runs both the methods and the properties of Theme, told apart by the type of the token.
// PropValue and Var take the same path and differ only in the result type that they declare.
bool CMasqueLanguage::RunMethodTheme(CVeltoLanguage* language, int index, const TokenList& tokens, SlotList& slots,
                                     int&)
{
    CMasqueCall call(language, index, tokens, slots);
    const CInternetPageState* page = call.Dialect().GetPageState();
    const int position = call.Dialect().GetCurrentEntry();
    // Without a page, or with a page that has no theme, each member gives an empty text instead of
    // an error. The page must be tested first, as the theme is reached through it.
    if (!page || !page->GetTheme())
        call.Result().SetValue(CString());
    else if (call.Token().GetType() == TokenType::Method)
        SetMixedValue(call.Result(), ValueByName(*page->GetTheme(), call.Text(1), call.Interview(), position));
    else
        SetMixedValue(call.Result(), ValueOfMember(*page->GetTheme(), call.GetId<Id>(), call.Interview(), position));
    // The value is the theme's, whatever text names it.
    call.ResultOriginsAreExact();
    return true;
}

}  // namespace velto
