#pragma once

// Debug settings of a consent request. The app sends them empty; the stand-in's test mode is
// set on ConsentInformation instead.
struct ConsentDebugSettings {};

struct ConsentRequestParameters {
    ConsentDebugSettings debugSettings;
};
