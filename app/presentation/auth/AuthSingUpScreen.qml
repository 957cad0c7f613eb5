import QtQuick
import Tandrel.Presentation

// Create an account: first and last name, e-mail and password, or Google. The screen follows
// the holder's error, busy flag and validation list; it leaves the window's title bar alone.
BlocScope {
    id: scope
    bloc: "AuthSingUpCubit"
    readonly property QtObject cubit: BlocHooks.useBloc(scope, "AuthSingUpCubit")
    readonly property real k: Theme.spFactor(Window.width, Window.height)

    function lineOf(key) { return key !== "" ? TranslationProvider.text(key) : "" }

    Connections {
        target: scope.cubit
        function onGoToTalkScreen() { NavigationController.navigate(["talk"]) }
        function onGoToLoginScreen() { NavigationController.pop() }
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
        Row {
            id: names
            width: parent.width
            spacing: 12 * scope.k
            TextInputField {
                objectName: "nameField"
                width: (names.width - names.spacing) / 2
                hintText: TranslationProvider.text("auth.signUp.namePlaceholder")
                errorText: scope.cubit ? scope.lineOf(scope.cubit.nameErrorKey) : ""
                onChanged: (text) => scope.cubit.onNameChanged(text)
            }
            TextInputField {
                objectName: "lastNameField"
                width: (names.width - names.spacing) / 2
                hintText: TranslationProvider.text("auth.signUp.lastNamePlaceholder")
                errorText: scope.cubit ? scope.lineOf(scope.cubit.lastNameErrorKey) : ""
                onChanged: (text) => scope.cubit.onLastNameChanged(text)
            }
        }
        TextInputField {
            objectName: "emailField"
            width: parent.width
            fieldType: "email"
            hintText: TranslationProvider.text("auth.signUp.emailPlaceholder")
            errorText: scope.cubit ? scope.lineOf(scope.cubit.emailErrorKey) : ""
            onChanged: (text) => scope.cubit.onEmailChanged(text)
        }
        TextInputField {
            objectName: "passwordField"
            width: parent.width
            fieldType: "password"
            hintText: TranslationProvider.text("auth.signUp.passwordPlaceholder")
            errorText: scope.cubit ? scope.lineOf(scope.cubit.passwordErrorKey) : ""
            onChanged: (text) => scope.cubit.onPasswordChanged(text)
        }
        Item {
            width: parent.width
            height: login.height
            AuthRichText {
                id: login
                objectName: "loginLine"
                textKey: "auth.signUp.login"
                onPartTapped: scope.cubit.onSignInTap()
            }
            AppText {
                anchors.right: parent.right
                textStyle: "caption"
                text: TranslationProvider.text("auth.forgotPassword")
            }
        }
        PrimaryButton {
            objectName: "signUpButton"
            width: parent.width
            title: TranslationProvider.text("auth.signUp.signUpButton")
            loading: scope.cubit ? scope.cubit.isLoading : false
            onClicked: scope.cubit.onSignUpTap()
        }
        AuthDivider { width: parent.width; text: TranslationProvider.text("auth.signUp.signUpWithLabel") }
        LoginWithProviderWidget {
            objectName: "googleButton"
            anchors.horizontalCenter: parent.horizontalCenter
            providerImage: "google"
            onClicked: scope.cubit.onSignInWithGoogleClick()
        }
    }
}
