#include <QApplication>
#include <QWidget>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("OXU"));
    QApplication::setApplicationDisplayName(QStringLiteral("OXU"));
    QApplication::setApplicationVersion(QStringLiteral(OXU_VERSION));

    QWidget window;
    window.setWindowTitle(QStringLiteral("OXU"));
    window.resize(393, 852);
    window.show();
    return app.exec();
}
