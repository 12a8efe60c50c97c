// The groups of settings: what each one holds, how it is inherited, and its text form.

#include <variant>
#include <vector>

#include "foundation/property_list.h"
#include "web-pages/internet_options.h"

namespace velto {

namespace {

using Group = CInternetOptions::Group;
using S = InternetSettings;

struct KeyedSetting {
    CString key;
    // A variant of pointers to members of InternetSettings. It names a field without naming an
    // object, so the same entry can address this object's settings and another's, and std::visit
    // brings back the field's type.
    InternetSetting setting;
};

/// In the text, a group is its flag key with the value 1, and its settings.
struct SettingGroup {
    Group group;
    // Its presence with a true value says that the group has its own values. It is easily mistaken
    // for a setting key: in the PreviousButton group, PreviousButton is the flag and
    // IsPreviousButton a setting, while for HtmlTag the flag is the one with the prefix.
    CString flagKey;
    std::vector<KeyedSetting> settings;
};

// One table drives copying, writing and reading, so a setting added here takes part in all three.
// Settings that are archived but not listed, such as finalPage and useCookies, are neither copied
// nor put into the text. The table is built on the first call and lives until the program ends, so
// the returned reference stays valid. The keys are a stored format: after renaming one, existing
// texts read as if that key were absent.
const std::vector<SettingGroup>& SettingGroups()
{
    // clang-format off
    static const std::vector<SettingGroup> kGroups = {
        {Group::HtmlTag, u"IsHtmlTag", {{u"HtmlTag", &S::htmlTag}}},
        {Group::Type, u"IsHtmlType", {{u"HtmlType", &S::htmlType}}},
        {Group::Head, u"IsHead", {{u"HeadTag", &S::headTag}}},
        {Group::BodyTag, u"IsBodyTag", {{u"BodyTag", &S::bodyTag}}},
        {Group::Header, u"IsHeader", {{u"Header", &S::header}}},
        {Group::Footer, u"IsFooter", {{u"Footer", &S::footer}}},
        {Group::BeforeContent, u"IsBeforeContent", {{u"BeforeContent", &S::beforeContent}}},
        {Group::AfterContent, u"IsAfterContent", {{u"AfterContent", &S::afterContent}}},
        {Group::ResourcePath, u"ResPath", {
            {u"ResPathLive", &S::resourceLivePath},
            {u"ResPathTest", &S::resourceTestPath}}},
        {Group::HTMLGeneration, u"HTMLGeneration", {
            {u"PageLayout", &S::pageLayout},
            {u"PageUnit", &S::pageUnit},
            {u"PageWidth", &S::assumedPageWidth},
            {u"LeftMargin", &S::leftMargin},
            {u"TopMargin", &S::topMargin},
            {u"FlowTag", &S::flowTag},
            {u"GenerateWidth", &S::generateWidth},
            {u"BackColor", &S::generateBackColor}}},
        {Group::HTMLTable, u"HTMLTable", {
            {u"TableTag", &S::tableTag},
            {u"HeaderCol", &S::headerColumn},
            {u"HeaderColText", &S::headerColumnText},
            {u"HeaderColTD", &S::headerColumnTD},
            {u"DefaultTD", &S::defaultTD}}},
        {Group::PreviousButton, u"PreviousButton", {
            {u"IsPreviousButton", &S::previousButton},
            {u"PreviousBitmap", &S::previousBitmap},
            {u"PreviousProperties", &S::previousProperties}}},
        {Group::PauseButton, u"PauseButton", {
            {u"IsPauseButton", &S::pauseButton},
            {u"PauseBitmap", &S::pauseBitmap},
            {u"PauseProperties", &S::pauseProperties}}},
        {Group::NextButton, u"NextButton", {
            {u"NextBitmap", &S::nextBitmap},
            {u"NextProperties", &S::nextProperties}}},
        {Group::ButtonsSettings, u"ButtonSettings", {
            {u"BeforeButtons", &S::beforeButtons},
            {u"BetweenButtons", &S::betweenButtons},
            {u"AfterButtons", &S::afterButtons},
            {u"ButtonsPosition", &S::buttonsPosition},
            {u"ButtonsOffsetX", &S::buttonsOffsetX},
            {u"ButtonsOffsetY", &S::buttonsOffsetY}}},
        {Group::Errors, u"Errors", {
            {u"ErrorDisplay", &S::errorDisplayType},
            {u"ErrorBefore", &S::beforeError},
            {u"ErrorBetween", &S::betweenError},
            {u"ErrorAfter", &S::afterError},
            {u"ErrorFixed", &S::errorFixedShift},
            {u"ErrorProportional", &S::errorProportionalShift}}},
        {Group::ErrorControl, u"ErrorControl", {
            {u"ErrorControlTR", &S::errorControlTR},
            {u"ErrorControlTD", &S::errorControlTD},
            {u"ErrorControlBefore", &S::errorControlBefore},
            {u"ErrorControlAfter", &S::errorControlAfter},
            {u"ErrorControlInControl", &S::errorControlInControl}}},
        {Group::JavaScript, u"Javascript", {
            {u"JSGenerate", &S::generateVeltoScript},
            {u"JSVersion", &S::jsVersion},
            {u"JSValidation", &S::validationType},
            {u"JSOnTheFly", &S::onTheFlyValidation},
            {u"JSValidationLayer", &S::generateValidationLayer},
            {u"LSErrorFromZev", &S::errorFromZev},  // Spelt so in stored texts.
            {u"JSLive", &S::jsLivePath},
            {u"JSTest", &S::jsTestPath},
            {u"LiveRouting", &S::liveRouting}}},
        {Group::Skin, u"Skin", {{u"ResponseSkin", &S::responseSkin}}},
    };
    // clang-format on
    return kGroups;
}

/// A group whose one setting is a property of the theme.
struct ThemeGroup {
    Group group;
    const char16_t* flagKey;
    const char16_t* key;
    // The value is reached by this id through the theme object and is not a member of
    // InternetSettings. It therefore cannot sit in the table above, and each method below needs a
    // second loop.
    CInternetTheme::PropId property;
};

constexpr ThemeGroup kThemeGroups[] = {
    {Group::Css, u"IsCss", u"Css", CInternetTheme::PropId::AdditionalCSS},
    {Group::MainJavaScript, u"IsMainJavaScript", u"MainJavaScript", CInternetTheme::PropId::AdditionalJavascript},
};

}  // namespace

// Takes over only the groups for which other has its own values. The use-default flags of this
// object are neither read nor changed. If other has its own Skin but a default HtmlTag,
// responseSkin is copied and htmlTag stays as it was.
void CInternetOptions::ApplyUseDefault(const CInternetOptions& other)
{
    for (const SettingGroup& group : SettingGroups()) {
        if (other.IsUseDefault(group.group))
            continue;
        // The generic lambda is instantiated for each member type, and the same pointer is applied
        // to both objects, so source and target always have the same type.
        for (const KeyedSetting& keyed : group.settings)
            std::visit([&](auto member) { m_settings.*member = other.m_settings.*member; }, keyed.setting);
    }
    for (const ThemeGroup& group : kThemeGroups) {
        if (!other.IsUseDefault(group.group))
            m_theme.SetPropertyString(group.property, other.m_theme.GetPropertyString(group.property));
    }
}

// A group on default leaves nothing in the text, and FromString relies on that to recognise it. If
// NextButton is the only group with its own values, the text holds just NextButton, NextBitmap and
// NextProperties.
CString CInternetOptions::ToString() const
{
    CPropertyList list;
    for (const SettingGroup& group : SettingGroups()) {
        if (IsUseDefault(group.group))
            continue;
        list.SetProperty(group.flagKey, true);
        for (const KeyedSetting& keyed : group.settings)
            std::visit([&](auto member) { list.SetProperty(keyed.key, m_settings.*member); }, keyed.setting);
    }
    for (const ThemeGroup& group : kThemeGroups) {
        if (IsUseDefault(group.group))
            continue;
        list.SetProperty(group.flagKey, true);
        list.SetProperty(group.key, m_theme.GetPropertyString(group.property));
    }
    return list.GetString();
}

// Sets the use-default flag of every listed group, but changes values only in groups that the text
// flags. A group without its flag key goes back to default while its old values stay in place.
// HtmlType is read twice: the read after the loop replaces what the loop stored, so it has to stay
// behind it.
void CInternetOptions::FromString(const CString& text)
{
    CPropertyList list;
    list.SetString(text);
    for (const SettingGroup& group : SettingGroups()) {
        // The flag has to be set first, because the check after it reads the new state back.
        SetUseDefault(group.group, !list.GetPropertyBool(group.flagKey, false));
        if (IsUseDefault(group.group))
            continue;
        // An absent key empties a text, and leaves a number or a flag as it is.
        for (const KeyedSetting& keyed : group.settings)
            std::visit([&](auto member) { list.GetProperty(keyed.key, m_settings.*member); }, keyed.setting);
    }
    // The markup kind alone has a value for an absent key.
    if (!IsUseDefaultType())
        m_settings.htmlType = list.GetPropertyShort(u"HtmlType", static_cast<int16_t>(HtmlType::Html));

    for (const ThemeGroup& group : kThemeGroups) {
        SetUseDefault(group.group, !list.GetPropertyBool(group.flagKey, false));
        // The empty fallback means that a flagged group without its key clears the theme property:
        // IsCss set to 1 with no Css key empties AdditionalCSS.
        if (!IsUseDefault(group.group))
            m_theme.SetPropertyString(group.property, list.GetPropertyString(group.key, {}));
    }
}

}  // namespace velto
