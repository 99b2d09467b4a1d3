#pragma once

#include <QString>

// The app's files are its user's alone: folders 0700, files 0600, whatever the umask.
namespace privatefiles {

// Creates the folder and its missing parents; each folder it creates, and the folder itself,
// is made owner-only. Returns whether the folder exists afterwards.
bool makeFolder(const QString& path);
// Makes an existing file owner read/write only; a missing file is left missing.
void restrictFile(const QString& path);
// Creates the file empty and owner-only when it does not exist, so that a library which opens
// it later (and copies its mode to companion files) keeps it private.
void createPrivately(const QString& path);

}  // namespace privatefiles
