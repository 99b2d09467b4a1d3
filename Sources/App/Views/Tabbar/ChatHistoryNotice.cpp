/*
 * Turns a chat-history problem into a message that names only the file's base name. It lets each
 * distinct problem be told once per run by keeping the problems already told in a static list.
 */
#include "ChatHistoryNotice.h"

#include "Dispatch/MainThread.h"
#include "Views/Popup/NotificationPopupType.h"

#include <QFileInfo>

#include <algorithm>
#include <vector>

QString ChatHistoryNotice::text(const ChatHistoryProblem& problem) {
    // Only the file name goes into the message, not its folder; for example, "/data/chats.json"
    // shows as "chats.json".
    const QString file = QFileInfo(QString::fromStdString(problem.file)).fileName();
    switch (problem.kind) {
    case ChatHistoryProblem::Kind::keptAside:
        return QStringLiteral("Your chat history could not be read. It was kept as \"%1\" and a new history was "
                              "started.")
            .arg(file);
    case ChatHistoryProblem::Kind::newerVersion:
        return QStringLiteral("Your chat history \"%1\" was saved by a newer version of %2. This version cannot "
                              "open it, so chats are not saved.")
            .arg(file, QString::fromStdString(appName()));
    case ChatHistoryProblem::Kind::locked:
        return QStringLiteral("Your chat history \"%1\" is locked by another program, so chats cannot be saved for "
                              "now. They are kept and saved as soon as it is free.")
            .arg(file);
    }
    // Reached only for a kind value outside the three cases, and then the message is empty.
    return {};
}

std::optional<QString> ChatHistoryNotice::untold(const std::optional<ChatHistoryProblem>& problem) {
    assertMainThread();
    // This function-local static is shared by all calls, is touched only on the main thread
    // (asserted above) and lasts for the whole run.
    static std::vector<ChatHistoryProblem> told;
    // Problems are compared with ==, so an equal problem counts as told even when it is a
    // different object.
    if (!problem || std::find(told.begin(), told.end(), *problem) != told.end()) return std::nullopt;
    told.push_back(*problem);
    return text(*problem);
}
