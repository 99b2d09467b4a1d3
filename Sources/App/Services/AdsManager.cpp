/*
 * Gives the one AdsManager, built on first call and kept for the run.
 */
#include "AdsManager.h"

AdsManager& AdsManager::shared() {
    static AdsManager instance;
    return instance;
}
