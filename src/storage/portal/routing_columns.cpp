/*
 * Translates routings between CFiltre objects and the portal's rows, in both directions. On
 * reading, ReadRoutingColumns must run first because it sets the routing's type, and
 * ApplyRoutingTargets and ApplyActionParameters look at that type to decide what to set. Where two
 * types share a stored code, reading yields the first of them and an action parameter then
 * switches to the second. Tables drive both directions: kActions pairs types with codes,
 * LinkRoutingColumns pairs columns with accessors, and kParameters pairs names with getters and
 * setters, so one entry serves reading and writing alike.
 */
#include "storage/portal/routing_columns.h"

#include <utility>

#include "foundation/static_tools.h"
#include "foundation/xml_tool.h"
#include "platform/database/database_error.h"
#include "platform/markup.h"
#include "routing/filtre.h"
#include "storage/portal/portal_rows.h"

namespace velto {
namespace {

using enum RoutingType;

// The position of an entry in kActions is the stored code, so a new action belongs at the end: one
// inserted earlier would shift the codes of rows already saved. SetValue and SetValueAndSkip, for
// example, are both stored as 4.
struct Action {
    RoutingType type;
    RoutingType variant = Unset;
};

/// By their [ActionType].
constexpr Action kActions[] = {
    {DoNotAsk, Invisible},
    {AskOnlyIf},
    {GoTo},
    {GoToWithoutSaving, GoToIncomplete},
    {SetValue, SetValueAndSkip},
    {Message},
    {IgnoreResponses},
    {OrderQuestions},
    {OrderResponses},
    {ChangeLanguage},
    {ChangeVersion},
    {SendMail},
    {Query},
    {StartProgram},
    {WebService},
    {PredictiveCall},
    {StartRecording},
    {StopRecording},
    {RunScript},
    {CustomLiveAction},
    {SetQmxProperties},
    {Complete},
    {GoBack},
};

/// The [ConditionType] of a [Condition] that is the XML of a block. Any other means a script.
constexpr int32_t kBlockCondition = 2;
// Serves both the interface type of a condition and that of a web service. As it lies outside
// kInterfaceTypes, GetInterfaceType turns it into the empty text.
constexpr int32_t kNoInterfaceType = -1;

// Row is a template parameter because the row is const on reading and mutable on writing; the link
// decides the direction. The action type and the condition are left to the callers, since they
// need more than a plain copy.
template <class Row, class Link>
void LinkRoutingColumns(Row& row, Link link)
{
    using R = CFiltre;
    link(row.m_id, &R::GetCodeFiltre, &R::SetCodeFiltre);
    link(row.m_name, &R::GetName, &R::SetName);
    link(row.m_description, &R::GetDescription, &R::SetDescription);
    link(row.m_startQuestionId, &R::GetCodeQuestionDepart, &R::SetCodeQuestionDepart);
    link(row.m_position, &R::GetRoutingOrder, &R::SetRoutingOrder);
    link(row.m_conditionType, &R::GetConditionInterfaceType, &R::SetConditionInterfaceType);
    link(row.m_isRunIfNotAsked, &R::IsEvenWhenSkipped, &R::SetEvenWhenSkipped);
    link(row.m_isBefore, &R::IsBefore, &R::SetBefore);
    link(row.m_isDuring, &R::IsDuring, &R::SetDuring);
    link(row.m_isAfter, &R::IsAfter, &R::SetAfter);
    link(row.m_isEdits, &R::IsEdits, &R::SetEdits);
    link(row.m_isOnError, &R::IsOnError, &R::SetOnError);
}

// Expects row.m_conditionType to hold the routing's interface type already, because the end of the
// method corrects that value rather than setting it in each case.
void WriteCondition(const CConditionVirtual& condition, const CQuestionnaire& questionnaire, CTblRoutingsPortal& row)
{
    // A single condition that is not a script is stored as an And block with one member, since the
    // row knows just two forms: block XML and script text. The block gets a clone, so the
    // routing's own condition stays as it is.
    const CCondition* leaf = condition.AsLeaf();
    if (leaf && leaf->GetConditionType() != ConditionType::Script) {
        CConditionBlock block(BlockLogicType::And);
        block.AddCondition(leaf->Clone());
        WriteCondition(block, questionnaire, row);
        return;
    }
    // GetValues fills three outputs, but the row keeps just the text; the type and the values are
    // dropped here.
    ConditionType type;
    CString values;
    condition.GetValues(type, row.m_condition, values, questionnaire);
    // The stored number must agree with the text, because ReadRoutingColumns chooses its parser by
    // it. A script whose interface type happens to be 2 is therefore stored with -1, or its text
    // would be parsed as XML; other numbers, such as 0, stay.
    if (condition.IsBlock())
        row.m_conditionType = kBlockCondition;
    else if (row.m_conditionType == kBlockCondition)
        row.m_conditionType = kNoInterfaceType;
}

// ---- Action parameters ----

struct Parameter {
    // Entries name the first type even where they matter for the second, because Applies maps the
    // routing's type to the first before it compares.
    RoutingType type;  ///< The first type of its action.
    const char16_t* name;
    CString (*get)(const CFiltre&);
    void (*set)(CFiltre&, const CString&);
    // A further condition on the routing's state; null means that the type alone decides.
    bool (*applies)(const CFiltre&) = nullptr;
};

CString FlagText(bool flag)
{
    return flag ? u"true" : u"false";
}

// The accessors are template arguments so that the lambdas capture nothing: a lambda with captures
// would not convert to the plain function pointers of Parameter.
template <auto Get, auto Set>
constexpr Parameter Text(RoutingType type, const char16_t* name, bool (*applies)(const CFiltre&) = nullptr)
{
    return {type, name, [](const CFiltre& routing) -> CString { return (routing.*Get)(); },
            [](CFiltre& routing, const CString& text) { (routing.*Set)(text); }, applies};
}

constexpr Parameter IfTrue(RoutingType type, const char16_t* name, bool (*applies)(const CFiltre&) = nullptr)
{
    return Text<&CFiltre::GetValueIfTrue, &CFiltre::SetValueIfTrue>(type, name, applies);
}

constexpr Parameter IfFalse(RoutingType type, const char16_t* name)
{
    return Text<&CFiltre::GetValueIfFalse, &CFiltre::SetValueIfFalse>(type, name);
}

/// A flag that has the value `Flag` for the second type of an action.
template <RoutingType Variant, bool Flag>
constexpr Parameter VariantFlag(RoutingType type, const char16_t* name)
{
    // With Variant Invisible and Flag false, DoNotAsk gives (false == false), hence "true", and
    // Invisible gives "false". With SetValueAndSkip and Flag true, the second type gives "true"
    // instead.
    return {type, name, [](const CFiltre& routing) { return FlagText((routing.GetTypeFiltre() == Variant) == Flag); },
            [](CFiltre& routing, const CString& text) {
                // Any other text, the empty one of a missing parameter included, leaves the first
                // type that ReadRoutingColumns has set.
                if (text == FlagText(Flag))
                    routing.SetTypeFiltre(Variant);
            }};
}

CString GetMode(const CFiltre& routing)
{
    return routing.IsIgnoreResponseByGUI() ? u"Gui" : u"Script";
}

// An unknown or empty text keeps the mode that the routing already has.
void SetMode(CFiltre& routing, const CString& text)
{
    if (text == u"Gui" || text == u"Script")
        routing.SetIgnoreResponseByGUI(text == u"Gui");
}

/// By their number.
constexpr const char16_t* kInterfaceTypes[] = {u"SetWithBodyResponse", u"Advanced"};

// A number outside the table is written as the empty text, which SetInterfaceType reads back as
// -1.
CString GetInterfaceType(const CFiltre& routing)
{
    const int type = routing.GetWsInterfaceType();
    return IsValidIndex(kInterfaceTypes, type) ? kInterfaceTypes[type] : u"";
}

void SetInterfaceType(CFiltre& routing, const CString& text)
{
    // Reset first, so that a text that matches no name leaves -1 and not an earlier value.
    routing.SetWsInterfaceType(kNoInterfaceType);
    for (int type = 0; type < CountOf(kInterfaceTypes); ++type) {
        if (EqualsNoCase(text, kInterfaceTypes[type]))
            routing.SetWsInterfaceType(static_cast<int16_t>(type));
    }
}

// Names and values are parallel arrays: entry i of both makes one Header element, with the name as
// attribute and the value as content.
CString GetHeaders(const CFiltre& routing)
{
    CStringArray names;
    CStringArray values;
    routing.GetWsHeaders(names, values);
    CMarkup xml;
    xml.AddElem(u"Headers");
    for (size_t i = 0; i < names.size(); ++i) {
        xml.AddChildElem(u"Header", values[i]);
        xml.SetChildAttrib(u"Name", names[i]);
    }
    return xml.GetDoc();
}

void SetHeaders(CFiltre& routing, const CString& text)
{
    // A missing parameter arrives as the empty text and leaves the routing's headers untouched.
    if (text.IsEmpty())
        return;
    // Every save writes a "Headers" document, if only an empty one: a text that is not one is damaged, and taken for
    // none it would send the service's requests without their headers.
    CMarkup xml;
    if (const CString error = CXMLTool::OpenStoredDocument(xml, text, u"Headers"); !error.IsEmpty())
        throw CDatabaseError(CDatabaseError::Code::Failed,
                             Formatted(u"The parameter WebServiceHeaders of the routing %ld cannot be read: %s",
                                       routing.GetCodeFiltre(), error));
    CStringArray names;
    CStringArray values;
    while (xml.FindChildElem(u"Header")) {
        // A header without a name is skipped together with its value, which keeps the two arrays
        // the same length.
        if (const CString name = xml.GetChildAttrib(u"Name"); !name.IsEmpty()) {
            names.push_back(name);
            values.push_back(xml.GetChildData());
        }
    }
    routing.SetWsHeaders(names, values);
}

// The order matters twice. It is the order in which parameters are stored, and on reading Mode has
// to precede Script, because Script applies only once Mode has turned the GUI flag off.
const Parameter kParameters[] = {
    VariantFlag<Invisible, false>(DoNotAsk, u"DiscardData"),
    {Message, u"IsBlocking", [](const CFiltre& routing) { return FlagText(routing.EstBloquant()); },
     [](CFiltre& routing, const CString& text) { routing.SetBloquant(text == u"true"); }},
    IfTrue(GoToWithoutSaving, u"ResultCode"),
    IfFalse(GoToWithoutSaving, u"SubResultCode"),
    VariantFlag<GoToIncomplete, false>(GoToWithoutSaving, u"DiscardData"),
    {IgnoreResponses, u"Mode", GetMode, SetMode},
    IfTrue(IgnoreResponses, u"Script", [](const CFiltre& routing) { return !routing.IsIgnoreResponseByGUI(); }),
    VariantFlag<SetValueAndSkip, true>(SetValue, u"SkipQuestion"),
    IfTrue(SetValue, u"Value"),
    IfFalse(SetValue, u"ElseValue"),
    IfTrue(Query, u"Database"),
    IfFalse(Query, u"Query"),
    IfTrue(StartProgram, u"Path"),
    IfFalse(StartProgram, u"Parameters"),
    IfTrue(OrderQuestions, u"Order"),
    IfTrue(StartRecording, u"FilePrefix"),
    IfTrue(OrderResponses, u"Order"),
    IfTrue(RunScript, u"Script"),
    Text<&CFiltre::GetWsURL, &CFiltre::SetWsURL>(WebService, u"WebServiceURL"),
    Text<&CFiltre::GetWsMethod, &CFiltre::SetWsMethod>(WebService, u"WebServiceMethod"),
    {WebService, u"WebServiceIsWait", [](const CFiltre& routing) { return FlagText(routing.IsWsWait()); },
     [](CFiltre& routing, const CString& text) { routing.SetWsWait(EqualsNoCase(text, u"true")); }},
    {WebService, u"WebServiceInterfaceType", GetInterfaceType, SetInterfaceType},
    {WebService, u"WebServiceHeaders", GetHeaders, SetHeaders},
    Text<&CFiltre::GetWsBody, &CFiltre::SetWsBody>(WebService, u"WebServiceBody"),
    IfTrue(WebService, u"WebServiceOnSuccess"),
    IfFalse(WebService, u"WebServiceOnError"),
    IfTrue(SetQmxProperties, u"QmxPropertiesScript"),
};

// Going to the code and back replaces a second type by the first: GoToIncomplete becomes 3, then
// GoToWithoutSaving, and so matches the entries of that type. A type without a code becomes Unset,
// which no entry has.
bool Applies(const Parameter& parameter, const CFiltre& routing)
{
    return parameter.type == FromPortalActionType(ToPortalActionType(routing.GetTypeFiltre())) &&
           (!parameter.applies || parameter.applies(routing));
}

// ---- Targets ----

std::vector<int32_t> IdsOf(const RoutingTargets& targets, RoutingTargetType wanted)
{
    std::vector<int32_t> ids;
    for (const auto& [type, id] : targets) {
        if (type == wanted)
            ids.push_back(id);
    }
    return ids;
}

CString IdText(const RoutingTargets& targets, RoutingTargetType type)
{
    CString text;
    CStaticTools::WriteTokensLong(text, u';', IdsOf(targets, type));
    return text;
}

// Further ids of the same type are ignored; the fallback is returned when there is none.
int32_t FirstId(const RoutingTargets& targets, RoutingTargetType type, int32_t fallback)
{
    const std::vector<int32_t> ids = IdsOf(targets, type);
    return ids.empty() ? fallback : ids.front();
}

// The reverse of IdText. The parser delivers unsigned numbers, and the cast restores the sign:
// 4294967295 becomes -1 again.
void AddIds(RoutingTargets& targets, RoutingTargetType type, const CString& text)
{
    CDWordArray ids;
    CStaticTools::LireChaineSeparateurLong(text, u';', ids);
    for (const uint32_t id : ids)
        targets.emplace_back(type, static_cast<int32_t>(id));
}

}  // namespace

int16_t ToPortalActionType(RoutingType type)
{
    // Unset is excluded because it also fills the variant of actions that have no second type:
    // without the test it would match AskOnlyIf and return 1.
    for (int16_t code = 0; type != Unset && code < CountOf(kActions); ++code) {
        if (type == kActions[code].type || type == kActions[code].variant)
            return code;
    }
    return -1;
}

// A code outside the table gives Unset.
RoutingType FromPortalActionType(int16_t code)
{
    return IsValidIndex(kActions, code) ? kActions[code].type : Unset;
}

void ReadRoutingColumns(const CTblRoutingsPortal& row, const CQuestionnaire& questionnaire, CFiltre& routing)
{
    // The range is tested before narrowing, as a stored 65540 would otherwise wrap to 4 and pass
    // for SetValue.
    const bool isKnown = std::in_range<int16_t>(row.m_actionType);
    routing.SetTypeFiltre(isKnown ? FromPortalActionType(static_cast<int16_t>(row.m_actionType)) : Unset);
    LinkRoutingColumns(row, IntoObject<CFiltre>{routing});
    // A row with none of these four flags counts as during and after. IsOnError does not take part
    // in the test, so a row with that flag alone gets both as well.
    if (!row.m_isBefore && !row.m_isDuring && !row.m_isAfter && !row.m_isEdits) {
        routing.SetDuring(true);
        routing.SetAfter(true);
    }

    if (row.m_conditionType == kBlockCondition) {
        CString error;
        // An unreadable block ends the reading with an error that names the routing, rather than
        // leaving a routing with no condition or half of one.
        if (!routing.ReadStoredConditionBlock(row.m_condition, questionnaire, error))
            throw CDatabaseError(CDatabaseError::Code::Failed,
                                 Formatted(u"The condition of the routing %ld cannot be read: %s", row.m_id, error));
    } else {
        routing.CreateCondition(row.m_startQuestionId, ConditionType::Script, row.m_condition, {}, questionnaire);
    }
}

void WriteRoutingColumns(const CFiltre& routing, const CQuestionnaire& questionnaire, CTblRoutingsPortal& row)
{
    // A type without a code is stored as -1, which reads back as Unset.
    row.m_actionType = ToPortalActionType(routing.GetTypeFiltre());
    // Must precede WriteCondition, which adjusts the m_conditionType copied here.
    LinkRoutingColumns(row, IntoRow<CFiltre>{routing});
    row.m_condition.Empty();
    // Declared outside the call so that a condition it comes to own lives until WriteCondition has
    // finished with the reference.
    std::unique_ptr<CConditionVirtual> built;
    WriteCondition(routing.GetConditionToStore(built, questionnaire), questionnaire, row);
}

void ApplyRoutingTargets(const RoutingTargets& targets, CFiltre& routing)
{
    // The row NoQuestion with the id 1 takes precedence over a Question row and stands for -1 in
    // the routing.
    const bool hasNoQuestion = FirstId(targets, RoutingTargetType::NoQuestion, 0) == 1;
    routing.SetCodeQuestionArrivee(hasNoQuestion ? -1 : FirstId(targets, RoutingTargetType::Question, -1));
    routing.SetModalites(IdText(targets, RoutingTargetType::Response));
    routing.SetIgnoredReponses(IdText(targets, RoutingTargetType::IgnoredResponse));
    // Without a Language row the routing keeps the language it has.
    if (routing.GetTypeFiltre() == ChangeLanguage)
        routing.SetLanguageId(FirstId(targets, RoutingTargetType::Language, routing.GetLanguageId()));
    if (routing.GetTypeFiltre() == ChangeVersion)
        routing.SetVersionId(FirstId(targets, RoutingTargetType::Version, routing.GetVersionId()));
}

RoutingTargets RoutingTargetsOf(const CFiltre& routing)
{
    RoutingTargets targets;
    // -1 cannot be told apart from an id by its column, so it gets a target type of its own; 0
    // writes no row.
    if (const int32_t question = routing.GetCodeQuestionArrivee(); question == -1)
        targets.emplace_back(RoutingTargetType::NoQuestion, 1);
    else if (question != 0)
        targets.emplace_back(RoutingTargetType::Question, question);
    AddIds(targets, RoutingTargetType::Response, routing.GetModalites());
    AddIds(targets, RoutingTargetType::IgnoredResponse, routing.GetIgnoredReponses());
    if (routing.GetTypeFiltre() == ChangeLanguage)
        targets.emplace_back(RoutingTargetType::Language, routing.GetLanguageId());
    if (routing.GetTypeFiltre() == ChangeVersion)
        targets.emplace_back(RoutingTargetType::Version, routing.GetVersionId());
    return targets;
}

void ApplyActionParameters(const std::map<CString, CString>& parameters, CFiltre& routing)
{
    // Walks the table and not the map, so parameters are set in table order whatever the order of
    // the rows, and names that the type does not have are ignored.
    for (const Parameter& parameter : kParameters) {
        // Asked anew for each entry, since an earlier setter may have changed the type or the
        // mode. A switch to the second type keeps the same code, so the entries that follow still
        // apply.
        if (Applies(parameter, routing)) {
            const auto found = parameters.find(parameter.name);
            parameter.set(routing, found == parameters.end() ? CString() : found->second);
        }
    }
}

std::vector<std::pair<CString, CString>> ActionParametersOf(const CFiltre& routing)
{
    std::vector<std::pair<CString, CString>> parameters;
    for (const Parameter& parameter : kParameters) {
        if (Applies(parameter, routing))
            parameters.emplace_back(parameter.name, parameter.get(routing));
    }
    return parameters;
}

}  // namespace velto
