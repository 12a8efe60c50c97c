// The members of a Response and of a list of them.

#include <algorithm>
#include <type_traits>

#include "foundation/static_tools.h"
#include "interview-script/masque_call.h"
#include "interview-script/response_objects.h"
#include "interview/masque_modality.h"
#include "interview/masque_saisie.h"
#include "model/question.h"
#include "questionnaire/questionnaire.h"
#include "web-pages/internet_options.h"

namespace velto {
namespace {

using Id = MasquePropertyId;
using Object = ObjectType;
using SharedObjects = std::vector<std::shared_ptr<const CObjet>>;

// Gives null both for a value without an object and for an object of another type. The functions
// below rely on this single check to handle gaps in a list.
const CMasqueModality* ItemOf(const CTokenRunValue& value)
{
    return dynamic_cast<const CMasqueModality*>(value.GetRunObject());
}

/// Another item of the list that a value owns.
std::shared_ptr<const CObjet> InSameList(const CTokenRunValue& value, const CMasqueModality* item)
{
    // Shares ownership with the value, as CResponseList does for its results, so the item stays
    // alive as long as the new value does. The item must therefore belong to what the value
    // already owns; a null item is allowed.
    return {value.GetSharedObject(), item};
}

// Common part of Roots and FilterByTag. Order is kept, but gaps are dropped along with the
// rejected items, so an index in the result need not match the one in the source list.
template <class Test>
void ReturnResponsesThat(CMasqueCall& call, Test passes)
{
    SharedObjects kept;
    for (const CTokenRunValue* element : call[0].PrepareValuesForOperation()) {
        if (const CMasqueModality* item = ItemOf(*element); item && passes(*item))
            kept.push_back(InSameList(*element, item));
    }
    call.Result().SetValue(ValueType::Response, kept);
}

CMixedText TextOf(CMasqueCall& call, const CMasqueModality& item)
{
    switch (call.GetId<Id>()) {
    case Id::Caption:
        // Translated at the entry position stored in the item, not at the entry where the script
        // runs, so a response passed on to another question keeps its own context.
        return call.Dialect().TranslateCaption(item.GetMixedLongCaption(call.LanguageId()), item.GetEntryPosition(), 0);
    case Id::ResourceURL:
        // The URL is given out only if the resource index is valid in the questionnaire; otherwise
        // the text is empty.
        return CMixedText(IsValidIndex(call.Questionnaire().AccessResources(), item.GetResource())
                              ? item.GetResourceUrl()
                              : CString());
    default: return CMixedText(item.GetEntryCode());
    }
}

// Used both for single responses and for lists, so that a property means the same in each. Flags
// become 1 or 0. An id without a case gives kEmptyNumber, so a new numeric property needs a case
// here as well as its row in the keyword table.
double NumberOf(Id id, const CMasqueModality& item)
{
    switch (id) {
    case Id::EntryCode: return CStaticTools::ToLong(item.GetEntryCode());
    case Id::Index: return item.GetIndex();
    case Id::Factor: return item.GetValue();
    case Id::Id: return item.GetCode();
    case Id::IsExclusive: return item.IsExclusive();
    case Id::IsIgnored: return item.IsIgnored();
    case Id::IsSelected: return item.IsSelected();
    // Orders start at 1, and anything lower is reported as empty. Rank is passed on unchanged, so
    // an item without a rank reads as 0.
    case Id::Order: return item.GetOrder() >= 1 ? item.GetOrder() : kEmptyNumber;
    case Id::Rank: return item.GetRank();
    case Id::RotationBehaviour: return static_cast<int16_t>(item.GetRotationBehaviour());
    default: return kEmptyNumber;
    }
}

/// `read` gives the value of an item; an element without one gets the type's zero.
template <class Read>
void ReturnForEach(CMasqueCall& call, Read read)
{
    using Value = std::invoke_result_t<Read, const CMasqueModality&>;
    // One value per element, gaps included, so the result lines up index by index with the list.
    // For numbers a gap becomes 0 here, whereas RunPropertyResponseAsNumber gives kEmptyNumber for
    // a missing item.
    std::vector<Value> values;
    for (const CTokenRunValue* element : call[0].PrepareValuesForOperation()) {
        const CMasqueModality* item = ItemOf(*element);
        values.push_back(item ? read(*item) : Value());
    }
    // Decided at compile time, since mixed texts go through setters of their own while the other
    // types use SetValue.
    if constexpr (std::is_same_v<Value, CMixedText>) {
        // The array test looks at the value, not at the number of elements: a list with one
        // response still gives an array. For a single response, front() requires that the loop
        // above has produced an element.
        if (call[0].IsArray())
            SetMixedValues(call.Result(), values);
        else
            SetMixedValue(call.Result(), std::move(values.front()));
    } else if (call[0].IsArray()) {
        call.Result().SetValue(values);
    } else {
        call.Result().SetValue(std::move(values.front()));
    }
}

// Looks up the question tied to a semi-open response, then its entry in relation to that of the
// item. The result is -1 when no question has the id; RunPropertyResponse passes the same -1 for a
// missing item.
int OpenQuestionEntry(const CMasqueCall& call, const CMasqueModality& item)
{
    const CQuestion* question = nullptr;
    return call.Questionnaire().FindQuestionById(item.GetSemiOpenQuestionID(), question)
               ? call.Interview().FindRelatedEntry(item.GetEntryPosition(), *question, false)
               : -1;
}

SharedObjects ChildrenOf(const CTokenRunValue& response)
{
    SharedObjects children;
    if (const CMasqueModality* item = ItemOf(response)) {
        // The children are owned through the response's list, not copied, so they remain linked to
        // their parent and siblings. A missing response or one without children gives an empty
        // list.
        for (const auto& child : item->GetChildren())
            children.push_back(InSameList(response, child.get()));
    }
    return children;
}

// Collects the tag ids in order of first appearance, each one once. Items tagged 3, 5 and then 5,
// 2 give 3, 5, 2. Ids are gathered before any names are looked up, so GetTagNames gets each id a
// single time.
std::vector<int32_t> TagsOfList(const CTokenRunValue& list)
{
    std::vector<int32_t> ids;
    for (const CTokenRunValue* element : list.PrepareValuesForOperation()) {
        const CMasqueModality* item = ItemOf(*element);
        if (!item)
            continue;
        for (const int32_t id : item->GetTags()) {
            if (IndexOf(ids, id) < 0)
                ids.push_back(id);
        }
    }
    return ids;
}

}  // namespace

// Registers the script names. A name can have two rows, one for a single response and one for a
// list, which differ in result type and sometimes in function: Tags of one response goes to
// RunPropertyResponse, Tags of a list to RunPropertyResponses. The result type in a row has to fit
// what its function stores, because the two are stated separately.
void CMasqueLanguage::AddResponseMethodsAndProperties(CKeywordMap& keywords)
{
    using Method = MasqueMethodId;
    using Takes = ParameterCode;
    constexpr TokenType kProperty = TokenType::Property;
    constexpr TokenType kMethod = TokenType::Method;
    constexpr Object kOne = Object::Response;
    constexpr Object kList = Object::ResponseArray;
    // Each row with this function needs an id that NumberOf handles, and one with
    // RunPropertyResponse needs a case in that switch, which otherwise leaves the result
    // untouched.
    constexpr RunFunction kAsNumber = RunPropertyResponseAsNumber;

    static constexpr KeywordRow kRows[] = {
        {u"Responses", kProperty, Id::Responses},
        {u"AvailableResponses", kProperty, Id::AvailableResponses},
        {u"Answers", kProperty, Id::Answers},
        {u"AvailableAnswers", kProperty, Id::AvailableAnswers},
        {u"CurrentIteration", kProperty, Id::CurrentIteration},

        {u"Caption", kProperty, Id::Caption, kList, {}, Object::StringArray},
        {u"Caption", kProperty, Id::Caption, kOne, {}, Object::String},
        {u"EntryCode", kProperty, Id::EntryCode, kList, {}, Object::NumberArray},
        {u"EntryCode", kProperty, Id::EntryCode, kOne, {}, Object::Number},
        {u"EntryCodeStr", kProperty, Id::EntryCodeStr, kList, {}, Object::StringArray},
        {u"EntryCodeStr", kProperty, Id::EntryCodeStr, kOne, {}, Object::String},
        {u"Index", kProperty, Id::Index, kList, {}, Object::NumberArray},
        {u"Index", kProperty, Id::Index, kOne, {}, Object::Number},
        {u"ResourceURL", kProperty, Id::ResourceURL, kList, {}, Object::StringArray},
        {u"ResourceURL", kProperty, Id::ResourceURL, kOne, {}, Object::String},
        {u"Factor", kProperty, Id::Factor, kOne, {}, Object::Number, kAsNumber},
        {u"Factor", kProperty, Id::Factor, kList, {}, Object::NumberArray},

        {u"Id", kProperty, Id::Id, kOne, {}, Object::Number, kAsNumber},
        {u"IsExclusive", kProperty, Id::IsExclusive, kOne, {}, Object::Number, kAsNumber},
        {u"IsIgnored", kProperty, Id::IsIgnored, kOne, {}, Object::Number, kAsNumber},
        {u"IsSelected", kProperty, Id::IsSelected, kOne, {}, Object::Number, kAsNumber},
        {u"Order", kProperty, Id::Order, kOne, {}, Object::Number, kAsNumber},
        {u"Rank", kProperty, Id::Rank, kOne, {}, Object::Number, kAsNumber},
        {u"RotationBehaviour", kProperty, Id::RotationBehaviour, kOne, {}, Object::Number, kAsNumber},

        {u"Children", kProperty, Id::Children, kOne, {}, kList, RunPropertyResponse},
        {u"IsHeader", kProperty, Id::IsHeader, kOne, {}, Object::Boolean, RunPropertyResponse},
        {u"IsOpen", kProperty, Id::IsOpen, kOne, {}, Object::Boolean, RunPropertyResponse},
        {u"OpenQuestion", kProperty, Id::OpenQuestion, kOne, {}, Object::Question, RunPropertyResponse},
        {u"Parent", kProperty, Id::Parent, kOne, {}, kOne, RunPropertyResponse},
        {u"Scenarios", kProperty, Id::Scenarios, kOne, {}, Object::StringArray, RunPropertyResponse},
        {u"Tags", kProperty, Id::Tags, kOne, {}, Object::StringArray, RunPropertyResponse},
        {u"UserData", kProperty, Id::UserData, kOne, {}, Object::String, RunPropertyResponse},
        {u"InputName", kMethod, Method::InputName, kOne, {Takes::OptionalString}, Object::String, RunMethodResponse},
        {u"InputValue", kMethod, Method::InputValue, kOne, {Takes::OptionalString}, Object::String, RunMethodResponse},

        {u"Roots", kProperty, Id::Roots, kList, {}, kList, RunPropertyResponses},
        {u"Tags", kProperty, Id::Tags, kList, {}, Object::StringArray, RunPropertyResponses},
        {u"FilterByTag", kMethod, Method::FilterByTag, kList, {Takes::StringArray}, kList, RunMethodResponses},
        {u"FilterByTag", kMethod, Method::FilterByTag, kList, {Takes::String}, kList, RunMethodResponses},
    };
    keywords.AddKeywords(kRows);
}

void RunPropertyOfEachResponse(CMasqueCall& call)
{
    const auto id = call.GetId<Id>();
    // These three ids are the ones that TextOf knows. Everything else goes to NumberOf, including
    // EntryCode, which is the same code as EntryCodeStr turned into a number.
    if (id == Id::Caption || id == Id::EntryCodeStr || id == Id::ResourceURL) {
        ReturnForEach(call, [&](const CMasqueModality& item) { return TextOf(call, item); });
        call.ResultOriginsAreExact();
    } else {
        ReturnForEach(call, [&](const CMasqueModality& item) { return NumberOf(id, item); });
    }
}

bool CMasqueLanguage::RunPropertyResponseAsNumber(CVeltoLanguage* language, int index, const TokenList& tokens,
                                                  SlotList& slots, int&)
{
    CMasqueCall call(language, index, tokens, slots);
    const CMasqueModality* item = ItemOf(call[0]);
    // A missing response gives kEmptyNumber for flags too, so a script can tell it from a flag
    // that is off, which gives 0.
    call.Result().SetValue(item ? NumberOf(call.GetId<Id>(), *item) : kEmptyNumber);
    return true;
}

// Handles the properties of a single response that are not plain numbers. A missing response does
// not stop the script: texts and lists come back empty, flags false, and the parent null.
bool CMasqueLanguage::RunPropertyResponse(CVeltoLanguage* language, int index, const TokenList& tokens, SlotList& slots,
                                          int&)
{
    CMasqueCall call(language, index, tokens, slots);
    const CMasqueLanguage& dialect = call.Dialect();
    CTokenRunValue& result = call.Result();
    const CMasqueModality* item = ItemOf(call[0]);
    switch (call.GetId<Id>()) {
    case Id::Tags: result.SetValue(item ? dialect.GetTagNames(item->GetTags()) : CStringArray()); break;
    case Id::Scenarios: result.SetValue(item ? dialect.GetVersionNames(item->GetVersions()) : CStringArray()); break;
    case Id::UserData: result.SetValue(item ? item->GetUserData() : CString()); break;
    case Id::IsOpen: result.SetBoolean(item && item->IsSemiOpen()); break;
    // A header is a response that cannot be selected. The test on the item comes first, so a
    // missing response is not taken for a header.
    case Id::IsHeader: result.SetBoolean(item && !item->IsSelectable()); break;
    case Id::OpenQuestion: call.ReturnQuestion(item ? OpenQuestionEntry(call, *item) : -1); break;
    case Id::Children: result.SetValue(ValueType::Response, ChildrenOf(call[0])); break;
    case Id::Parent:
        // A top-level response gives a null parent. The parent shares ownership of the same list,
        // so going from child to parent and back needs no new list.
        result.SetValue(ValueType::Response, InSameList(call[0], item ? item->GetParent() : nullptr));
        break;
    default: break;
    }
    return true;
}

bool CMasqueLanguage::RunPropertyResponses(CVeltoLanguage* language, int index, const TokenList& tokens,
                                           SlotList& slots, int&)
{
    CMasqueCall call(language, index, tokens, slots);
    // Tags is the one property here that yields names; the other, Roots, yields responses.
    if (call.GetId<Id>() == Id::Tags)
        call.Result().SetValue(call.Dialect().GetTagNames(TagsOfList(call[0])));
    else
        ReturnResponsesThat(call, [](const CMasqueModality& item) { return item.GetIndent() <= 1; });
    return true;
}

bool CMasqueLanguage::RunMethodResponse(CVeltoLanguage* language, int index, const TokenList& tokens, SlotList& slots,
                                        int&)
{
    CMasqueCall call(language, index, tokens, slots);
    const CMasqueModality* item = ItemOf(call[0]);
    // The field name is built from the item's entry, so a response that is missing or whose entry
    // leads to no question gives an empty text for both methods.
    if (!item || !call.Interview().GetQuestionParNroReponse(item->GetEntryPosition())) {
        call.Result().SetValue(CString());
        return true;
    }

    const CString kind = call.OptionalText(1);
    // Wrapped in a lambda because the name is needed only for InputName and for the ranking
    // lookup; the plain InputValue does without it.
    const auto fieldName = [&] {
        return CInternetOptions::GetInputName(item->GetEntryPosition(), call.Interview(), item->GetCode(), kind);
    };
    if (call.GetId<MasqueMethodId>() == MasqueMethodId::InputName)
        call.Result().SetValue(fieldName());
    else if (!EqualsNoCase(kind, u"ranking"))
        call.Result().SetValue(IntegerText(item->GetCode()));
    else if (CString posted; call.Interview().IsPreviousEntryFor(fieldName(), posted))
        call.ReturnOutsideText(posted);
    else
        call.Result().SetValue(item->GetRank() != 0 ? IntegerText(item->GetRank()) : CString());
    return true;
}

bool CMasqueLanguage::RunMethodResponses(CVeltoLanguage* language, int index, const TokenList& tokens, SlotList& slots,
                                         int&)
{
    CMasqueCall call(language, index, tokens, slots);
    // Resolved once before the filter runs instead of once per item. Both FilterByTag rows, with
    // one tag or an array of them, end up here.
    const std::vector<int32_t> tags = call.TagIds(1);
    ReturnResponsesThat(call, [&](const CMasqueModality& item) {
        // One shared tag is enough: with 4 and 7 asked for, an item tagged 7 and 9 is kept. If no
        // ids are given, no item passes and the result is empty.
        return std::ranges::find_first_of(tags, item.GetTags()) != tags.end();
    });
    return true;
}

}  // namespace velto
