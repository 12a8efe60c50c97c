#pragma once

#include <cstdint>

#include "model/question_codes.h"
#include "questionnaire/questionnaire.h"

// The numbers of these codes are stored in the portal database, which the portal application reads too.

namespace velto {

/// What a row of [Captions] belongs to.
enum class CaptionEntityType : int32_t {
    Question = 0,
    Response = 1,
    Routing = 3,
    GlobalErrorMessage = 4,  ///< Without a survey.
    SurveyErrorMessage = 5,  ///< Without a survey too: the entity is the survey.
    DOMElement = 6,
};

/// Which text of its entity a caption is. For an error message it is the message's code.
enum class CaptionType : int32_t {
    LongCaption = 0,
    ShortCaption = 1,
    OtherResponseCaption = 99,  ///< Only the portal application uses it.

    Message = 0,
    From = 1,
    To = 2,
    Bcc = 3,
    Subject = 4,
    Text = 5,
    AjaxMessage = 6,

    Caption = 0,
};

/// What a row of [ScenarioEntities] belongs to. Not the numbers of CaptionEntityType.
enum class ScenarioEntityType : int32_t { Question = 0, Response = 1, Routing = 2, Resource = 3 };

/// What a row of [RoutingTargets] names.
enum class RoutingTargetType : int32_t {
    Question = 0,
    Response = 1,
    IgnoredResponse = 2,
    Language = 3,
    Version = 4,
    NoQuestion = 6,  ///< With the id 1, the target question is -1.
};

/// [Questions].[Visibility].
enum class PortalVisibility : int32_t {
    Visible = 0,
    WithoutPause = 1,  ///< A chapter or loop on which the interview does not stop.
    Hidden = 2,
};

constexpr SurveyType KnownSurveyType(int32_t code)
{
    const auto type = static_cast<SurveyType>(code);
    return type >= SurveyType::Survey && type <= SurveyType::QuestionTemplate ? type : SurveyType::Other;
}

constexpr LinkedVisibility KnownVisibility(int32_t code)
{
    const auto visibility = static_cast<LinkedVisibility>(code);
    return visibility == LinkedVisibility::Visible || visibility == LinkedVisibility::Hidden
               ? visibility
               : LinkedVisibility::Default;
}

template <class Code>
constexpr int32_t StoredCode(Code code)
{
    return static_cast<int32_t>(code);
}

}  // namespace velto
