/*
 * Converts the voice setting, a voice id and a mute flag, between JSON and VoiceConfigModel and
 * into debug text. The same two key names are used in both directions.
 */
#include "VoiceConfigModel.h"

#include "ModelText.h"

VoiceConfigModel VoiceConfigModel::fromJson(const Json& json) {
    strictjson::requireObject(json, "VoiceConfigModel");
    return VoiceConfigModel{
        .voiceID = strictjson::string(json, "voiceID"),
        .isMute = strictjson::boolean(json, "isMute"),
    };
}

// isMute is written as a JSON boolean, matching strictjson::boolean on read.
Json VoiceConfigModel::toJson() const {
    Json json = Json::object();
    json["voiceID"] = voiceID;
    json["isMute"] = isMute;
    return json;
}

std::string VoiceConfigModel::debugDescription() const {
    return "VoiceConfigModel(voiceID: " + modeltext::quoted(voiceID) +
           ", isMute: " + modeltext::boolean(isMute) + ")";
}
