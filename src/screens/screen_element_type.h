#pragma once

#include <cstdint>

namespace velto {

/// What an element of a classic screen is. The numbers are stored; one that has no name here is kept as it is.
enum class ScreenElementType : int16_t {
    None = 0,
    Caption = 1,
    OptionButton = 2,  ///< A response of a single choice, or an exclusive response of a multiple choice.
    CheckBox = 3,
    Numeric = 4,
    Open = 5,
    SemiOpen = 6,
    ComboBox = 7,
    ListBox = 8,
    Ranking = 9,
    Gauge = 10,
    Date = 11,
    Time = 12,
    ChosenResponse = 13,  ///< Shows the caption of the answer.
    Recording = 14,
    NumericDisplay = 16,
    ResponseBlock = 18,
    Broadcast = 19,
    ExclusiveCheckBox = 20,  ///< "Don't know" beside an entry field, or an exclusive response of a ranking.
    ResponseFilter = 21,
    HierarchicalFilter = 22,
    SelectPicture = 24,
    SelectVideo = 25,
    SelectSound = 26,
};

}  // namespace velto
