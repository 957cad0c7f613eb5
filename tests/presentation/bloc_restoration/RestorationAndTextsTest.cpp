#include "presentation/PresentationModule.h"
#include "presentation/bloc_restoration/BlocRestorationWidget.h"

#include "support/LogCapture.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>

using namespace tandrel;

namespace {

class RootQml : public ::testing::Test {
protected:
    void SetUp() override
    {
        addPresentationModule(engine);
        QObject::connect(&engine, &QQmlEngine::warnings, [this](const QList<QQmlError>& list) {
            for (const auto& w : list)
                warnings << w.toString();
        });
    }
    std::unique_ptr<QObject> load(const char* qml)
    {
        QQmlComponent component(&engine);
        component.setData(qml, QUrl::fromLocalFile(QDir::temp().filePath("Root.qml")));
        tandrel::test::waitUntil([&] { return !component.isLoading(); });
        std::unique_ptr<QObject> object(component.create());
        EXPECT_TRUE(object) << qPrintable(component.errorString());
        return object;
    }
    QQmlEngine engine;
    QStringList warnings;
};

TEST_F(RootQml, TheRestorationViewShowsItsChildUnchanged)
{
    auto root = load(R"(
import QtQuick
import Tandrel.Presentation
BlocRestorationWidget {
    width: 100; height: 50
    Rectangle { objectName: "child"; anchors.fill: parent }
}
)");
    auto* restoration = qobject_cast<BlocRestorationWidget*>(root.get());
    ASSERT_TRUE(restoration);
    EXPECT_EQ(restoration->restorationId(), "root_restoration_id");
    EXPECT_TRUE(restoration->firstRestorePending());
    EXPECT_EQ(restoration->stateSubscriptionCount(), 0u);
    auto* child = restoration->findChild<QQuickItem*>("child");
    ASSERT_TRUE(child);
    EXPECT_EQ(child->size(), QSizeF(100, 50));
}

TEST_F(RootQml, TextsReachQmlAndAWrongKeyIsAQmlError)
{
    tandrel::test::LogCapture log;
    auto root = load(R"(
import QtQuick
import Tandrel.Presentation
Item {
    property string placeholder: TranslationProvider.text("textToMe.messageInputPlaceholder")
    property var rich: TranslationProvider.rich("auth.login.signUp")
    property string wrong: TranslationProvider.text("TextToMe.messageInputPlaceholder")
}
)");
    ASSERT_TRUE(root);
    EXPECT_EQ(root->property("placeholder").toString(), "Type a message...");
    const auto rich = root->property("rich").toMap();
    EXPECT_EQ(rich.value("before").toString(), "Dont have an account? ");
    EXPECT_EQ(rich.value("part").toString(), "Sign Up");
    EXPECT_EQ(rich.value("builder").toString(), "signUp");
    EXPECT_EQ(root->property("wrong").toString(), "");
    EXPECT_TRUE(warnings.join("\n").contains("No plain text for key TextToMe.messageInputPlaceholder"));
    EXPECT_TRUE(log.contains("No plain text for key TextToMe.messageInputPlaceholder"));
}

} // namespace
