#pragma once

#include <QString>

// Where OXU keeps its files. Normally the XDG folders; OXU_HOME moves them all under one folder
// (tests and scripts/run use that). Folders are created on first use, owner-only.
namespace apppaths {

QString configDir();  // settings.json
QString dataDir();    // chat history, analytics log
QString cacheDir();   // image and configuration caches

}  // namespace apppaths
