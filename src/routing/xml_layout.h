#pragma once

#include <string_view>

#include "routing/filtre.h"

// What the writer and the reader of a Routing element agree on.

namespace velto::routing_xml {

struct Timing {
    std::u16string_view attribute;
    bool (CFiltre::*get)() const;
    void (CFiltre::*set)(bool);
    bool byDefault;
};

inline constexpr Timing kTimings[] = {
    {u"Before", &CFiltre::IsBefore, &CFiltre::SetBefore, false},
    {u"After", &CFiltre::IsAfter, &CFiltre::SetAfter, true},
    {u"During", &CFiltre::IsDuring, &CFiltre::SetDuring, false},
    {u"WhenSkipped", &CFiltre::IsEvenWhenSkipped, &CFiltre::SetEvenWhenSkipped, false},
    {u"OnError", &CFiltre::IsOnError, &CFiltre::SetOnError, false},
    {u"Edit", &CFiltre::IsEdits, &CFiltre::SetEdits, false},
};

/// The one number that some types have as their setting.
struct NumberSetting {
    RoutingType type;
    std::u16string_view attribute;
    int32_t (CFiltre::*get)() const;
    void (CFiltre::*set)(int32_t);
};

inline constexpr NumberSetting kNumberSettings[] = {
    {RoutingType::ChangeLanguage, u"LanguageID", &CFiltre::GetLanguageId, &CFiltre::SetLanguageId},
    {RoutingType::ChangeCharset, u"Charset", &CFiltre::GetCharset, &CFiltre::SetCharset},
    {RoutingType::ChangeVersion, u"VersionID", &CFiltre::GetVersionId, &CFiltre::SetVersionId},
};

/// How the children behind the description hold a type's settings.
enum class Form {
    Values,    ///< The value if true and, where there is a second name, the value if false.
    ReadOnly,  ///< A read-write script as the value if true, which is accepted but never written.
    Messages,
    Ignored,
    WebService,
};

struct Children {
    RoutingType type;
    Form form;
    std::u16string_view first;
    std::u16string_view second = {};
};

inline constexpr Children kChildren[] = {
    {RoutingType::Message, Form::Messages, u"Message"},
    {RoutingType::IgnoreResponses, Form::Ignored, u"Ignored"},
    {RoutingType::SetValue, Form::Values, u"IfTrue", u"IfFalse"},
    {RoutingType::Query, Form::Values, u"DB", u"Query"},
    {RoutingType::StartProgram, Form::Values, u"Program", u"Parameters"},
    {RoutingType::ChangeCharset, Form::ReadOnly, u"IfTrue"},
    {RoutingType::SendMail, Form::Messages, u"Message"},
    {RoutingType::OrderQuestions, Form::Values, u"QuestionOrder"},
    {RoutingType::PredictiveCall, Form::ReadOnly, u"IfTrue"},
    {RoutingType::ConjointCard, Form::Values, u"ConjointInfo"},
    {RoutingType::SetValueAndSkip, Form::Values, u"IfTrue", u"IfFalse"},
    {RoutingType::StartRecording, Form::Values, u"Recording"},
    {RoutingType::StopRecording, Form::Values, u"Recording"},
    {RoutingType::ChangeScreenGroup, Form::ReadOnly, u"IfTrue"},
    {RoutingType::OrderResponses, Form::Values, u"ResponseOrder"},
    {RoutingType::RunScript, Form::Values, u"IfTrue"},
    {RoutingType::WebService, Form::WebService, u"WebService"},
    {RoutingType::CustomLiveAction, Form::Messages, u"Message"},
    {RoutingType::SetQmxProperties, Form::Values, u"IfTrue"},
};

/// The values of the Gui attribute of an Ignored element.
inline constexpr int32_t kIgnoredByList = 1;
inline constexpr int32_t kIgnoredByScript = 2;

/// Null when the table has no row for the type.
template <class Row, size_t Count>
const Row* RowOf(const Row (&table)[Count], RoutingType type)
{
    for (const Row& row : table) {
        if (row.type == type)
            return &row;
    }
    return nullptr;
}

inline bool HasTargetAttribute(RoutingType type)
{
    return CFiltre::IsArrivalQuestionNeeded(type) || type == RoutingType::WebService;
}

inline bool HasResultCodes(RoutingType type)
{
    return type == RoutingType::GoToWithoutSaving || type == RoutingType::GoToIncomplete;
}

/// Whether a leaf of this type has a Value2 beside its Value1.
inline bool HasTwoValues(ConditionType type)
{
    return TestsInterval(type) || type == ConditionType::DontKnow;
}

}  // namespace velto::routing_xml
