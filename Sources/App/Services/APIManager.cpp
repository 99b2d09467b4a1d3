/*
 * Hands out one APIManager, created on first call and shared afterwards.
 */
#include "APIManager.h"

std::shared_ptr<APIManager> APIManager::shared() {
    static std::shared_ptr<APIManager> instance = std::make_shared<APIManager>();
    return instance;
}
