#include "UnderX.h"


#include <QGuiApplication>
#include <QPainter>
#include <QRasterWindow>

#include <cstring>

namespace {

// Another application for the tests to turn to: a plain window that takes the focus.
class OtherApplicationWindow : public QRasterWindow {
protected:
    void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(QRect(QPoint(0, 0), size()), QColor(0x30, 0x50, 0x80)); }
};

int runOtherApplication(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    OtherApplicationWindow window;
    window.setTitle(QStringLiteral("Other application"));
    window.resize(400, 300);
    window.setPosition(200, 700);
    window.show();
    window.requestActivate();
    return app.exec();
}

} // namespace

// The window tests need a real window manager: they start their own Xvfb with openbox and run
// Qt on it. Without Xvfb they fail, saying so.
int main(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], "--other-application") == 0)
            return runOtherApplication(argc, argv);

    return tandrel::test::runTestsOnVirtualDesktop(argc, argv, {}, "Window tests");
}
