#pragma once

/// The first file version, major * 100 + minor, that has each feature. Single columns say theirs in their tables.
namespace velto::FileVersion {

inline constexpr int kOldestReadable = 301;
inline constexpr int kErrorMessages = 310;
inline constexpr int kFormPositions = 310;
inline constexpr int kLanguages = 401;         ///< With the two tables of captions.
inline constexpr int kOwnResponseCodes = 401;  ///< Before, the file numbered a new response.
inline constexpr int kWebSettings = 404;
inline constexpr int kScenarios = 406;
inline constexpr int kQuestionClasses = 406;
inline constexpr int kRevisions = 407;
inline constexpr int kSavedRevisions = 408;
inline constexpr int kScreenGroups = 410;
inline constexpr int kMissingAnswerMessages = 502;  ///< One for each kind of question.
inline constexpr int kRoutingOrder = 502;
inline constexpr int kResponseResources = 503;
inline constexpr int kSubFormCountAsText = 503;
inline constexpr int kResponseShortCaptions = 505;
inline constexpr int kTags = 505;

}  // namespace velto::FileVersion
