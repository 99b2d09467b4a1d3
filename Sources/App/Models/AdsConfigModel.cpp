#include "AdsConfigModel.h"

#include "ModelText.h"

InterstitalAdModel InterstitalAdModel::fromJson(const Json& json) {
    strictjson::requireObject(json, "InterstitalAdModel");
    return InterstitalAdModel{
        .enable = strictjson::boolean(json, "enable"),
        .time = strictjson::int64(json, "time"),
    };
}

Json InterstitalAdModel::toJson() const {
    Json json = Json::object();
    json["enable"] = enable;
    json["time"] = time;
    return json;
}

std::string InterstitalAdModel::debugDescription() const {
    return "InterstitalAdModel(enable: " + modeltext::boolean(enable) +
           ", time: " + std::to_string(time) + ")";
}

// AdsConfigModel's parsing, writing and rendering hand the nested "interstital" object to
// InterstitalAdModel, which holds the on/off flag and the seconds.
AdsConfigModel AdsConfigModel::fromJson(const Json& json) {
    strictjson::requireObject(json, "AdsConfigModel");
    return AdsConfigModel{
        .interstital = InterstitalAdModel::fromJson(strictjson::object(json, "interstital")),
    };
}

Json AdsConfigModel::toJson() const {
    Json json = Json::object();
    // The inner model writes its own object, so the outer JSON has the single key "interstital".
    json["interstital"] = interstital.toJson();
    return json;
}

std::string AdsConfigModel::debugDescription() const {
    // Rendering nests the inner text, e.g. AdsConfigModel(interstital: InterstitalAdModel(enable:
    // ..., time: 60)).
    return "AdsConfigModel(interstital: " + interstital.debugDescription() + ")";
}
