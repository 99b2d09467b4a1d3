/*
 * Decides what picking a model version does: apply it at once, only close the chooser, or ask
 * first.
 */
#include "ModelChoice.h"

std::optional<ModelVersionModel> pendingModelVersion;

ModelChoice modelChoice(bool hasChatHome, const std::optional<ModelVersionModel>& current,
                        const ModelVersionModel& chosen) {
    if (!hasChatHome) return ModelChoice::makeCurrent;
    // With no current version set, any choice asks for confirmation.
    return current && *current == chosen ? ModelChoice::closeOnly : ModelChoice::confirmChange;
}
