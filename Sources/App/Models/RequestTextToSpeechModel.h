/*
 * Declares the text-to-speech request: model, input, voice, and JSON conversion.
 */
#pragma once

#include "Foundation/StrictJson.h"

#include <string>

struct RequestTextToSpeechModel {
    std::string model;
    std::string input;
    std::string voice;

    static RequestTextToSpeechModel fromJson(const Json& json);
    Json toJson() const;
};
