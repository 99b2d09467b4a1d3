#include "TestEnvironment.h"

#include "Dispatch/Clock.h"
#include "AppIcon/AppIconService.h"
#include "Dispatch/Schedulers.h"
#include "Mail/MailComposer.h"
#include "Store/StoreCatalogue.h"
#include "System/URLOpener.h"

#include <QCoreApplication>
#include <QDir>

namespace {
QString currentHome;
QTemporaryDir* processDirectory = nullptr;
}  // namespace

void TestEnvironment::prepareProcess() {
    processDirectory = new QTemporaryDir(QDir::tempPath() + QStringLiteral("/oxu-test-XXXXXX"));
    QTemporaryDir& processDir = *processDirectory;
    for (const char* name : {"XDG_RUNTIME_DIR", "XDG_CACHE_HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME"}) {
        const QString path = processDir.path() + QLatin1Char('/') + QString::fromLatin1(name).toLower();
        QDir().mkpath(path);
        QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        qputenv(name, path.toLocal8Bit());
    }
}

void TestEnvironment::finishProcess() {
    delete processDirectory;
    processDirectory = nullptr;
}

QString TestEnvironment::home() { return currentHome; }

void TestEnvironment::OnTestStart(const ::testing::TestInfo&) {
    dir = std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/oxu-home-XXXXXX"));
    currentHome = dir->path();
    qputenv("OXU_HOME", currentHome.toLocal8Bit());
    // No test asks the desktop for its mail program, or hands the desktop an address unless it
    // says so: as on a desktop without a browser, nothing takes it.
    MailComposer::setCanSendMailProvider([] { return false; });
    URLOpener::shared().setHandler([](const QUrl&) { return false; });
}

void TestEnvironment::OnTestEnd(const ::testing::TestInfo&) {
    // Let queued main-thread work of this test run before its folder goes away.
    QCoreApplication::processEvents();
    Clock::install(nullptr);
    Schedulers::reset();
    StoreCatalogue::setScript({});
    AppIconService::shared().setScriptedFailure(std::nullopt);
    dir.reset();
    currentHome.clear();
}
