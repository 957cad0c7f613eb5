/*
 * Shows the settings frame in a real QML window and checks its pages, menus, navigation and folder
 * selection against the fakes. SetUp installs a router configurator and a BlocScope creator that
 * builds a SettingsAudioScreenCubit over the test's fakes, so the audio page reads from them.
 * TearDown closes the window before removing both. open navigates to the audio page and hands it
 * the fake folder picker, and page waits until the navigator's page has settled at the top. The
 * menu helpers depend on the menu's child layout, with the options in its second child.
 */
#include "SettingsFakes.h"

#include "presentation/PresentationModule.h"
#include "presentation/bloc_hooks/BlocScope.h"
#include "presentation/navigation/Navigation.h"
#include "presentation/navigation/NavigationController.h"
#include "presentation/settings/PlatformFolderPicker.h"
#include "presentation/settings/SettingsAudioScreenCubit.h"

#include "support/TestSupport.h"
#include "support/presentation/QmlScreenTest.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QPointer>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTest>

using namespace tandrel;
using namespace tandrel::test;

namespace {

// BlocScope with bindsFactory lets the pages of SettingsScreen get their cubits from the creator
// installed in SetUp.
const char* kFrame = R"(
import QtQuick
import Tandrel.Presentation

Window {
    width: 960; height: 600; visible: true
    // The desktop shell's background, which the settings frame sits on.
    ScreenBackground {}
    BlocScope {
        anchors.fill: parent
        bindsFactory: true
        SettingsScreen { objectName: "frame"; anchors.fill: parent }
    }
}
)";

const AudioDevice kBuiltIn = AudioDevice::make("default", "Built-in Microphone", AudioDeviceType::input);
// The markup in this name checks that labels are shown as plain text, not rich text.
const AudioDevice kUsb = AudioDevice::make("usb-1", "<b>USB</b> Interface", AudioDeviceType::input);

class SettingsScreens : public QmlScreenTest {
protected:
    void SetUp() override
    {
        RouterConfigurator::setCurrent(&configurator);
        // Only the audio cubit type is served; any other type gets nullptr.
        BlocScope::setCreator([this](const QString& type) -> BlocBase* {
            return type == "SettingsAudioScreenCubit" ? new SettingsAudioScreenCubit(devices, settings, dawInfo) : nullptr;
        });
    }
    void TearDown() override
    {
        // The window closes while the creator and configurator are still set, so pages and cubits
        // go before their factory is removed.
        closeWindow();
        BlocScope::setCreator({});
        RouterConfigurator::setCurrent(nullptr);
    }
    // Opens the frame at the audio page, with the test's folder picker.
    void open()
    {
        ASSERT_TRUE(showWindow(kFrame, "SettingsFrame.qml"));
        controller = navigationController();
        ASSERT_TRUE(controller);
        controller->navigate({"audioSettings"});
        ASSERT_TRUE(page("settingsAudio"));
        // The picker is set after the page appears, so it replaces whatever picker the page had.
        page("settingsAudio")->setProperty("folderPicker", QVariant::fromValue<QObject*>(&picker));
    }
    // The page the settings navigator shows, once it has slid into place.
    QQuickItem* page(const char* expected)
    {
        auto* outlet = window->findChild<QQuickItem*>("settingsOutlet");
        QQuickItem* shown = nullptr;
        // The page counts as shown once its parent is at y 0 and the route name matches:
        // "settingsAudio" expects audioSettings, and any other argument expects deviceSettings.
        // The wait's result is not checked here; the last page read is returned.
        waitUntil([&] {
            shown = outlet ? outlet->property("page").value<QQuickItem*>() : nullptr;
            const QString name = outlet ? outlet->property("pageName").toString() : QString();
            return shown && shown->parentItem()->y() == 0
                   && (QString(expected) == "settingsAudio" ? name == "audioSettings" : name == "deviceSettings");
        });
        return shown;
    }
    // The header is the first child of the menu's second child, the column that also holds the
    // options.
    static QQuickItem* header(QQuickItem* menu) { return menu->childItems().at(1)->childItems().at(0); }
    static QQuickItem* option(QQuickItem* menu, const QString& text)
    {
        // The options sit in the same column as the header, so the header flag excludes it when
        // its text matches.
        for (auto* child : menu->childItems().at(1)->childItems())
            if (child->property("text").toString() == text && !child->property("header").toBool())
                return child;
        return nullptr;
    }
    // The menu, once its options are shown at full size.
    void openMenu(QQuickItem* menu)
    {
        click(header(menu));
        auto* column = menu->childItems().at(1);
        // Waits for the column to grow to its full implicit height, then waits a fixed time for
        // the fade.
        waitUntil([&] { return column->height() >= column->implicitHeight(); });
        QTest::qWait(250); // the options' fade
    }

    // An empty route set; the frame's routes come from the QML side.
    RouterConfigurator configurator{{}};
    std::shared_ptr<FakeAudioDevices> devices = std::make_shared<FakeAudioDevices>();
    std::shared_ptr<FakeApplicationSettings> settings = std::make_shared<FakeApplicationSettings>();
    std::shared_ptr<FakeDawInfo> dawInfo = std::make_shared<FakeDawInfo>();
    FakeFolderPicker picker;
    NavigationController* controller = nullptr;
};

TEST_F(SettingsScreens, WithoutADeviceOrDawTheValuesAreEmpty)
{
    devices->inputs = {kBuiltIn};
    open();
    // With no selection both menus show an empty value. The DAW row still names a DAW, while the
    // sound card row, fed by the engine name, is empty.
    EXPECT_EQ(item("audioInputMenu")->property("value").toString(), "");
    EXPECT_EQ(item("audioOutputMenu")->property("value").toString(), "");
    EXPECT_EQ(item("dawRow")->property("value").toString(), "Pro Tools");
    EXPECT_EQ(item("dawSoundCardRow")->property("value").toString(), "");
    // Any QML warning during the run fails the test and is printed.
    EXPECT_TRUE(warnings.isEmpty()) << qPrintable(warnings.join("\n"));
}

TEST_F(SettingsScreens, WithNoDevicesEachMenuSaysSoAndStaysShut)
{
    devices->inputs = {kBuiltIn};
    open();
    auto* outputs = item("audioOutputMenu");
    // Only the input list is filled, so the output menu has nothing to choose.
    auto* outputHeader = outputs->findChild<QQuickItem*>("menuHeader");
    ASSERT_TRUE(outputHeader);
    EXPECT_EQ(outputHeader->property("text").toString(), "No devices found");
    EXPECT_FALSE(outputHeader->property("glyphs").toBool());
    click(outputHeader);
    // Clicking a header with no options leaves the menu shut.
    EXPECT_FALSE(outputs->property("open").toBool());
    // A menu with something to choose keeps its marks.
    EXPECT_TRUE(item("audioInputMenu")->findChild<QQuickItem*>("menuHeader")->property("glyphs").toBool());
    screenshot("settings_audio_no_output.png");
}

TEST_F(SettingsScreens, ChoosingADeviceStoresItAndShowsItsNameAsPlainText)
{
    devices->inputs = {kBuiltIn, kUsb};
    devices->selectedInput = kBuiltIn;
    dawInfo->name = "Pro Tools Aggregate I/O";
    open();
    auto* menu = item("audioInputMenu");
    ASSERT_TRUE(menu);
    EXPECT_EQ(menu->property("value").toString(), "Built-in Microphone");
    openMenu(menu);
    screenshot("settings_audio_dropdown_open.png");

    auto* usb = option(menu, "<b>USB</b> Interface");
    ASSERT_TRUE(usb);
    // The label is drawn as it stands, markup and all.
    bool plain = false;
    // The last child that shows the label and has a textFormat property decides the result, which
    // must be plain text.
    for (auto* text : usb->findChildren<QQuickItem*>())
        if (text->property("text").toString() == "<b>USB</b> Interface" && text->property("textFormat").isValid())
            plain = text->property("textFormat").toInt() == Qt::PlainText;
    EXPECT_TRUE(plain);

    click(usb);
    // Choosing an option closes the menu at once; the shown value follows after the cubit stores
    // the choice.
    EXPECT_FALSE(menu->property("open").toBool());
    ASSERT_TRUE(waitUntil([&] { return menu->property("value").toString() == "<b>USB</b> Interface"; }));
    EXPECT_EQ(devices->calls.back(), "setInputDevice usb-1");
    // The sound card row shows the engine name from the DAW info fake.
    EXPECT_EQ(item("dawSoundCardRow")->property("value").toString(), "Pro Tools Aggregate I/O");
}

TEST_F(SettingsScreens, TheMenuFollowsTheRouteAndBothBackButtonsLeadToTalk)
{
    open();
    auto* audio = item("audioSettingsItem");
    auto* device = item("deviceSettingsItem");
    EXPECT_TRUE(audio->property("selected").toBool());
    EXPECT_FALSE(device->property("selected").toBool());
    EXPECT_EQ(audio->property("color").value<QColor>(), QColor(Qt::white));
    // The selected entry is white and the other is dark grey.
    EXPECT_EQ(device->property("color").value<QColor>(), QColor(0x46, 0x46, 0x46));

    // Clicking an entry changes the route, and the selection marks follow the new location.
    click(device);
    EXPECT_EQ(controller->location(), "/settings/device");
    EXPECT_TRUE(device->property("selected").toBool());
    EXPECT_FALSE(audio->property("selected").toBool());
    auto* shown = page("settingsDevice");
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown->objectName(), "settingsDevicePage");

    click(audio);
    ASSERT_TRUE(page("settingsAudio"));
    click(item("pageBackButton"));
    EXPECT_EQ(controller->location(), "/talk");
    // Back on the device page, the frame's own back button leads to the same place as the page's
    // button.
    controller->navigate({"deviceSettings"});
    click(item("frameBackButton"));
    EXPECT_EQ(controller->location(), "/talk");
}

TEST_F(SettingsScreens, ThePagesChangeInsideTheFrameWithoutASlide)
{
    open();
    auto* outlet = window->findChild<QQuickItem*>("settingsOutlet");
    // A QPointer becomes null when the page it watches is deleted, which the wait below depends
    // on.
    QPointer<QQuickItem> audio = outlet->property("page").value<QQuickItem*>();
    click(item("deviceSettingsItem"));
    // At once: a settings page has no transition of its own.
    auto* device = outlet->property("page").value<QQuickItem*>();
    ASSERT_TRUE(device);
    EXPECT_EQ(device->objectName(), "settingsDevicePage");
    EXPECT_EQ(device->parentItem()->y(), 0);
    EXPECT_TRUE(waitUntil([&] {
        // Posted deferred-delete events are flushed on each poll so that a page removed through
        // deleteLater is actually destroyed.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return audio.isNull();
    })) << "a replaced settings page stays";
    click(item("audioSettingsItem"));
    EXPECT_EQ(outlet->property("pageName").toString(), "audioSettings");
    EXPECT_EQ(outlet->property("page").value<QQuickItem*>()->parentItem()->y(), 0);
    EXPECT_TRUE(warnings.isEmpty()) << qPrintable(warnings.join("\n"));
}

TEST_F(SettingsScreens, TheFolderPickerStartsAtTheDefaultFolderAndOnlyAPickIsStored)
{
    open();
    auto* selector = item("sessionLocationSelector");
    ASSERT_TRUE(selector);
    // The selector shows the stored path read from the settings fake.
    EXPECT_EQ(selector->property("path").toString(), "/home/user/Documents/Pro Tools/Sessions/");
    click(selector);
    ASSERT_EQ(picker.requests.size(), 1);
    // The picker opens at the default folder.
    EXPECT_TRUE(picker.requests[0].endsWith("/Documents/Pro Tools/Sessions/"));

    emit picker.cancelled();
    // A cancel leaves nothing stored.
    processEvents();
    EXPECT_TRUE(settings->writes.empty());
    emit picker.picked("/data/sessions");
    // A pick is stored once and then shown.
    EXPECT_TRUE(waitUntil([&] { return selector->property("path").toString() == "/data/sessions"; }));
    EXPECT_EQ(settings->writes, std::vector<std::string>{"/data/sessions"});
}

class PlatformFolderPickerTest : public QmlScreenTest {};

TEST_F(PlatformFolderPickerTest, OpensTheSystemDialogAtTheFolderAndReportsTheAnswer)
{
    ASSERT_TRUE(showWindow(R"(
import QtQuick
import Tandrel.Presentation
Window {
    width: 960; height: 600; visible: true
    Item { PlatformFolderPicker { objectName: "picker" } }
}
)",
                           "Picker.qml"));
    // The picker is found as a C++ object in the loaded window.
    auto* picker = window->findChild<PlatformFolderPicker*>("picker");
    ASSERT_TRUE(picker);
    QSignalSpy picked(picker, &FolderPicker::picked);
    QSignalSpy cancelled(picker, &FolderPicker::cancelled);

    const QString folder = QDir::tempPath();
    picker->open(folder);
    // open creates the dialog.
    ASSERT_TRUE(picker->dialog());
    // Qt's own dialog, where the system has none, needs Qt.labs.folderlistmodel: the installer
    // brings it, so the dialog opens.
    ASSERT_TRUE(picker->dialog()->property("visible").toBool()) << "the folder dialog did not open";
    // The dialog starts at the folder passed to open, as a local file URL.
    EXPECT_EQ(picker->dialog()->property("currentFolder").toUrl(), QUrl::fromLocalFile(folder));
    // Rejecting the dialog must come back as cancelled and not as picked.
    QMetaObject::invokeMethod(picker->dialog(), "reject");
    EXPECT_TRUE(waitUntil([&] { return cancelled.count() == 1; }));
    EXPECT_EQ(picked.count(), 0);
}

} // namespace
