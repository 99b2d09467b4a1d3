/*
 * Listens on a free loopback port and, for each accepted socket, gathers bytes in a buffer until
 * the header block and the body promised by Content-Length have both arrived. It then records one
 * Request and writes the canned JSON reply. Each Request keeps the request line, the headers in
 * arrival order with their own case, and the body. Tests read `requests` after the app has sent,
 * build addresses with url(), and compare header order with appHeaderNames().
 */
#pragma once

#include <QTcpServer>
#include <QTcpSocket>

#include <string>
#include <utility>
#include <vector>

// A socket-level server that keeps each request exactly as it arrived (header order included)
// and answers every request with one canned JSON reply.
class RawHttpCapture {
public:
    // A vector of pairs rather than a map, so the order and case of the headers survive exactly as
    // sent.
    struct Request {
        std::string requestLine;
        std::vector<std::pair<std::string, std::string>> headers;
        std::string body;
    };

    // listen() without a port takes any free one, which url() reads back through serverPort().
    explicit RawHttpCapture(std::string replyBody = "{}") : reply(std::move(replyBody)) {
        server.listen(QHostAddress::LocalHost);
        QObject::connect(&server, &QTcpServer::newConnection, [this] {
            while (QTcpSocket* socket = server.nextPendingConnection()) {
                // One buffer per socket, shared by the handler's copies, so bytes from several
                // readyRead signals add up.
                auto buffer = std::make_shared<QByteArray>();
                QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket, buffer] {
                    *buffer += socket->readAll();
                    // Nothing is parsed until the blank line that ends the headers has arrived,
                    // and earlier signals only collect bytes.
                    const auto end = buffer->indexOf("\r\n\r\n");
                    if (end < 0) return;
                    Request r;
                    // Splitting on '\n' and trimming each line also drops the '\r' of every CRLF.
                    const QList<QByteArray> lines = buffer->left(end).split('\n');
                    qsizetype length = 0;
                    for (qsizetype i = 0; i < lines.size(); ++i) {
                        const QByteArray line = lines[i].trimmed();
                        if (i == 0) {
                            r.requestLine = line.toStdString();
                            continue;
                        }
                        const auto colon = line.indexOf(':');
                        const QByteArray name = line.left(colon), value = line.mid(colon + 1).trimmed();
                        if (name.compare("Content-Length", Qt::CaseInsensitive) == 0) length = value.toLongLong();
                        r.headers.emplace_back(name.toStdString(), value.toStdString());
                    }
                    // Waits for the whole body: with the headers ending at 100 and Content-Length
                    // 20, the buffer needs 124 bytes. A request without Content-Length has a body
                    // of length 0.
                    if (buffer->size() < end + 4 + length) return;
                    r.body = buffer->mid(end + 4, length).toStdString();
                    requests.push_back(std::move(r));
                    // Connection: close and the disconnect that follows keep each socket to one
                    // request and one reply.
                    socket->write("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nConnection: close\r\nContent-Length: " +
                                  QByteArray::number(static_cast<qsizetype>(reply.size())) + "\r\n\r\n" +
                                  QByteArray::fromStdString(reply));
                    socket->disconnectFromHost();
                });
            }
        });
    }

    std::string url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(server.serverPort()) + path; }

    // The headers the app chose, in order, leaving out those Qt adds to every request.
    static std::vector<std::string> appHeaderNames(const Request& r) {
        std::vector<std::string> out;
        for (const auto& [name, value] : r.headers) {
            const QByteArray n = QByteArray::fromStdString(name).toLower();
            if (n == "host" || n == "connection" || n == "accept-encoding" || n == "accept-language" || n == "user-agent" ||
                n == "content-length") {
                continue;
            }
            out.push_back(name);
        }
        return out;
    }

    std::vector<Request> requests;

private:
    QTcpServer server;
    std::string reply;
};
