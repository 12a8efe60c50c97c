// "CurrentQMC" and "CurrentQMP": the control and the page template that are being rendered, with their properties and
// contents.

#include <algorithm>

#include "design-packages/qmc_control.h"
#include "design-packages/qmx_page.h"
#include "interview-script/masque_call.h"
#include "interview-script/package_properties.h"
#include "interview/masque_saisie.h"
#include "questionnaire/questionnaire.h"
#include "screens/element_virtual.h"
#include "web-pages/internet_options.h"
#include "web-pages/internet_page_state.h"

namespace velto {
namespace {

using Content = CQmxObject::CQmxContent;
using Method = MasqueMethodId;
using Mode = CQmxObject::ContentMode;
using Property = CQmxObject::CQmxProperty;
using Id = MasquePropertyId;

// Builds the reader afresh from what the dialect holds as current, so it must be used while the
// same control or page is being rendered.
CPackageProperties ValuesOf(const CMasqueCall& call, bool ofControl)
{
    const CMasqueLanguage& dialect = call.Dialect();
    return ofControl ? CPackageProperties::OfControl(dialect.GetCurrentQMC(), dialect.GetPageState(), call.Interview())
                     : CPackageProperties::OfPage(dialect.GetPageState(), call.Interview());
}

/// A call on a control or on a page template. Either may be absent, and so may its output.
class PackageCall : public CMasqueCall {
public:
    using CMasqueCall::CMasqueCall;

    // Slot 0 holds the object on which the script makes the call, and the script's own arguments
    // start at 1. Its run type alone tells a control from a page template, and the other methods
    // of this class rest on that choice.
    bool IsControl() { return (*this)[0].GetRunType() == ValueType::Qmc; }
    CPackageProperties Values() { return ValuesOf(*this, IsControl()); }

    const CQmxObject* Package()
    {
        if (IsControl())
            return Dialect().GetCurrentQMC();
        return Dialect().GetCurrentQMP();
    }

    // A control's selected output is known to the element being rendered, a page template's to the
    // dialect. Null means that there is no package or that the selected index lies outside its
    // outputs, so with two outputs an index of -1 or 2 gives null.
    const CQmxObject::CQmxOutput* Output()
    {
        const CQmxObject* package = Package();
        if (!package)
            return nullptr;
        const int index =
            IsControl() ? Dialect().GetCurrentElement()->GetSelectedOutput() : Dialect().GetSelectedQmpOutput();
        return IsValidIndex(package->GetOutputs(), index) ? &package->GetOutput(index) : nullptr;
    }
};

// Gives pointers into the vector itself, so they hold only as long as the package keeps that
// vector unchanged. A null vector gives an empty list, because the loop condition tests it before
// asking for the size.
template <class Item>
std::vector<const CObjet*> AddressesOf(const std::vector<Item>* items)
{
    std::vector<const CObjet*> addresses;
    for (size_t index = 0; items && index < items->size(); ++index)
        addresses.push_back(&(*items)[index]);
    return addresses;
}

// An unknown name is reported to the debug output, but an absent package is not, since then there
// is nothing in which the name could be missing.
const Property* FindProperty(PackageCall& call)
{
    const Property* property = call.Package() ? call.Package()->FindExactProperty(call.Text(1)) : nullptr;
    if (call.Package() && !property)
        call.Interview().SendMissingPropertyToDebug(call.Text(1));
    return property;
}

/// The argument is "mode/file".
const Content* FindContent(PackageCall& call)
{
    // Only the contents of the selected output are searched, not those of the whole package.
    // Without an output the search ends silently, whereas a path that matches no content is
    // reported below.
    const CQmxObject::CQmxOutput* output = call.Output();
    if (!output)
        return nullptr;
    for (const Content& content : output->GetContents()) {
        if (EqualsNoCase(call.Text(1), CQmxObject::GetModeAsString(content.mode) + u'/' + content.fileName))
            return &content;
    }
    call.Interview().SendMissingContentToDebug(call.Text(1));
    return nullptr;
}

// Splits the path at its first slash, so a/b/c.png has the mode a and the file b/c.png. The file
// is not looked up among the output's contents, so unlike FindContent this reports nothing when it
// is not there.
CString UrlTo(PackageCall& call)
{
    const CString& path = call.Text(1);
    const int slash = path.Find(u'/');
    if (slash < 0)
        return {};
    // A prefix that names one of these modes, in either case of letters, ends the loop with a URL,
    // or with empty text if there is no package. Any other prefix leaves the path to be returned
    // unchanged below.
    for (const Mode mode : {Mode::Static, Mode::Share, Mode::Dynamic}) {
        if (!EqualsNoCase(path.Left(slash), CQmxObject::GetModeAsString(mode)))
            continue;
        const CQmxObject* package = call.Package();
        return package ? package->GetContentURL(call.Interview().GetResourcePath(), path.Mid(slash + 1), mode)
                       : CString();
    }
    return path;
}

/// The arguments are the names of the properties (else all of them) and a flag that leaves out the brackets.
CMixedText PropertiesAsJson(PackageCall& call, bool asObject)
{
    const CQmxObject* package = call.Package();
    // A single argument may be either the names or the flag, so a plain number is taken as the
    // flag. With two arguments the first is the names whatever its type: ("a", 1) lists a without
    // brackets, while (1) lists all properties without them.
    const bool hasNames = call.Has(2) || (call.Has(1) && !call[1].IsPlainNumber());
    CStringArray names;
    if (package && hasNames)
        call[1].GetAllValues(names);
    else if (package)
        std::ranges::transform(package->GetProperties(), std::back_inserter(names), &Property::GetID);

    // The flag moves with the names: it is argument 2 after them and argument 1 when they are left
    // out.
    const bool bare = call.Flag(hasNames ? 2 : 1);
    CMixedText items(bare ? CString() : CString(asObject ? u"{" : u"["));
    // Starts out empty and becomes a comma when the first item is written. Names that are not
    // found leave it alone, so a, an unknown x and b still give two items with one comma between
    // them.
    std::u16string_view separator;
    // The names stay empty when there is no package, which is why the loop body may use the
    // package without testing it.
    for (const CString& name : names) {
        const Property* property = nullptr;
        if (!package->FindProperty(name, property)) {
            call.Interview().SendMissingPropertyToDebug(name);
            continue;
        }
        items.Append(std::exchange(separator, u","));
        // The key is written as the script spelled the name, not as the property's own id.
        if (asObject)
            items.Append(CVeltoLanguage::AddJSONProperty(name));
        // The property decides whether its value comes from the control or from the page, so this
        // need not be the side on which the script made the call.
        items.Append(ValuesOf(call, property->IsForControl()).GetJson(name, property->GetType()));
    }
    // Without brackets a template can put the items among members of its own.
    if (!bare)
        items.Append(asObject ? u"}" : u"]");
    return items;
}

/// A script sees a content's package as the control while an element is rendered, and else as the page template.
const CQmxObject* OwnerOfContents(const CMasqueLanguage& dialect)
{
    // This choice has to agree with UrlOf, which tests the current element too in order to know
    // which kind of package it was given.
    if (dialect.GetCurrentElement())
        return dialect.GetCurrentQMC();
    return dialect.GetCurrentQMP();
}

// A page template's content has a URL only if the questionnaire knows the template by name. While
// an element is rendered the package is a control, so the lookup is skipped and the URL is built
// directly.
CString UrlOf(const Content& content, const CQmxObject& package, const CMasqueCall& call)
{
    int resource = -1;
    if (!call.Dialect().GetCurrentElement() && !call.Questionnaire().FindQmpByName(resource, package.GetName()))
        return {};
    return package.GetContentURL(call.Interview().GetResourcePath(), content.fileName, content.mode);
}

}  // namespace

// Ties each script name to the function that runs it. A name may occur in several rows: Type
// differs by its target, a property or a content, and the two JSON methods differ by their
// parameters, with or without names.
void CMasqueLanguage::AddPackageMethodsAndProperties(CKeywordMap& keywords)
{
    using Object = ObjectType;
    using Takes = ParameterCode;
    // The run function is a parameter here because the properties are spread over several of them,
    // according to the object they belong to.
    constexpr auto property = [](const char16_t* name, Id id, Object target, Object result, RunFunction run) {
        return KeywordRow{name, TokenType::Property, id, target, {}, result, run};
    };
    // Rows made with this helper run RunMethodQMX. The methods of a content run elsewhere, so
    // ToText and ToURL are written out in full in the table. A new id also needs a case in the
    // switch of its run function, or the call leaves the result unset.
    constexpr auto method = [](const char16_t* name, Method id, Object target, Object result, Takes first,
                               Takes second = Takes::None) {
        return KeywordRow{name, TokenType::Method, id, target, {first, second}, result, RunMethodQMX};
    };
    constexpr Object kEither = Object::QmcOrQmp;
    constexpr Object kContent = Object::QmxContent;
    constexpr Object kText = Object::String;
    constexpr Takes kNames = Takes::OptionalStringArray;
    static constexpr KeywordRow kRows[] = {
        {u"CurrentQMC", TokenType::CurrentQmc},
        {u"CurrentQMP", TokenType::CurrentQmp},
        property(u"InstanceId", Id::InstanceId, Object::Qmc, Object::Number, RunPropertyQMC),
        property(u"OutputId", Id::OutputId, kEither, kText, RunPropertyQMX),
        method(u"GetValue", Method::GetValue, kEither, kText, Takes::String),
        property(u"Properties", Id::Properties, kEither, Object::QmxPropertyArray, RunPropertyQMX),
        property(u"Contents", Id::Contents, kEither, Object::QmxContentArray, RunPropertyQMX),
        method(u"URLTo", Method::URLTo, kEither, kText, Takes::String),
        method(u"PropQuestion", Method::PropQuestion, kEither, Object::Question, Takes::String),
        method(u"PropValue", Method::PropValue, kEither, kText, Takes::String),
        method(u"Var", Method::Var, kEither, Object::Variant, Takes::String),
        method(u"GetProperty", Method::GetProperty, kEither, Object::QmxProperty, Takes::String),
        method(u"GetContent", Method::GetContent, kEither, kContent, Takes::String),
        property(u"Type", Id::Type, Object::QmxProperty, kText, RunPropertyQMCProperty),
        property(u"Id", Id::Id, Object::QmxProperty, kText, RunPropertyQMCProperty),
        property(u"Errors", Id::Errors, Object::Qmc, Object::EntryErrorArray, RunPropertyQMC),
        property(u"FileName", Id::FileName, kContent, kText, RunPropertyQMCContent),
        property(u"Mode", Id::Mode, kContent, kText, RunPropertyQMCContent),
        property(u"Position", Id::Position, kContent, kText, RunPropertyQMCContent),
        property(u"Type", Id::Type, kContent, kText, RunPropertyQMCContent),
        property(u"Name", Id::Name, kEither, kText, RunPropertyQMX),
        method(u"PropsToJsonObject", Method::PropsToJsonObject, kEither, kText, kNames, Takes::OptionalNumber),
        method(u"PropsToJsonObject", Method::PropsToJsonObject, kEither, kText, Takes::OptionalNumber),
        method(u"PropsToJsonArray", Method::PropsToJsonArray, kEither, kText, kNames, Takes::OptionalNumber),
        method(u"PropsToJsonArray", Method::PropsToJsonArray, kEither, kText, Takes::OptionalNumber),
        {u"ToText", TokenType::Method, Method::ToText, kContent, {}, kText, RunMethodQMCContent},
        {u"ToURL", TokenType::Method, Method::ToURL, kContent, {}, kText, RunMethodQMCContent},
        method(u"SetProperty", Method::SetProperty, Object::Qmp, Object::Qmp, Takes::String, Takes::Variant),
        method(u"ShowMessage", Method::ShowMessage, Object::Qmp, kText, Takes::String),
        method(u"Redirect", Method::Redirect, Object::Qmp, Object::Qmp, Takes::String, Takes::Number),
    };
    keywords.AddKeywords(kRows);
}

// Both properties still give a result when no element is being rendered: InstanceId is then 0 and
// Errors an empty list.
bool CMasqueLanguage::RunPropertyQMC(CVeltoLanguage* language, int index, const TokenList& tokens, SlotList& slots,
                                     int&)
{
    const CMasqueCall call(language, index, tokens, slots);
    const CElementVirtual* element = call.Dialect().GetCurrentElement();
    if (call.GetId<Id>() == Id::InstanceId) {
        call.Result().SetValue(element ? element->GetQmcIndex() : 0);
    } else if (call.GetId<Id>() == Id::Errors) {
        // A set visits an entry once even if the element finds it more than once, and in ascending
        // order, so the errors are gathered in the order of the entries.
        std::set<int> entries;
        // Without page errors the entries are not even searched, and the list stays empty.
        if (element && call.Dialect().GetPageErrors())
            element->FindEntryPositions(entries, call.Interview());
        std::vector<const CObjet*> errors;
        for (const int entry : entries)
            call.Dialect().GetErrorsOfEntry(entry, errors);
        call.Result().SetValue(ValueType::EntryError, errors);
    }
    return true;
}

// An absent package or output is no failure: the text is then empty and the lists have no items,
// so a template can loop over them without a test.
bool CMasqueLanguage::RunPropertyQMX(CVeltoLanguage* language, int index, const TokenList& tokens, SlotList& slots,
                                     int&)
{
    PackageCall call(language, index, tokens, slots);
    const CQmxObject* package = call.Package();
    const CQmxObject::CQmxOutput* output = call.Output();
    CTokenRunValue& result = call.Result();
    switch (call.GetId<Id>()) {
    case Id::Name: result.SetValue(package ? package->GetName() : CString()); break;
    case Id::OutputId: result.SetValue(output ? output->GetID() : CString()); break;
    case Id::Properties:
        result.SetValue(ValueType::QmxProperty, AddressesOf(package ? &package->GetProperties() : nullptr));
        break;
    case Id::Contents:
        // Properties belong to the package, but contents belong to its selected output, so this
        // list changes with the selection.
        result.SetValue(ValueType::QmxContent, AddressesOf(output ? &output->GetContents() : nullptr));
        break;
    default: break;
    }
    return true;
}

// Runs the methods of both controls and page templates. Those that read values go through
// CPackageProperties, while SetProperty and Redirect only store something that a later ShowMessage
// puts to use.
bool CMasqueLanguage::RunMethodQMX(CVeltoLanguage* language, int index, const TokenList& tokens, SlotList& slots, int&)
{
    PackageCall call(language, index, tokens, slots);
    CMasqueLanguage& dialect = call.Dialect();
    CTokenRunValue& result = call.Result();
    switch (call.GetId<Method>()) {
    case Method::GetValue:
    case Method::PropValue:
        // The text keeps the origins of its parts here, so that what comes from an answer can
        // still be told apart when the result is written out.
        SetMixedValue(result, call.Values().GetText(call.Text(1)));
        call.ResultOriginsAreExact();
        break;
    case Method::Var:
        // GetTypedValue leaves its target untouched when the property is not found, so the slot is
        // cleared first. Otherwise it would keep what it held before the call.
        result.Reinitialize();
        call.Values().GetTypedValue(call.Text(1), result);
        call.ResultOriginsAreExact();
        break;
    case Method::GetProperty: result.SetValue(ValueType::QmxProperty, FindProperty(call)); break;
    case Method::GetContent: result.SetValue(ValueType::QmxContent, FindContent(call)); break;
    case Method::URLTo: result.SetValue(UrlTo(call)); break;
    // GetEntry gives -1 when the property leads to no question, and ReturnQuestion receives that
    // value as it is.
    case Method::PropQuestion: call.ReturnQuestion(call.Values().GetEntry(call.Text(1))); break;
    case Method::PropsToJsonObject: SetMixedValue(result, PropertiesAsJson(call, true)); break;
    case Method::PropsToJsonArray: SetMixedValue(result, PropertiesAsJson(call, false)); break;
    case Method::SetProperty:
        // The origins of the argument travel with its text, since SetPackageProperty needs them to
        // escape the parts that come from outside.
        dialect.SetPackageProperty(dialect.GetCurrentQMP(), call.Text(1), CMixedText(call.Text(2), call.Origins(2)),
                                   dialect.m_qmpProperties);
        // The page template is returned as the result, so a script can go on with another call on
        // it.
        result.SetScalar(ValueType::Qmp, 0);
        break;
    case Method::Redirect:
        // The address and the delay are only remembered here. BuildMessagePage reads them, so a
        // script has to call Redirect before ShowMessage for the redirect to appear in the page.
        dialect.m_redirectUrl = CMixedText(call.Text(1), call.Origins(1));
        // The delay is stored as a whole number, which the %d in BuildMessagePage requires.
        dialect.m_redirectDelay = RoundToInteger(call.Number(2));
        result.SetScalar(ValueType::Qmp, 0);
        break;
    case Method::ShowMessage: result.SetValue(dialect.BuildMessagePage(call.Text(1))); break;
    default: break;
    }
    return true;
}

// Stores nothing when there is no package or when it lacks the property; the second case is
// reported. The name must match exactly, as it becomes the key of the stored value.
void CMasqueLanguage::SetPackageProperty(const CQmxObject* package, const CString& name, CMixedText value,
                                         PropertyValues& values)
{
    if (!package)
        return;
    if (!package->FindExactProperty(name))
        return m_interview->SendMissingPropertyToDebug(name);
    // The value is translated when it is read, and may then go into JSON: the page keeps the origins of its units.
    const CString& escaped = values[name] = value.Escaped(TextTarget::Html);
    // The origins are filed under the escaped text and not under the property's name, because
    // CPackageProperties::Find has just the stored text when it asks for them. Values without
    // outside text need no entry.
    if (value.HasOutsideText())
        m_propertyOrigins[escaped] = std::move(value);
}

// Renders the current page template around the message and returns the whole page as text. With no
// template the result is empty, and if the template fails to run it is the bare message, without
// any redirect.
CString CMasqueLanguage::BuildMessagePage(const CString& message) const
{
    if (!m_currentQmp)
        return {};
    // The script's properties and their origins are merged into a copy, so the state of the page
    // being rendered stays as it was.
    CInternetPageState state = *m_pageState;
    state.GetQMPPoperties().insert(m_qmpProperties.begin(), m_qmpProperties.end());
    state.AddPropertyOrigins(m_propertyOrigins);
    int output = -1;
    CString head;
    CMixedText page;
    CString foot;
    if (m_currentQmp->Run(*m_interview, output, head, page, foot, {}, state) != QmcErrorType::Success)
        return message;
    if (!m_redirectUrl.IsEmpty()) {
        // The address that an answer gives is escaped as any address on a page, so that it opens no script.
        CMixedText url = m_redirectUrl;
        // The address will stand between double quotes, so a"b has to become a&quot;b. This must
        // be done before it joins the tag, whose own quotes would be replaced as well.
        url.Replace(u"\"", CMixedText(u"&quot;"));
        // The tag is joined from pieces so that only the address carries outside origins and the
        // fixed text around it is left as markup. A delay of 5 and the address next.htm give the
        // content "5; URL=next.htm".
        CString opening;
        opening.Format(u"<meta http-equiv=\"refresh\" content=\"%d; URL=", m_redirectDelay);
        CMixedText refresh(std::move(opening));
        refresh.Append(url);
        refresh.Append(u"\">");
        head += std::move(refresh).Escaped(TextTarget::Html);
    }
    return CInternetOptions::FillMasterPage(page, head, {}, {CMixedText(message, TextOrigin::Finished)}, foot);
}

// Type and Id are read from the property itself. A value has to be looked up by the property's id,
// on the control if one is current and else on the page. An object that is no property gives empty
// text.
bool CMasqueLanguage::RunPropertyQMCProperty(CVeltoLanguage* language, int index, const TokenList& tokens,
                                             SlotList& slots, int&)
{
    CMasqueCall call(language, index, tokens, slots);
    const auto* property = call.Object<Property>(0);
    CMixedText text;
    if (property && call.GetId<Id>() == Id::Type)
        text = CMixedText(Property::GetTypeAsString(property->GetType()));
    else if (property && call.GetId<Id>() == Id::Id)
        text = CMixedText(property->GetID());
    else if (property && call.GetId<Id>() == Id::Value)
        text = ValuesOf(call, call.Dialect().GetCurrentQMC() != nullptr).GetText(property->GetID());
    SetMixedValue(call.Result(), std::move(text));
    call.ResultOriginsAreExact();
    return true;
}

// These are plain descriptions of the content and need no package. An object that is no content
// gives empty text.
bool CMasqueLanguage::RunPropertyQMCContent(CVeltoLanguage* language, int index, const TokenList& tokens,
                                            SlotList& slots, int&)
{
    CMasqueCall call(language, index, tokens, slots);
    CString text;
    if (const auto* content = call.Object<Content>(0)) {
        switch (call.GetId<Id>()) {
        case Id::FileName: text = content->fileName; break;
        case Id::Mode: text = CQmxObject::GetModeAsString(content->mode); break;
        case Id::Position: text = CQmxObject::GetPositionAsString(content->position); break;
        case Id::Type: text = CQmxObject::GetContentAsString(content->type); break;
        default: break;
        }
    }
    call.Result().SetValue(std::move(text));
    return true;
}

// Needs the owning package as well as the content, because a content holds a file name and a mode
// but neither its URL nor its rendered text. If either is missing the result is empty text.
bool CMasqueLanguage::RunMethodQMCContent(CVeltoLanguage* language, int index, const TokenList& tokens, SlotList& slots,
                                          int&)
{
    CMasqueCall call(language, index, tokens, slots);
    const CMasqueLanguage& dialect = call.Dialect();
    const auto* content = call.Object<Content>(0);
    const CQmxObject* package = content ? OwnerOfContents(dialect) : nullptr;
    CMixedText text;
    if (package && call.GetId<Method>() == Method::ToURL) {
        text = CMixedText(UrlOf(*content, *package, call));
    } else if (package) {
        package->GetDynamicFile(content->fileName, call.Interview(), dialect.GetCurrentEntry(), dialect.GetPageState(),
                                dialect.m_runContext, text);
    }
    SetMixedValue(call.Result(), std::move(text));
    call.ResultOriginsAreExact();
    return true;
}

}  // namespace velto
