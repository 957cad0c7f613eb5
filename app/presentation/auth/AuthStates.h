/*
 * Declares the value records held by the sign-in and sign-up holders, their one-shot navigation
 * effects, and the free functions that print, mask and key them. Each state lists its fields in
 * jsonFields in member order. That list drives the JSON form and the per-field change signals the
 * holder raises. Defaulted equality lets emitState skip unchanged states. The std::hash
 * specialisations at the end hash states through their JSON dump and effects by the alternative
 * they hold.
 */
#pragma once

#include "core/account/AuthStatus.h"
#include "core/json/JsonCodec.h"

#include <functional>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace tandrel {

struct AuthLoginState {
    std::string email;
    std::string password;
    std::optional<AuthError> error;
    bool isLoading = false;

    // Each key is used by emitState to find a "<key>Changed" signal on the holder, so it must
    // match the Q_PROPERTY name to notify that property.
    static constexpr auto jsonFields()
    {
        using S = AuthLoginState;
        return std::tuple{field("email", &S::email), field("password", &S::password), field("error", &S::error),
                          field("isLoading", &S::isLoading)};
    }
    bool operator==(const AuthLoginState&) const = default;
};

// Listed in the order validateFields checks the fields.
enum class SignUpValidationError { emptyName, emptyLastName, invalidEmail, tooEasyPassword };

// Pairs each value with its name as spelt in the text forms and in the validationErrors property.
constexpr auto enumTable(SignUpValidationError)
{
    using E = SignUpValidationError;
    return std::array{EnumEntry<E>{E::emptyName, "emptyName"}, EnumEntry<E>{E::emptyLastName, "emptyLastName"},
                      EnumEntry<E>{E::invalidEmail, "invalidEmail"},
                      EnumEntry<E>{E::tooEasyPassword, "tooEasyPassword"}};
}

struct AuthSingUpState {
    std::string name;
    std::string lastName;
    std::string email;
    std::string password;
    // Failures from the last sign-up tap, or the single invalidEmail mirrored from an account
    // error; cleared by any field edit.
    std::vector<SignUpValidationError> validationErrors;
    bool isLoading = false;
    // The repository's error from the last unauthorized status; reset by any field edit.
    std::optional<AuthError> error;

    // The sign-up holder declares no password property, so a password change raises only
    // stateChanged.
    static constexpr auto jsonFields()
    {
        using S = AuthSingUpState;
        return std::tuple{field("name", &S::name),
                          field("lastName", &S::lastName),
                          field("email", &S::email),
                          field("password", &S::password),
                          field("validationErrors", &S::validationErrors),
                          field("isLoading", &S::isLoading),
                          field("error", &S::error)};
    }
    bool operator==(const AuthSingUpState&) const = default;
};

// One-shot effects. Variants of the same kind are equal.
struct AuthLoginEffect {
    struct GoToTalkScreen {
        bool operator==(const GoToTalkScreen&) const = default;
    };
    struct GoToSignUpScreen {
        bool operator==(const GoToSignUpScreen&) const = default;
    };
    std::variant<GoToTalkScreen, GoToSignUpScreen> value;
    bool operator==(const AuthLoginEffect&) const = default;
};

struct AuthSingUpEffect {
    struct GoToTalkScreen {
        bool operator==(const GoToTalkScreen&) const = default;
    };
    struct GoToLoginScreen {
        bool operator==(const GoToLoginScreen&) const = default;
    };
    // The alternatives carry no data, so equality and hashing depend only on which one is held.
    std::variant<GoToTalkScreen, GoToLoginScreen> value;
    bool operator==(const AuthSingUpEffect&) const = default;
};

// Text forms. The password's value never appears in them.
std::string toString(SignUpValidationError error);
std::string toString(const AuthLoginState& state);
std::string toString(const AuthSingUpState& state);
std::string toString(const AuthLoginEffect& effect);
std::string toString(const AuthSingUpEffect& effect);

// The state as the view's `state` map sees it: the password masked.
Json maskedJson(const AuthLoginState& state);
Json maskedJson(const AuthSingUpState& state);

// The text keys of the error lines: "" for no line.
// Sign-in, password field: the credentials text for a wrong e-mail or credentials, else the
// general one.
std::string loginErrorKey(const std::optional<AuthError>& error);
// Sign-up, e-mail field: the account error wins over the validation list.
std::string signUpEmailErrorKey(const std::optional<AuthError>& error,
                                const std::vector<SignUpValidationError>& validationErrors);
std::string signUpValidationErrorKey(SignUpValidationError error);

} // namespace tandrel

template <>
struct std::hash<tandrel::AuthLoginState> {
    std::size_t operator()(const tandrel::AuthLoginState& state) const
    {
        // Equal states give equal compact dumps, so the hash agrees with equality; the replace
        // handler substitutes invalid UTF-8 rather than throwing, and the password enters the hash
        // unmasked.
        return std::hash<std::string>{}(tandrel::recordToJson(state).dump(-1, ' ', false, tandrel::Json::error_handler_t::replace));
    }
};

template <>
struct std::hash<tandrel::AuthSingUpState> {
    std::size_t operator()(const tandrel::AuthSingUpState& state) const
    {
        return std::hash<std::string>{}(tandrel::recordToJson(state).dump(-1, ' ', false, tandrel::Json::error_handler_t::replace));
    }
};

template <>
struct std::hash<tandrel::AuthLoginEffect> {
    // index() is 0 or 1, matching equality, which compares only the alternative.
    std::size_t operator()(const tandrel::AuthLoginEffect& effect) const { return effect.value.index(); }
};

template <>
struct std::hash<tandrel::AuthSingUpEffect> {
    std::size_t operator()(const tandrel::AuthSingUpEffect& effect) const { return effect.value.index(); }
};
