/*
 * Keeps one process-wide tracking answer in a JSON file in the config folder, and asks for it at
 * most once at a time. requestTrackingAuthorization reads the stored status. If the status is
 * decided or there is no prompter, the completion is posted to the main queue. Otherwise the
 * completion joins a waiting list and, unless a question is already open, the prompter runs. The
 * prompter is either the built-in message box or a wrapper around an app's
 * SystemQuestionPresenter. Its answer is stored and then handed to every waiting completion.
 */
#include "TrackingPermission.h"

#include "Dispatch/Schedulers.h"
#include "Foundation/AppPaths.h"
#include "Foundation/StrictJson.h"

#include <QApplication>
#include <QFile>
#include <QMessageBox>
#include <QPushButton>
#include <QSaveFile>

namespace {
QString statusPath() { return apppaths::configDir() + QStringLiteral("/tracking-permission.json"); }

// The plain dialog, owned by the active window (or the first visible one) so that it stays in
// front of it and keeps clicks off the window behind.
void askWithDialog(TrackingPermission::Completion done) {
    // Prefers the active window, then the first visible top-level widget. With neither, the box
    // has no parent and is made application-modal further down.
    QWidget* owner = QApplication::activeWindow();
    if (!owner) {
        for (QWidget* top : QApplication::topLevelWidgets())
            if (top->isVisible()) {
                owner = top;
                break;
            }
    }
    const SystemQuestion question = TrackingPermission::question();
    auto* box = new QMessageBox(owner);
    // The box frees itself once closed, so the heap allocation above needs no other owner.
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowModality(owner ? Qt::WindowModal : Qt::ApplicationModal);
    box->setWindowTitle(QApplication::applicationDisplayName());
    box->setText(question.title);
    box->setInformativeText(question.message);
    QPushButton* deny = box->addButton(question.declineTitle, QMessageBox::RejectRole);
    box->addButton(question.acceptTitle, QMessageBox::AcceptRole);
    // Decline is the default, so pressing Return without choosing denies.
    box->setDefaultButton(deny);
    QObject::connect(box, &QMessageBox::finished, box, [box, deny, done](int) {
        // A box closed without any button being clicked leaves clickedButton null, and that counts
        // as a denial.
        const bool denied = box->clickedButton() == deny || !box->clickedButton();
        done(denied ? TrackingPermission::Status::denied : TrackingPermission::Status::authorized);
    });
    // open returns at once, so the answer arrives later through finished and not within this call.
    box->open();
}
}  // namespace

TrackingPermission& TrackingPermission::shared() {
    static TrackingPermission permission;
    return permission;
}

TrackingPermission::TrackingPermission() : prompter(askWithDialog) {}

void TrackingPermission::setPrompter(Prompter value) { prompter = std::move(value); }

void TrackingPermission::setQuestionPresenter(SystemQuestionPresenter presenter) {
    // An empty presenter puts the built-in dialog back.
    if (!presenter) {
        prompter = askWithDialog;
        return;
    }
    prompter = [presenter = std::move(presenter)](Completion done) {
        // A null window lets the presenter pick the main window. Both dismissed and declined map
        // to denied.
        presenter(nullptr, question(), [done](SystemQuestionAnswer answer) {
            done(answer == SystemQuestionAnswer::accepted ? Status::authorized : Status::denied);
        });
    };
}

SystemQuestion TrackingPermission::question() {
    const QString app = QApplication::applicationDisplayName();
    return {QStringLiteral("Allow \"%1\" to track your activity across other companies' apps and websites?").arg(app),
            QStringLiteral("Your data will be used to deliver personalised ads to you."),
            QStringLiteral("Ask App Not to Track"), QStringLiteral("Allow")};
}

// Reads the file on every call, so no value is cached. A missing or unreadable file, bad JSON, a
// missing or non-integer "status", or a value outside 0..3 all give notDetermined; for example,
// {"status":5} gives notDetermined.
TrackingPermission::Status TrackingPermission::status() const {
    QFile file(statusPath());
    if (!file.open(QIODevice::ReadOnly)) return Status::notDetermined;
    try {
        const Json json = strictjson::parse(file.readAll().toStdString());
        const int value = json.at("status").get<int>();
        if (value >= 0 && value <= 3) return Status(value);
    } catch (const std::exception&) {
    }
    return Status::notDetermined;
}

// QSaveFile only replaces the file on commit. If the file cannot be opened, the earlier file stays
// and nothing is reported.
void TrackingPermission::store(Status value) {
    QSaveFile file(statusPath());
    if (!file.open(QIODevice::WriteOnly)) return;
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    file.write(QByteArray::fromStdString(Json{{"status", int(value)}}.dump()));
    file.commit();
}

void TrackingPermission::requestTrackingAuthorization(Completion completion) {
    const Status known = status();
    // Even a known answer is posted to the main queue, so the completion never runs inside this
    // call.
    if (known != Status::notDetermined || !prompter) {
        dispatchMain([completion, known] {
            if (completion) completion(known);
        });
        return;
    }
    waiting.push_back(std::move(completion));
    // One question at a time: activations while it is open wait for the same answer.
    if (asking) return;
    asking = true;
    // Counts questions shown, not requests: three requests while one question is open add one.
    ++prompts;
    prompter([this](Status answer) {
        // The answer is stored before any callback runs, so a callback that requests again reads
        // it from the file.
        store(answer);
        asking = false;
        // The list is moved out before the loop, so a callback that requests again does not append
        // to the list being walked.
        auto callbacks = std::move(waiting);
        waiting.clear();
        for (auto& callback : callbacks)
            if (callback) callback(answer);
    });
}
