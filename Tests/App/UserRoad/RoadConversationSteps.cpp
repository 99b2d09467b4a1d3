#include "RoadDriver.h"
#include "RoadSteps.h"

namespace road {

void askOnTheHomeBar(RoadDriver&) {}

void keepAndDeleteInTheHistory(RoadDriver&) {}

void conversationsAreStillThere(RoadDriver&) {}

}  // namespace road
