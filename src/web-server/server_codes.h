#pragma once

#include <cstdint>
#include <string_view>

namespace velto {

/// The codes of error answers. Clients and error pages see the numbers; a host has reasons of its own from 101 on.
namespace ServerError {
enum Code : int {
    QuestionnaireUnavailable = 103,
    NoInterviewNumber = 114,
    CreationFailed = 115,
    SaveFailed = 116,
    NoScreen = 118,
    LockFailed = 123,
    RenderFailed = 125,

    Unknown = 1000,
    NoInput = 1001,
    NoAction = 1002,
    NoQuestionnaire = 1003,
    TooManyParameters = 1004,
    NotEnoughParameters = 1005,
    ParameterMissing = 1006,
    ExpectedInput = 1007,  ///< The host does not accept the "Survey" or the "Intvw" text.
    IncorrectParameter = 1008,
    NotImplemented = 1009,
};
}  // namespace ServerError

/// How an interview came to be started. A host may use further numbers.
enum class CreationKind : int { StartSurvey = 0, ExternalPanel = 2 };

/// The move that led to the screen just sent.
enum class HeartBeatKind : int32_t { FirstScreen = 1, Forward = 2, Back = 3 };

/// Main interview codes that the server sets or reads. The numbers are stored.
inline constexpr int16_t kCompletedCode = 0;
inline constexpr int16_t kOutOfQuotaCode = 10;  ///< Set by a routing, like the next.
inline constexpr int16_t kScreenedOutCode = 13;
inline constexpr int16_t kInProgressCode = 1000;
inline constexpr int16_t kQuotaFullCode = 1002;

/// Where requests go, below the host's base URL.
inline constexpr std::u16string_view kExtensionPath = u"cgi-bin/VeltoExt.dll";

}  // namespace velto
