#pragma once

#include <cstdint>

// The kinds of screen header; each shows its own set of controls.
enum class HeaderType : std::uint8_t {
    tabHome = 0,
    tabChat,
    tabSetting,
    titleWithSpeaker,
    centeredTitle,
    tutorDrag,
    tutorEdit,
    taskDrag,
    taskEdit,
    taskCreate,
};
