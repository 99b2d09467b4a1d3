/*
 * Keeps the stored interstitial time as a one-key JSON object and renders it as a plain number.
 */
#include "AdsModel.h"

#include "ModelText.h"

AdsModel AdsModel::fromJson(const Json& json) {
    strictjson::requireObject(json, "AdsModel");
    return AdsModel{
        .interstitialLastTime = strictjson::int64(json, "interstitialLastTime"),
    };
}

Json AdsModel::toJson() const {
    Json json = Json::object();
    json["interstitialLastTime"] = interstitialLastTime;
    return json;
}

std::string AdsModel::debugDescription() const {
    // A time of 42 renders as AdsModel(interstitialLastTime: 42).
    return "AdsModel(interstitialLastTime: " + std::to_string(interstitialLastTime) + ")";
}
