/*
 * Default messages get only a fresh uuid::upper() id; the full constructor moves each field in.
 */
#include "MessageModel.h"

#include "Foundation/Uuid.h"

MessageModel::MessageModel() : id(uuid::upper()) {}

MessageModel::MessageModel(std::string id, std::string role, std::string content, MessageImage image)
    : id(std::move(id)), role(std::move(role)), content(std::move(content)), image(std::move(image)) {}
