/*
 * Drives the sign-up screen. Each field edit replaces that field's text and clears every error
 * line. A sign-up tap first checks the four fields locally, then hands the account request to the
 * repository as a detached task. The repository's status stream is subscribed in onBind and
 * cancelled in close; it feeds onStatus, which turns an authorized status into the talk-screen
 * effect and an unauthorized one carrying an error into the state's error. Effects pass through
 * publishEffect, which raises the matching Qt signal for QML, and the getters at the end turn the
 * state's enum values into names and text keys for the view.
 */
#include "presentation/auth/AuthSingUpCubit.h"

#include "core/async/Detached.h"
#include "presentation/auth/AuthCommon.h"

#include <QPointer>
#include <QRegularExpression>

#include <algorithm>
#include <string_view>

namespace tandrel {

namespace {

// The character set is written [\w.-]: PCRE2 refuses [\w-.] (a range from a class).
const QString kEmailPattern = QStringLiteral(R"(^[\w.-]+@([\w-]+\.)+[\w-]{2,4}$)");

const QRegularExpression& emailExpression()
{
    // Initialised once on first call, which the language makes thread-safe, and shared by
    // emailPatternCompiles and isValidEmail, so the pattern is compiled a single time.
    static const QRegularExpression expression(kEmailPattern);
    return expression;
}

// Punctuation accepted besides ASCII letters and digits; the escaped quote and backslash in the
// literal are one character each.
constexpr std::string_view kPasswordSymbols = "_!@#$%^&*()+-=[]{};:'\",.<>?/\\|`~";

} // namespace

AuthSingUpCubit::AuthSingUpCubit(std::shared_ptr<AuthRepository> authRepository)
    : CubitWithEffects(AuthSingUpState{}), m_authRepository(std::move(authRepository))
{
    // Both error properties feed the four per-field error keys, so a change to either one also
    // raises errorLinesChanged through these signal-to-signal connections.
    connect(this, &AuthSingUpCubit::errorChanged, this, &AuthSingUpCubit::errorLinesChanged);
    connect(this, &AuthSingUpCubit::validationErrorsChanged, this, &AuthSingUpCubit::errorLinesChanged);
}

bool AuthSingUpCubit::emailPatternCompiles()
{
    // An invalid pattern gives no match at all, so every isValidEmail call would return false.
    return emailExpression().isValid();
}

bool AuthSingUpCubit::isValidEmail(const std::string& text)
{
    const QString email = QString::fromStdString(text);
    const auto match = emailExpression().match(email);
    // PCRE's $ also matches before a final line break; the whole text has to match.
    return match.hasMatch() && match.capturedEnd() == email.size();
}

bool AuthSingUpCubit::isValidPassword(const std::string& text)
{
    // Length counts bytes of the std::string; a byte of a multi-byte UTF-8 character is in no
    // accepted class, so such a password is rejected in the loop anyway.
    if (text.size() < 8)
        return false;
    bool upper = false;
    bool lower = false;
    bool digit = false;
    // Any byte that is not an ASCII letter, a digit or one of kPasswordSymbols rejects at once; a
    // space in "Abcdefg1 " makes it fail.
    for (const char c : text) {
        if (c >= 'A' && c <= 'Z')
            upper = true;
        else if (c >= 'a' && c <= 'z')
            lower = true;
        else if (c >= '0' && c <= '9')
            digit = true;
        else if (kPasswordSymbols.find(c) == std::string_view::npos)
            return false;
    }
    // Example: "Passw0rd" has 8 characters and all three classes and passes; "password1" has no
    // upper-case letter and fails here.
    return upper && lower && digit;
}

void AuthSingUpCubit::onBind()
{
    // The lambda captures this; close cancels the subscription before the holder closes, and
    // onStatus also returns early once closed.
    m_statusSubscription = m_authRepository->statusStream().listen([this](const AuthStatus& status) { onStatus(status); });
}

void AuthSingUpCubit::close()
{
    // Cancelling first stops new statuses; the base close then closes the effects and marks the
    // holder closed, after which emitState and emitEffect throw StateError.
    m_statusSubscription.cancel();
    CubitWithEffects::close();
}

void AuthSingUpCubit::onStatus(const AuthStatus& status)
{
    // A status arriving after close would make emitState or emitEffect throw, so it is dropped.
    if (isClosed())
        return;
    if (isAuthorized(status)) {
        emitEffect(AuthSingUpEffect{AuthSingUpEffect::GoToTalkScreen{}});
        return;
    }
    // Any status that is not authorized is read as unauthorized; one without an error leaves the
    // screen as it is.
    const auto& error = std::get<AuthStatusUnauthorized>(status).error;
    if (!error)
        return;
    AuthSingUpState next = state();
    next.error = error;
    // The lines from the last tap are replaced; an invalidEmail account error is also put in the
    // list, so the validationErrors property names it as a local check would.
    next.validationErrors.clear();
    if (*error == AuthError::invalidEmail)
        next.validationErrors.push_back(SignUpValidationError::invalidEmail);
    emitState(std::move(next));
}

void AuthSingUpCubit::publishEffect(const AuthSingUpEffect& effect)
{
    // The variant has only two alternatives, so anything that is not GoToTalkScreen is
    // GoToLoginScreen.
    if (std::holds_alternative<AuthSingUpEffect::GoToTalkScreen>(effect.value))
        emit goToTalkScreen();
    else
        emit goToLoginScreen();
}

namespace {

// A field edited: the text as typed, and every error line gone.
AuthSingUpState edited(AuthSingUpState state, std::string AuthSingUpState::*member, const QString& text)
{
    // The pointer to member picks which of the four text fields is written, so one helper serves
    // all four handlers.
    state.*member = text.toStdString();
    state.error.reset();
    state.validationErrors.clear();
    return state;
}

} // namespace

void AuthSingUpCubit::onNameChanged(const QString& text)
{
    // Edits after close are ignored rather than thrown on; retyping the same text with no error
    // shown yields an equal state, which emitState does not publish.
    if (!isClosed())
        emitState(edited(state(), &AuthSingUpState::name, text));
}

void AuthSingUpCubit::onLastNameChanged(const QString& text)
{
    if (!isClosed())
        emitState(edited(state(), &AuthSingUpState::lastName, text));
}

void AuthSingUpCubit::onEmailChanged(const QString& text)
{
    if (!isClosed())
        emitState(edited(state(), &AuthSingUpState::email, text));
}

void AuthSingUpCubit::onPasswordChanged(const QString& text)
{
    if (!isClosed())
        emitState(edited(state(), &AuthSingUpState::password, text));
}

void AuthSingUpCubit::setLoading(bool loading)
{
    // It has no closed check, so emitState throws StateError if this is called after close.
    emitState(copyWith(state(), &AuthSingUpState::isLoading, loading));
}

std::vector<SignUpValidationError> AuthSingUpCubit::validateFields() const
{
    // Every check runs and all failures are collected in field order; blank name and last name
    // with a valid e-mail and password give [emptyName, emptyLastName].
    std::vector<SignUpValidationError> errors;
    // Only the two name checks go through auth::trimmed; the e-mail and password are checked as
    // typed.
    if (auth::trimmed(state().name).empty())
        errors.push_back(SignUpValidationError::emptyName);
    if (auth::trimmed(state().lastName).empty())
        errors.push_back(SignUpValidationError::emptyLastName);
    if (!isValidEmail(state().email))
        errors.push_back(SignUpValidationError::invalidEmail);
    if (!isValidPassword(state().password))
        errors.push_back(SignUpValidationError::tooEasyPassword);
    return errors;
}

void AuthSingUpCubit::onSignUpTap()
{
    // A tap while a request is loading is ignored, keeping one request at a time.
    if (isClosed() || state().isLoading)
        return;
    auto errors = validateFields();
    const bool valid = errors.empty();
    // The list is published even when it is empty, which clears the lines of an earlier failed tap
    // before the request starts.
    emitState(copyWith(state(), &AuthSingUpState::validationErrors, std::move(errors)));
    if (!valid)
        return;
    // createAccount takes its strings by value, so edits made while the task runs do not change
    // the request.
    runDetached(createAccount(state().email, state().name, state().lastName, state().password));
}

QCoro::Task<void> AuthSingUpCubit::createAccount(std::string email, std::string name, std::string lastName,
                                                 std::string password)
{
    // Naming the new user or reloading it can fail after the account exists; the screen must not
    // stay busy for it.
    auto repository = m_authRepository;
    // The repository pointer and the four strings are captured by value, so the request holds its
    // own copies for as long as the lambda lives.
    return auth::whileLoading(
        this,
        [repository, email, name, lastName, password] { return repository->createAccount(email, name, lastName, password); },
        "Error during account creation");
}

void AuthSingUpCubit::onSignInWithGoogleClick()
{
    // Same loading guard as onSignUpTap; Google sign-in needs no field validation.
    if (isClosed() || state().isLoading)
        return;
    runDetached(signInWithGoogle());
}

QCoro::Task<void> AuthSingUpCubit::signInWithGoogle()
{
    auto repository = m_authRepository;
    return auth::whileLoading(this, [repository] { return repository->signInWithGoogle(); }, auth::kGoogleSignInFailed);
}

void AuthSingUpCubit::onSignInTap()
{
    // The state is untouched; publishEffect raises goToLoginScreen before the effect reaches
    // stream listeners.
    if (!isClosed())
        emitEffect(AuthSingUpEffect{AuthSingUpEffect::GoToLoginScreen{}});
}

void AuthSingUpCubit::onTermsAndConditionsTap()
{
    // Delegates with the injected launcher, as onCloseTap does with the exit callback; neither
    // checks isClosed.
    auth::openTermsAndConditions(m_urlLauncher);
}

void AuthSingUpCubit::onCloseTap()
{
    auth::leaveApplication(m_exit);
}

QStringList AuthSingUpCubit::validationErrors() const
{
    QStringList names;
    // Names follow the vector's order: validateFields' order, or the single entry added by
    // onStatus.
    for (const auto error : state().validationErrors) {
        const auto name = enumName(error);
        names.append(QString::fromUtf8(name.data(), qsizetype(name.size())));
    }
    return names;
}

QString AuthSingUpCubit::error() const
{
    if (!state().error)
        return {};
    const auto name = enumName(*state().error);
    return QString::fromUtf8(name.data(), qsizetype(name.size()));
}

QString AuthSingUpCubit::keyIfListed(SignUpValidationError error) const
{
    const auto& errors = state().validationErrors;
    // A key is given only while the value is in the current list, so any field edit blanks all
    // three of these lines.
    if (std::find(errors.begin(), errors.end(), error) == errors.end())
        return {};
    return QString::fromStdString(signUpValidationErrorKey(error));
}

QString AuthSingUpCubit::nameErrorKey() const
{
    return keyIfListed(SignUpValidationError::emptyName);
}

QString AuthSingUpCubit::lastNameErrorKey() const
{
    return keyIfListed(SignUpValidationError::emptyLastName);
}

QString AuthSingUpCubit::emailErrorKey() const
{
    // The e-mail line alone also weighs the account error, so it goes through signUpEmailErrorKey
    // with both the error and the list.
    return QString::fromStdString(signUpEmailErrorKey(state().error, state().validationErrors));
}

QString AuthSingUpCubit::passwordErrorKey() const
{
    return keyIfListed(SignUpValidationError::tooEasyPassword);
}

} // namespace tandrel
