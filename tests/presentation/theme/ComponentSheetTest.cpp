#include "presentation/PresentationModule.h"

#include "support/TestSupport.h"
#include "support/presentation/QmlScreenTest.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QQuickItem>
#include <QQuickView>
#include <QTest>

namespace {

// Shows a QML file (a component of the module by its resource path, or the sheet) in a window of
// the given size, ready to grab.
std::unique_ptr<QQuickView> show(const QUrl& qml, QSize size)
{
    auto view = std::make_unique<QQuickView>();
    tandrel::addPresentationModule(*view->engine());
    view->setResizeMode(QQuickView::SizeRootObjectToView);
    view->resize(size);
    view->setSource(qml);
    EXPECT_EQ(view->status(), QQuickView::Ready) << qPrintable(view->errors().isEmpty() ? QString() : view->errors().first().toString());
    view->show();
    // Let the entry animations (size and fade behaviours) settle before anything is grabbed.
    QTest::qWait(500);
    return view;
}

QColor colorAtCentre(QQuickView& view, const QImage& image, const char* objectName)
{
    auto* item = view.rootObject()->findChild<QQuickItem*>(objectName);
    if (!item)
        return {};
    return image.pixelColor(tandrel::test::centreOf(item));
}

bool near(const QColor& a, const QColor& b)
{
    return std::abs(a.red() - b.red()) < 12 && std::abs(a.green() - b.green()) < 12 && std::abs(a.blue() - b.blue()) < 12;
}

TEST(ComponentSheet, ShowsEveryComponentAndTheIndicatorColours)
{
    auto view = show(QUrl::fromLocalFile(QStringLiteral(TANDREL_COMPONENT_SHEET)), {960, 600});
    ASSERT_TRUE(view->rootObject());
    const QImage image = view->grabWindow();
    ASSERT_FALSE(image.isNull());
    EXPECT_TRUE(image.save(tandrel::test::screenshotDir() + "/components.png"));

    EXPECT_TRUE(near(colorAtCentre(*view, image, "indicatorConnected"), QColor(0x06, 0xFF, 0x01)));
    EXPECT_TRUE(near(colorAtCentre(*view, image, "indicatorConnecting"), QColor(0xFF, 0xC1, 0x07)));
    EXPECT_TRUE(near(colorAtCentre(*view, image, "indicatorDisconnected"), QColor(0xF4, 0x43, 0x36)));
}

TEST(ComponentSheet, LoadingViewFillsTheWindow)
{
    auto view = show(QUrl(QStringLiteral("qrc:/Tandrel/Presentation/LoadingWidget.qml")), {960, 600});
    ASSERT_TRUE(view->rootObject());
    const QImage image = view->grabWindow();
    EXPECT_TRUE(image.save(tandrel::test::screenshotDir() + "/loading.png"));
    // Near the top right the gradient starts dark grey; at the bottom centre it is near black.
    const QColor topRight = image.pixelColor(950, 10);
    const QColor bottom = image.pixelColor(480, 595);
    const QColor topLeft = image.pixelColor(10, 10);
    EXPECT_GT(topRight.lightness(), topLeft.lightness());
    EXPECT_GT(topLeft.lightness(), bottom.lightness());
    // The progress circle is drawn in the accent gold.
    auto* progress = view->rootObject()->findChild<QQuickItem*>("progress");
    ASSERT_TRUE(progress);
    EXPECT_EQ(progress->property("color").value<QColor>(), QColor(0xB5, 0x96, 0x4D));
}

} // namespace
