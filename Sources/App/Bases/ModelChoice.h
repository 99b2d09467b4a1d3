#pragma once

#include "Models/ModelVersionModel.h"

#include <optional>

// What choosing a model version in the chooser does. While a conversation is open on the home
// screen (hasChatHome) a different version waits for the "changeModel" confirmation and the
// same one only closes the chooser; otherwise the chosen version becomes current at once.
enum class ModelChoice { makeCurrent, closeOnly, confirmChange };

ModelChoice modelChoice(bool hasChatHome, const std::optional<ModelVersionModel>& current,
                        const ModelVersionModel& chosen);

// The version waiting for the "changeModel" confirmation. Main thread only.
extern std::optional<ModelVersionModel> pendingModelVersion;
