/*
 * Defines the app-wide last service error, which is empty until something sets it.
 */
#include "ErrorModel.h"

std::optional<ErrorModel> lastAPIError;
