#pragma once

// ---------------------------------------------------------------------------------------------
// SEAM. A stand-in for a piece the service-client branch brings, in the shape the popups use it:
//   seam::ErrorModel -> ErrorModel; seam::lastAPIError -> lastAPIError
// When that lands, point the uses at the real ones and delete this file.
// ---------------------------------------------------------------------------------------------

#include <optional>
#include <string>

namespace seam {

struct ErrorModel {
    std::string message;
    std::string statusCode;
};

inline std::optional<ErrorModel> lastAPIError;

}  // namespace seam
