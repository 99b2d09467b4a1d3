/*
 * Reads and writes a text-to-speech request as a JSON object of three strings: the model, the
 * input text and the voice, in that order.
 */
#include "RequestTextToSpeechModel.h"

RequestTextToSpeechModel RequestTextToSpeechModel::fromJson(const Json& json) {
    strictjson::requireObject(json, "RequestTextToSpeechModel");
    return RequestTextToSpeechModel{strictjson::string(json, "model"), strictjson::string(json, "input"),
                                    strictjson::string(json, "voice")};
}

Json RequestTextToSpeechModel::toJson() const {
    Json json = Json::object();
    json["model"] = model;
    json["input"] = input;
    json["voice"] = voice;
    return json;
}
