#pragma once

class RoadDriver;

// The road's steps after the first launch, in the order a person walks them. Each group lives in
// its own file; a step fails the test with what it could not find and returns.
namespace road {
// The AI tab's bar: a question and its reply, read aloud, a photo, a picture.
void askOnTheHomeBar(RoadDriver& road);
// The Chat tab: the conversation under TODAY, reopened, renamed, continued, then deleted.
void keepAndDeleteInTheHistory(RoadDriver& road);
// A task tapped on the AI tab opens a greeted conversation.
void startATask(RoadDriver& road);
// "…" → Edit Tutor: a tutor made from one sentence, edited, a task given a toned emoji.
void makeAndEditATutor(RoadDriver& road);
// Settings: another voice, haptics off, another app icon.
void changeTheSettings(RoadDriver& road);

// After the relaunch on the same folder: what the steps above left is still there.
void conversationsAreStillThere(RoadDriver& road);
void tutorsAreStillThere(RoadDriver& road);
void settingsAreStillThere(RoadDriver& road);
}  // namespace road
