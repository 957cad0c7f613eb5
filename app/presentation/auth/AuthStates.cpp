/*
 * Gives the sign-in and sign-up states and effects their text and JSON forms, with the password
 * masked in both, and maps AuthError and SignUpValidationError values to the text keys of the
 * views' error lines. The text forms list fields in a fixed order, with a missing error printed as
 * null. The key functions return an empty string when no line should show.
 */
#include "presentation/auth/AuthStates.h"

#include <algorithm>

namespace tandrel {

namespace {

constexpr const char* kMasked = "***";

std::string errorText(const std::optional<AuthError>& error)
{
    return error ? "AuthError." + std::string(enumName(*error)) : "null";
}

std::string boolText(bool value)
{
    return value ? "true" : "false";
}

} // namespace

std::string toString(SignUpValidationError error)
{
    return "SignUpValidationError." + std::string(enumName(error));
}

std::string toString(const AuthLoginState& state)
{
    // The password is printed as *** whatever its value, while the e-mail is printed as typed.
    return "AuthLoginState(email: " + state.email + ", password: " + kMasked + ", error: " + errorText(state.error)
           + ", isLoading: " + boolText(state.isLoading) + ")";
}

std::string toString(const AuthSingUpState& state)
{
    std::string errors = "[";
    // Entries are joined with a comma and a space, with none before the first, so an empty list
    // prints [].
    for (std::size_t i = 0; i < state.validationErrors.size(); ++i)
        errors += (i ? ", " : "") + toString(state.validationErrors[i]);
    errors += "]";
    return "AuthSingUpState(name: " + state.name + ", lastName: " + state.lastName + ", email: " + state.email
           + ", password: " + kMasked + ", validationErrors: " + errors + ", isLoading: " + boolText(state.isLoading)
           + ", error: " + errorText(state.error) + ")";
}

std::string toString(const AuthLoginEffect& effect)
{
    // Anything that is not GoToTalkScreen prints as the other alternative, since the variant holds
    // only two.
    return std::holds_alternative<AuthLoginEffect::GoToTalkScreen>(effect.value) ? "AuthLoginEffect.goToTalkScreen()"
                                                                                 : "AuthLoginEffect.goToSignUpScreen()";
}

std::string toString(const AuthSingUpEffect& effect)
{
    return std::holds_alternative<AuthSingUpEffect::GoToTalkScreen>(effect.value) ? "AuthSingUpEffect.goToTalkScreen()"
                                                                                  : "AuthSingUpEffect.goToLoginScreen()";
}

Json maskedJson(const AuthLoginState& state)
{
    Json json = recordToJson(state);
    // Overwrites the value recordToJson put under "password", so the view's state map shows ***
    // even for an empty password.
    json["password"] = kMasked;
    return json;
}

Json maskedJson(const AuthSingUpState& state)
{
    Json json = recordToJson(state);
    json["password"] = kMasked;
    return json;
}

namespace {

// Failures that are not about what the user typed, the same line on either screen; any other is
// "unknown".
std::string serviceErrorKey(AuthError error)
{
    switch (error) {
    case AuthError::networkRequestFailed:
        return "auth.errors.noService";
    case AuthError::tooManyRequests:
        return "auth.errors.tooManyRequests";
    case AuthError::tokenExpired:
        return "auth.errors.signInEnded";
    case AuthError::userDisabled:
        return "auth.errors.userDisabled";
    default:
        return "auth.errors.unknown";
    }
}

} // namespace

std::string loginErrorKey(const std::optional<AuthError>& error)
{
    if (!error)
        return {};
    // A bad e-mail and wrong credentials give the same key, so the sign-in line does not say which
    // one was wrong.
    if (*error == AuthError::invalidEmail || *error == AuthError::invalidLoginCredentials)
        return "auth.errors.invalidCredentials";
    return serviceErrorKey(*error);
}

std::string signUpEmailErrorKey(const std::optional<AuthError>& error,
                                const std::vector<SignUpValidationError>& validationErrors)
{
    // Order matters: emailAlreadyInUse first, then any other account error through
    // serviceErrorKey, and the local list only when there is no account error; an invalidEmail
    // account error therefore yields auth.errors.unknown.
    if (error && *error == AuthError::emailAlreadyInUse)
        return "auth.errors.userAlreadyExist";
    if (error)
        return serviceErrorKey(*error);
    if (std::find(validationErrors.begin(), validationErrors.end(), SignUpValidationError::invalidEmail)
        != validationErrors.end())
        return "auth.errors.invalidEmail";
    return {};
}

std::string signUpValidationErrorKey(SignUpValidationError error)
{
    switch (error) {
    case SignUpValidationError::emptyName:
        return "auth.errors.nameIsEmpty";
    case SignUpValidationError::emptyLastName:
        return "auth.errors.lastNameIsEmpty";
    case SignUpValidationError::invalidEmail:
        return "auth.errors.invalidEmail";
    case SignUpValidationError::tooEasyPassword:
        return "auth.errors.passwordIsTooEasy";
    }
    // Reached only for a value outside the four enumerators, giving an empty key.
    return {};
}

} // namespace tandrel
