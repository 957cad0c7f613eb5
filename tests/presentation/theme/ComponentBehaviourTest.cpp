#include "presentation/PresentationModule.h"
#include "presentation/theme/FolderPicker.h"

#include "support/TestSupport.h"
#include "support/presentation/QmlScreenTest.h"

#include <gtest/gtest.h>

#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

using namespace tandrel;
using tandrel::test::centreOf;

namespace {

const char* kSheet = R"(
import QtQuick
import Tandrel.Presentation

Window {
    width: 960; height: 600; visible: true
    property int actions: 0
    property string chosen: ""
    InteractiveIconWidget { objectName: "icon"; x: 10; y: 10; icon: "history"; size: 40 }
    SettingsDropDownMenu {
        objectName: "menu"; x: 10; y: 100
        label: "Audio input"; value: "Built-in"
        options: [{ text: "USB", action: function() { actions++; chosen = "USB" } }]
    }
    TextInputField { objectName: "password"; x: 10; y: 300; fieldType: "password"; hintText: "Password" }
}
)";

class Components : public tandrel::test::QmlScreenTest {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(showWindow(kSheet, "Components.qml"));
    }
};

TEST_F(Components, APressPreviewsTheOtherStateUntilRelease)
{
    auto* icon = item("icon");
    ASSERT_TRUE(icon);
    const QPoint at = centreOf(icon);
    EXPECT_FALSE(icon->property("effectiveSelected").toBool());
    QTest::mousePress(window.get(), Qt::LeftButton, {}, at);
    EXPECT_TRUE(icon->property("effectiveSelected").toBool());
    QTest::mouseRelease(window.get(), Qt::LeftButton, {}, at);
    EXPECT_FALSE(icon->property("effectiveSelected").toBool());
    // Under the mouse the hover look wins over everything.
    QTest::mouseMove(window.get(), at);
    EXPECT_TRUE(icon->property("hovered").toBool());
    EXPECT_EQ(icon->property("currentColor").value<QColor>(), QColor(0x8E, 0x7A, 0x3F));
}

TEST_F(Components, ADropDownOpenedAndClosedChangesNothing)
{
    auto* menu = item("menu");
    ASSERT_TRUE(menu);
    auto* header = menu->childItems().at(1)->childItems().at(0);
    QTest::mouseClick(window.get(), Qt::LeftButton, {}, centreOf(header));
    EXPECT_TRUE(menu->property("open").toBool());
    QTest::mouseClick(window.get(), Qt::LeftButton, {}, centreOf(header));
    EXPECT_FALSE(menu->property("open").toBool());
    EXPECT_EQ(window->property("actions").toInt(), 0);
    EXPECT_EQ(menu->property("value").toString(), "Built-in");
}

TEST_F(Components, ChoosingAnOptionClosesTheMenuAndRunsItsAction)
{
    auto* menu = item("menu");
    ASSERT_TRUE(menu);
    auto* column = menu->childItems().at(1);
    QTest::mouseClick(window.get(), Qt::LeftButton, {}, centreOf(column->childItems().at(0)));
    // Let the menu grow to its full size before the option is clicked.
    tandrel::test::waitUntil([&] { return column->height() >= column->implicitHeight(); });
    QQuickItem* option = nullptr;
    for (auto* child : column->childItems())
        if (child->property("text").toString() == "USB")
            option = child;
    ASSERT_TRUE(option);
    QTest::mouseClick(window.get(), Qt::LeftButton, {}, centreOf(option));
    EXPECT_FALSE(menu->property("open").toBool());
    EXPECT_EQ(window->property("actions").toInt(), 1);
    EXPECT_EQ(window->property("chosen").toString(), "USB");
}

TEST_F(Components, APasswordFieldStartsObscuredAndTheEyeToggles)
{
    auto* field = item("password");
    ASSERT_TRUE(field);
    EXPECT_TRUE(field->property("obscured").toBool());
    auto* input = field->childItems().at(0);
    EXPECT_EQ(input->property("echoMode").toInt(), 2); // TextInput.Password
    QQuickItem* eye = nullptr;
    for (auto* child : input->childItems())
        if (child->isVisible() && child->childItems().size() == 2)
            eye = child;
    ASSERT_TRUE(eye);
    QTest::mouseClick(window.get(), Qt::LeftButton, {}, centreOf(eye));
    EXPECT_FALSE(field->property("obscured").toBool());
    EXPECT_EQ(input->property("echoMode").toInt(), 0); // TextInput.Normal
}

} // namespace

namespace {

class FakeFolderPicker : public tandrel::FolderPicker {
public:
    void open(const QString& initialDirectory) override { requests << initialDirectory; }
    QStringList requests;
};

class DirectorySelection : public tandrel::test::QmlScreenTest {
protected:
    void TearDown() override { closeWindow(); } // before the picker goes

    FakeFolderPicker picker;
};

TEST_F(DirectorySelection, ATapOpensThePickerAtTheInitialFolderAndOnlyAPickSelects)
{
    ASSERT_TRUE(createWindow(R"(
import QtQuick
import Tandrel.Presentation
Window {
    width: 960; height: 600; visible: true
    property var selections: []
    property alias picker: row.picker
    DirectorySelectionWidget {
        id: row
        objectName: "row"
        path: "/home/user/Sessions"
        initialDirectory: "/home/user"
        onSelected: (path) => selections = selections.concat([path])
    }
}
)",
                             "DirectorySelection.qml"));
    window->setProperty("picker", QVariant::fromValue<QObject*>(&picker));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    click("row");
    EXPECT_EQ(picker.requests, QStringList{"/home/user"});
    emit picker.cancelled();
    EXPECT_TRUE(window->property("selections").toStringList().isEmpty());
    emit picker.picked("/data/sessions");
    EXPECT_EQ(window->property("selections").toStringList(), QStringList{"/data/sessions"});
}

} // namespace
