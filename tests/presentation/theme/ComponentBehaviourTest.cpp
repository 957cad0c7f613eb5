/*
 * Presses, clicks and hovers on single theme components in one QML sheet, then reads their exposed
 * properties to check each look and behaviour. A separate fixture hands a fake folder picker to
 * the directory row through a window alias and plays the picker's signals by hand. Parameterised
 * tests compare each named text style's font, scaled for a window twice the design size, with the
 * theme's style table. A misspelt style name must give a QML warning and no table entry.
 */
#include "presentation/PresentationModule.h"
#include "presentation/theme/AppTheme.h"
#include "presentation/theme/FolderPicker.h"

#include "support/TestSupport.h"
#include "support/presentation/QmlScreenTest.h"

#include <gtest/gtest.h>

#include <QFont>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

using namespace tandrel;
using tandrel::test::centreOf;

namespace {

// The menu's one option counts its runs in actions and records its text in chosen, so tests can
// see whether the action ran.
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
    // While pressed the icon shows the selected state it is not in, and on release it goes back.
    QTest::mousePress(window.get(), Qt::LeftButton, {}, at);
    EXPECT_TRUE(icon->property("effectiveSelected").toBool());
    QTest::mouseRelease(window.get(), Qt::LeftButton, {}, at);
    EXPECT_FALSE(icon->property("effectiveSelected").toBool());
    // Under the mouse the hover look wins over everything.
    QTest::mouseMove(window.get(), at);
    EXPECT_TRUE(icon->property("hovered").toBool());
    // The hovered colour is checked while the icon is unselected, right after the release.
    EXPECT_EQ(icon->property("currentColor").value<QColor>(), QColor(0x8E, 0x7A, 0x3F));
}

TEST_F(Components, ADropDownOpenedAndClosedChangesNothing)
{
    auto* menu = item("menu");
    ASSERT_TRUE(menu);
    // The header is found by child position, second child then its first child, so a change to the
    // menu's layout moves it.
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
    // Scans the column for the child whose text is USB; if several match, the last one wins.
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
    // Echo mode 2 is the password mode and 0 the normal one, read from the field's first child.
    auto* input = field->childItems().at(0);
    EXPECT_EQ(input->property("echoMode").toInt(), 2); // TextInput.Password
    QQuickItem* eye = nullptr;
    // The eye is taken to be the last visible child of the input that has exactly two children.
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

// Opening only records the requested start folder; tests emit picked or cancelled themselves.
class FakeFolderPicker : public tandrel::FolderPicker {
public:
    void open(const QString& initialDirectory) override { requests << initialDirectory; }
    QStringList requests;
};

class DirectorySelection : public tandrel::test::QmlScreenTest {
protected:
    // The picker is a fixture member, so the window has to close before the member is destroyed.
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
    // The picker is set through the window's alias after creation, so the row has a picker before
    // the click.
    window->setProperty("picker", QVariant::fromValue<QObject*>(&picker));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    click("row");
    EXPECT_EQ(picker.requests, QStringList{"/home/user"});
    // A cancel must add no selection; only the picked signal appends a path.
    emit picker.cancelled();
    EXPECT_TRUE(window->property("selections").toStringList().isEmpty());
    emit picker.picked("/data/sessions");
    EXPECT_EQ(window->property("selections").toStringList(), QStringList{"/data/sessions"});
}

} // namespace

namespace {

// Expected weight, unscaled size and opacity for one named style.
struct StyleCase {
    const char* name;
    int weight;
    double size;
    double opacity;
};

// Prints just the style name, so a failing case is easy to spot.
void PrintTo(const StyleCase& c, std::ostream* out)
{
    *out << c.name;
}

class TextStyles : public tandrel::test::QmlScreenTest, public ::testing::WithParamInterface<StyleCase> {};

// The views' texts take their styles from the theme's one table, scaled with the window.
TEST_P(TextStyles, ATextOfTheStyleHasItsWeightSizeAndOpacity)
{
    const auto& c = GetParam();
    // The style name is placed into the QML text through the %1 argument.
    const QString qml = QStringLiteral(R"(
import QtQuick
import Tandrel.Presentation
Window {
    width: 1920; height: 1200; visible: true
    AppText { objectName: "text"; textStyle: "%1"; text: "Aa" }
}
)")
                            .arg(c.name);
    // The UTF-8 bytes are kept in a local so the pointer passed to showWindow stays valid.
    const QByteArray data = qml.toUtf8();
    ASSERT_TRUE(showWindow(data.constData(), "TextStyle.qml"));
    auto* text = item("text");
    ASSERT_TRUE(text);
    const QFont font = text->property("font").value<QFont>();
    EXPECT_EQ(font.weight(), c.weight);
    // The window is 1920x1200, twice 960x600 both ways, so pixel sizes double: headline's 32
    // becomes 64.
    EXPECT_DOUBLE_EQ(font.pixelSize(), int(c.size * 2));
    EXPECT_DOUBLE_EQ(text->opacity(), c.opacity);
    EXPECT_EQ(font.family(), "Inter");
    // The same values must come from the theme table itself, not only from the rendered text.
    const auto fromTable = TextTheming::named(c.name);
    ASSERT_TRUE(fromTable);
    EXPECT_EQ(fromTable->weight, c.weight);
    EXPECT_EQ(fromTable->size, c.size);
    EXPECT_TRUE(warnings.isEmpty()) << qPrintable(warnings.join("\n"));
}

// Each case is named after its style, so test names read like Theme/TextStyles/...headline.
INSTANTIATE_TEST_SUITE_P(Theme, TextStyles,
                         ::testing::Values(StyleCase{"headline", 700, 32, 1}, StyleCase{"body", 400, 16, 1},
                                           StyleCase{"bodyBold", 700, 16, 1}, StyleCase{"caption", 400, 14, 1},
                                           StyleCase{"captionBold", 700, 14, 1}, StyleCase{"hint", 400, 10, 0.5},
                                           StyleCase{"label", 400, 12, 1}),
                         [](const auto& info) { return std::string(info.param.name); });

class UnknownTextStyle : public tandrel::test::QmlScreenTest {};

TEST_F(UnknownTextStyle, IsAQmlError)
{
    ASSERT_TRUE(showWindow(R"(
import QtQuick
import Tandrel.Presentation
Window { width: 960; height: 600; visible: true; AppText { textStyle: "headlin"; text: "Aa" } }
)",
                           "UnknownStyle.qml"));
    EXPECT_TRUE(warnings.join("\n").contains("No text style named headlin")) << qPrintable(warnings.join("\n"));
    // The lookup gives an empty optional for an unknown name rather than falling back to a default
    // style.
    EXPECT_FALSE(TextTheming::named("headlin").has_value());
}

} // namespace
