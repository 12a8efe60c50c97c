#pragma once

#include <cstdint>

namespace velto {

/// How reading or rendering a design package ended. Hosts show the numbers.
enum class QmcErrorType : int32_t {
    Success = 0,
    CannotUnzip = 1,  ///< The archive cannot be opened, or an entry cannot be unpacked.
    NoConfiguration = 2,
    CannotWriteFlash = 3,
    MissingContent = 4,  ///< Also a name that would leave the target folder, or a folder that cannot be made.
    InvalidConfiguration = 5,
    CannotReadFile = 6,
    NoOutput = 7,
    ConditionFailed = 8,
    DynamicBinary = 9,
    BinaryWithoutYield = 10,
    StaticText = 12,
    // The placeholder that a master page lacks.
    NoHeadTag = 13,
    NoFormOpeningTag = 14,
    NoFormClosingTag = 15,
    NoQuestionsTag = 16,
    NoFootTag = 17,
};

}  // namespace velto
