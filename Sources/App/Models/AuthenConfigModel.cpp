/*
 * Maps the device credentials to and from JSON under their field names. The rendering quotes the
 * client id, passes the token through oxulog::redacted and prints the creation time as a number.
 */
#include "AuthenConfigModel.h"

#include "ModelText.h"
#include "Foundation/Log.h"

AuthenConfigModel AuthenConfigModel::fromJson(const Json& json) {
    strictjson::requireObject(json, "AuthenConfigModel");
    return AuthenConfigModel{
        .clientId = strictjson::string(json, "clientId"),
        .token = strictjson::string(json, "token"),
        .createTime = strictjson::int64(json, "createTime"),
    };
}

Json AuthenConfigModel::toJson() const {
    Json json = Json::object();
    json["clientId"] = clientId;
    json["token"] = token;
    // The creation time is written as the same 64-bit integer that fromJson reads.
    json["createTime"] = createTime;
    return json;
}

std::string AuthenConfigModel::debugDescription() const {
    return "AuthenConfigModel(clientId: " + modeltext::quoted(clientId) +
           ", token: " + oxulog::redacted(token) +
           ", createTime: " + std::to_string(createTime) + ")";
}
