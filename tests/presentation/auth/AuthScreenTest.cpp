/*
 * Drives the QML sign-in and sign-up screens in a real window through the navigation controller. A
 * BlocScope creator builds the holders over the same fake repository and launcher the test
 * inspects. Each test navigates, waits for the page to settle, types and clicks as a user would,
 * then reads the fake's recorded requests and the fields' error texts. The configurator and
 * creator are installed before the QML loads and removed only after the window closes. Most tests
 * also require that no QML warning was logged.
 */
#include "AuthFakes.h"
#include "WindowManagerProbe.h"

#include "presentation/PresentationModule.h"
#include "presentation/auth/AuthLoginCubit.h"
#include "presentation/auth/AuthSingUpCubit.h"
#include "presentation/bloc_hooks/BlocScope.h"
#include "presentation/navigation/Navigation.h"
#include "presentation/navigation/NavigationController.h"

#include "support/LogCapture.h"
#include "support/TestSupport.h"
#include "support/presentation/QmlScreenTest.h"

#include <gtest/gtest.h>

#include <QPointer>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

using namespace tandrel;
using tandrel::test::FakeAuthRepository;
using tandrel::test::FakeUrlLauncher;
using tandrel::test::waitUntil;

namespace {

// The outlet maps route names to page components and is found by its object name. The shell page
// is a bare item, so reaching talk needs no real shell.
const char* kApp = R"(
import QtQuick
import Tandrel.Presentation

Window {
    width: 960; height: 600; visible: true
    BlocScope {
        anchors.fill: parent
        bindsFactory: true
        bloc: "DesktopWindowManagerCubit"
        RouterOutlet {
            objectName: "rootOutlet"
            anchors.fill: parent
            navigator: "root"
            pages: ({ auth: authPage, signUp: signUpPage, desktopShell: shellPage })
        }
    }
    Component { id: authPage; AuthLoginScreen {} }
    Component { id: signUpPage; AuthSingUpScreen {} }
    Component { id: shellPage; Item { objectName: "desktopShell" } }
}
)";

class AuthScreens : public tandrel::test::QmlScreenTest {
protected:
    void SetUp() override
    {
        RouterConfigurator::setCurrent(&configurator);
        // Any other type name gets nullptr. The window-manager probe is kept in a QPointer, so
        // tests can read its state and notice if it was destroyed.
        BlocScope::setCreator([this](const QString& type) -> BlocBase* {
            if (type == "DesktopWindowManagerCubit")
                return windowManager = new tandrel::test::DesktopWindowManagerCubit;
            if (type == "AuthLoginCubit") {
                auto* cubit = new AuthLoginCubit(repository);
                cubit->setUrlLauncher(launcher);
                cubit->setApplicationExit([this] { ++exits; });
                return cubit;
            }
            if (type == "AuthSingUpCubit") {
                auto* cubit = new AuthSingUpCubit(repository);
                cubit->setUrlLauncher(launcher);
                cubit->setApplicationExit([this] { ++exits; });
                return cubit;
            }
            return nullptr;
        });
        // If the window fails to load, the test stops before the controller is looked up.
        ASSERT_TRUE(showWindow(kApp, "AuthApp.qml"));
        window->requestActivate();
        controller = navigationController();
        ASSERT_TRUE(controller);
    }
    void TearDown() override
    {
        // Wakes held requests first so their coroutines can end, then closes the window before
        // removing the creator and configurator its QML used.
        repository->release();
        closeWindow();
        BlocScope::setCreator({});
        RouterConfigurator::setCurrent(nullptr);
    }

    // The page the root navigator shows, once it has slid into place.
    QQuickItem* settledPage(const char* name)
    {
        // Waits until the outlet reports the named page and that page's parent has reached y zero,
        // the end of the slide. If the wait times out, it returns whatever page was last seen,
        // possibly null or another page.
        auto* outlet = window->findChild<QQuickItem*>("rootOutlet");
        QQuickItem* page = nullptr;
        waitUntil([&] {
            page = outlet->property("page").value<QQuickItem*>();
            return page && outlet->property("pageName").toString() == name && page->parentItem()->y() == 0;
        });
        return page;
    }
    // A null page gives null, so a missing page fails at the later assertion instead of crashing
    // here.
    QQuickItem* item(QQuickItem* page, const char* name) { return page ? page->findChild<QQuickItem*>(name) : nullptr; }
    // Clicks into a text field and types, key by key.
    void type(QQuickItem* field, const QString& text)
    {
        ASSERT_TRUE(field);
        // Clicks the field's first child to focus it, then sends each character as one key through
        // its Latin-1 code, so text outside Latin-1 would not type as written.
        click(field->childItems().at(0));
        for (const QChar c : text)
            QTest::keyClick(window.get(), c.toLatin1());
    }
    QString errorLine(QQuickItem* field) { return field ? field->property("errorText").toString() : QString("<none>"); }
    template <class C>
    C* cubitOf(QQuickItem* page)
    {
        // Yields null when the page's cubit property holds another holder type.
        return qobject_cast<C*>(page->property("cubit").value<QObject*>());
    }

    RouterConfigurator configurator{{}};
    std::shared_ptr<FakeAuthRepository> repository = std::make_shared<FakeAuthRepository>();
    std::shared_ptr<FakeUrlLauncher> launcher = std::make_shared<FakeUrlLauncher>();
    QPointer<tandrel::test::DesktopWindowManagerCubit> windowManager;
    int exits = 0;
    NavigationController* controller = nullptr;
};

// The replayed signed-in status takes the sign-in route straight on to /talk.
TEST_F(AuthScreens, OpeningSignInWhileSignedInGoesToTalk)
{
    repository->status.add(AuthStatusAuthorized{});
    controller->navigate({"auth"});
    EXPECT_TRUE(waitUntil([&] { return controller->location() == "/talk"; }));
    EXPECT_TRUE(warnings.isEmpty()) << qPrintable(warnings.join("\n"));
}

// The probe counts one opened auth screen. The typed fields are sent unchanged, and the password
// stays out of the state text. The credentials error shows only under the password field, and
// typing in the email field removes it.
TEST_F(AuthScreens, SignInSendsTheTypedFieldsShowsTheErrorAndTypingRemovesIt)
{
    controller->navigate({"auth"});
    auto* page = settledPage("auth");
    ASSERT_TRUE(page);
    ASSERT_TRUE(windowManager);
    EXPECT_EQ(windowManager->state().authScreenOpened, 1);

    auto* email = item(page, "emailField");
    auto* password = item(page, "passwordField");
    type(email, "jane@example.com");
    type(password, "Hunter2Secret");
    click(item(page, "loginButton"));
    ASSERT_TRUE(waitUntil([&] { return repository->signIns.size() == 1; }));
    EXPECT_EQ(repository->signIns[0].email, "jane@example.com");
    EXPECT_EQ(repository->signIns[0].password, "Hunter2Secret");
    auto* cubit = cubitOf<AuthLoginCubit>(page);
    ASSERT_TRUE(cubit);
    EXPECT_FALSE(cubit->stateTextQ().contains("Hunter2Secret"));

    repository->status.add(AuthStatusUnauthorized{AuthError::invalidLoginCredentials});
    ASSERT_TRUE(waitUntil([&] { return errorLine(password) == "No user found with provided credentials"; }));
    EXPECT_EQ(errorLine(email), "");
    QTest::qWait(250); // the outline's colour and the icons' fades
    screenshot("auth_sign_in_error.png");

    type(email, "m");
    EXPECT_EQ(errorLine(password), "");
    EXPECT_TRUE(warnings.isEmpty()) << qPrintable(warnings.join("\n"));
}

// Return in the password field acts as the login button. Each later status replaces the single
// line under the password with its own text.
TEST_F(AuthScreens, EnterInThePasswordFieldSignsInAndAServiceFailureShowsOneLine)
{
    controller->navigate({"auth"});
    auto* page = settledPage("auth");
    ASSERT_TRUE(page);
    auto* password = item(page, "passwordField");
    type(item(page, "emailField"), "jane@example.com");
    type(password, "Secret12");
    QTest::keyClick(window.get(), Qt::Key_Return);
    ASSERT_TRUE(waitUntil([&] { return repository->signIns.size() == 1; }));
    EXPECT_EQ(repository->signIns[0].password, "Secret12");

    // The sign-in service out of reach, and a sign-in the service ended: each one line.
    repository->status.add(AuthStatusUnauthorized{AuthError::networkRequestFailed});
    EXPECT_TRUE(waitUntil([&] { return errorLine(password) == "Cannot reach the sign-in service"; }));
    repository->status.add(AuthStatusUnauthorized{AuthError::userDisabled});
    EXPECT_TRUE(waitUntil([&] { return errorLine(password) == "This account has been disabled"; }));
    EXPECT_TRUE(warnings.isEmpty()) << qPrintable(warnings.join("\n"));
}

// Two clicks while the request is held: the button shows loading and one request is recorded,
// still one after release.
TEST_F(AuthScreens, ADoubleTapOnTheButtonSendsOneRequest)
{
    controller->navigate({"auth"});
    auto* page = settledPage("auth");
    ASSERT_TRUE(page);
    type(item(page, "emailField"), "jane@example.com");
    type(item(page, "passwordField"), "Secret12");
    repository->hold();
    auto* button = item(page, "loginButton");
    click(button);
    click(button);
    EXPECT_TRUE(button->property("loading").toBool());
    EXPECT_EQ(repository->signIns.size(), 1u);
    repository->release();
    EXPECT_TRUE(waitUntil([&] { return !button->property("loading").toBool(); }));
    EXPECT_EQ(repository->signIns.size(), 1u);
}

// The sign-up link changes the location at once. An empty sign-up shows one line per field and
// sends nothing. A keystroke in one field empties all four lines, and the login link returns to
// /auth.
TEST_F(AuthScreens, SignUpListsFourErrorsAndGoesBackToSignIn)
{
    controller->navigate({"auth"});
    auto* login = settledPage("auth");
    ASSERT_TRUE(login);
    auto* signUpLine = item(login, "signUpLine");
    ASSERT_TRUE(signUpLine);
    click(signUpLine->findChild<QQuickItem*>("link"));
    EXPECT_EQ(controller->location(), "/auth/signUp");
    auto* page = settledPage("signUp");
    ASSERT_TRUE(page);

    click(item(page, "signUpButton"));
    auto* name = item(page, "nameField");
    auto* lastName = item(page, "lastNameField");
    auto* email = item(page, "emailField");
    auto* password = item(page, "passwordField");
    EXPECT_EQ(errorLine(name), "Empty name");
    EXPECT_EQ(errorLine(lastName), "Empty last name");
    EXPECT_EQ(errorLine(email), "Email is invalid");
    EXPECT_EQ(errorLine(password),
              "Password must be at least 8 characters long and include one uppercase letter, one lowercase letter and "
              "one number");
    EXPECT_TRUE(repository->accounts.empty());
    QTest::qWait(250);
    screenshot("auth_sign_up_validation.png");

    type(lastName, "D");
    for (auto* field : {name, lastName, email, password})
        EXPECT_EQ(errorLine(field), "");
    // The sign-up screen leaves the title bar alone.
    EXPECT_EQ(windowManager->state().authScreenOpened, 1);

    click(item(page, "loginLine")->findChild<QQuickItem*>("link"));
    EXPECT_EQ(controller->location(), "/auth");
    EXPECT_EQ(controller->routeName(), "auth");
    EXPECT_TRUE(warnings.isEmpty()) << qPrintable(warnings.join("\n"));
}

TEST_F(AuthScreens, AnAccountThatExistsIsNamedUnderTheEmailField)
{
    controller->navigate({"auth", "signUp"});
    auto* page = settledPage("signUp");
    ASSERT_TRUE(page);
    repository->status.add(AuthStatusUnauthorized{AuthError::emailAlreadyInUse});
    // An existing account is named under the email field. A later invalidEmail status replaces it
    // with the general authentication text.
    EXPECT_TRUE(waitUntil([&] { return errorLine(item(page, "emailField")) == "User already exist"; }));
    repository->status.add(AuthStatusUnauthorized{AuthError::invalidEmail});
    EXPECT_TRUE(waitUntil([&] { return errorLine(item(page, "emailField")) == "Error during authentication"; }));
}

TEST_F(AuthScreens, TheCloseIconAndTheTermsLine)
{
    // On both routes the close icon calls the exit hook once and the terms link reaches the
    // launcher, giving two URLs in all. Only the first URL's path is checked.
    for (const QStringList& route : {QStringList{"auth"}, QStringList{"auth", "signUp"}}) {
        controller->navigate(route);
        // The temporary byte array lives until the end of this full expression, long enough for
        // settledPage.
        auto* page = settledPage(route.last().toUtf8().constData());
        ASSERT_TRUE(page);
        const int before = exits;
        QTest::qWait(250); // the icon's entry fade
        click(item(page, "closeIcon"));
        EXPECT_EQ(exits, before + 1);
        click(item(page, "termsLine")->findChild<QQuickItem*>("link"));
    }
    ASSERT_EQ(launcher->launched.size(), 2u);
    EXPECT_TRUE(launcher->launched[0].toString().endsWith("/terms-of-use"));
}

// Sign-up opens above sign-in. The sign-in page stays alive but hidden and keeps hearing statuses.
// On return it is the same item with the same holder and the typed email, and the probe still
// counts one opening.
TEST_F(AuthScreens, SignInStaysUnderSignUpAndComesBackAsItWas)
{
    controller->navigate({"auth"});
    QPointer<QQuickItem> login = settledPage("auth");
    ASSERT_TRUE(login);
    // A QPointer, so the test can tell whether the holder was destroyed while hidden.
    QPointer<QObject> loginCubit = cubitOf<AuthLoginCubit>(login);
    ASSERT_TRUE(loginCubit);
    type(item(login, "emailField"), "jane@example.com");

    click(item(login, "signUpLine")->findChild<QQuickItem*>("link"));
    auto* signUp = settledPage("signUp");
    ASSERT_TRUE(signUp);
    ASSERT_TRUE(login) << "the sign-in page went when sign-up opened above it";
    EXPECT_FALSE(login->parentItem()->isVisible());
    // Every mounted auth holder hears an error status.
    repository->status.add(AuthStatusUnauthorized{AuthError::invalidLoginCredentials});
    ASSERT_TRUE(waitUntil([&] { return errorLine(item(login, "passwordField")) != ""; }));

    click(item(signUp, "loginLine")->findChild<QQuickItem*>("link"));
    EXPECT_EQ(settledPage("auth"), login.data());
    EXPECT_TRUE(login->parentItem()->isVisible());
    EXPECT_EQ(cubitOf<AuthLoginCubit>(login), loginCubit.data());
    EXPECT_EQ(item(login, "emailField")->property("text").toString(), "jane@example.com");
    EXPECT_EQ(windowManager->state().authScreenOpened, 1);
    EXPECT_TRUE(warnings.isEmpty()) << qPrintable(warnings.join("\n"));
}

} // namespace
