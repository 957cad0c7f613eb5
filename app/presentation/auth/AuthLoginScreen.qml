import QtQuick
import Tandrel.Presentation

// Sign in with e-mail and password, or with Google. The fields keep their own texts; the screen
// follows the holder's error and busy flag, and its effects move on.
BlocScope {
    id: scope
    bloc: "AuthLoginCubit"
    readonly property QtObject cubit: BlocHooks.useBloc(scope, "AuthLoginCubit")
    readonly property real k: Theme.spFactor(Window.width, Window.height)

    // The sign-in screen hides the window's title bar.
    Component.onCompleted: BlocHooks.useBloc(scope, "DesktopWindowManagerCubit").onAuthScreenOpened()

    Connections {
        target: scope.cubit
        function onGoToTalkScreen() { NavigationController.navigate(["talk"]) }
        function onGoToSignUpScreen() { NavigationController.navigate(["auth", "signUp"]) }
    }

    AuthScreenFrame {
        anchors.fill: parent
        onCloseTapped: scope.cubit.onCloseTap()
        onTermsTapped: scope.cubit.onTermsAndConditionsTap()

        TintedIcon {
            anchors.horizontalCenter: parent.horizontalCenter
            width: 250 * scope.k; height: 64 * scope.k
            name: "sign_in_logo"; color: Theme.primary
        }
        AppText {
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            textStyle: "headline"
            font.pixelSize: Math.max(1, 24 * scope.k)
            text: TranslationProvider.text("auth.defaultTitle")
        }
        AppText {
            objectName: "localServiceNote"
            visible: scope.cubit ? scope.cubit.localAccountService : false
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            textStyle: "caption"
            text: TranslationProvider.text("auth.login.localService")
        }
        TextInputField {
            objectName: "emailField"
            width: parent.width
            fieldType: "email"
            hintText: TranslationProvider.text("auth.login.emailPlaceholder")
            onChanged: (text) => scope.cubit.onEmailChanged(text)
        }
        TextInputField {
            objectName: "passwordField"
            width: parent.width
            fieldType: "password"
            hintText: TranslationProvider.text("auth.login.passwordPlaceholder")
            errorText: scope.cubit && scope.cubit.errorLineKey !== "" ? TranslationProvider.text(scope.cubit.errorLineKey) : ""
            onChanged: (text) => scope.cubit.onPasswordChanged(text)
            onSubmitted: scope.cubit.onSignInWithCredentialsTap()
        }
        Item {
            width: parent.width
            height: signUp.height
            AuthRichText {
                id: signUp
                objectName: "signUpLine"
                textKey: "auth.login.signUp"
                onPartTapped: scope.cubit.onSignUpTap()
            }
            AppText {
                anchors.right: parent.right
                textStyle: "caption"
                text: TranslationProvider.text("auth.forgotPassword")
            }
        }
        PrimaryButton {
            objectName: "loginButton"
            width: parent.width
            title: TranslationProvider.text("auth.login.loginButton")
            loading: scope.cubit ? scope.cubit.isLoading : false
            onClicked: scope.cubit.onSignInWithCredentialsTap()
        }
        AuthDivider { width: parent.width; text: TranslationProvider.text("auth.login.loginWithLabel") }
        LoginWithProviderWidget {
            objectName: "googleButton"
            anchors.horizontalCenter: parent.horizontalCenter
            providerImage: "google"
            onClicked: scope.cubit.onSignInWithGoogleClick()
        }
    }
}
