// The stand-in backend as scripts/run starts and stops it.
#include "DevBackendProcess.h"
#include "EventLoop.h"

#include <QElapsedTimer>
#include <QTcpSocket>
#include <QUrl>

#include <gtest/gtest.h>

#include <csignal>

// Stopped with a plain `kill`, it goes at once and its port is free for the next run, even while
// a client is still sending it a request (one byte at a time, never letting it time out).
TEST(DevBackendProcess, EndsOnSigtermWhileARequestIsStillArriving) {
    DevBackendProcess backend;
    ASSERT_TRUE(backend.isRunning());
    const int port = QUrl(backend.baseUrl()).port();

    QTcpSocket slowClient;
    slowClient.connectToHost(QHostAddress::LocalHost, static_cast<quint16>(port));
    ASSERT_TRUE(slowClient.waitForConnected(10000));
    slowClient.write("GET /config HTTP/1.1\r\nHost: 127.0.0.1\r\nX-Slow: ");
    ASSERT_TRUE(slowClient.waitForBytesWritten(10000));

    ::kill(static_cast<pid_t>(backend.processId()), SIGTERM);
    QElapsedTimer sinceLastByte;
    sinceLastByte.start();
    const bool ended = waitUntil(
        [&] {
            if (sinceLastByte.elapsed() >= 200) {
                slowClient.write("a");
                slowClient.flush();
                sinceLastByte.restart();
            }
            return !backend.isRunning();
        },
        60000);
    ASSERT_TRUE(ended) << "still running while the request was arriving";

    DevBackendProcess next(port);
    EXPECT_TRUE(next.isRunning()) << next.lines().join(QLatin1Char('\n')).toStdString();
}
