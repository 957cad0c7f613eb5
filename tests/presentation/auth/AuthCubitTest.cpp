/*
 * Checks the sign-in and sign-up holders without a screen. Parameterised tables pin which texts
 * the email and password rules accept, and plain tables pin which translation key each account
 * error maps to. Fixture tests drive a holder over FakeAuthRepository by pushing statuses into its
 * replay stream and calling the tap and edit methods. AuthHolder builds the holder, wires the fake
 * launcher and an exit counter, binds it and drains events before each test. Results that arrive
 * through the stream or a coroutine are awaited with waitUntil on the holder's state rather than
 * read at once.
 */
#include "AuthFakes.h"

#include "presentation/auth/AuthLoginCubit.h"
#include "presentation/auth/AuthSingUpCubit.h"

#include "support/LogCapture.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

using namespace tandrel;
using tandrel::test::FakeAuthRepository;
using tandrel::test::FakeUrlLauncher;
using tandrel::test::processEvents;
using tandrel::test::waitUntil;
using E = SignUpValidationError;

namespace {

// ---- what the sign-up fields accept ----

struct TextCase {
    // Handed straight to the static rule, so each text is judged exactly as written, with no
    // trimming.
    const char* text;
    bool valid;
};

// Quoted and escaped: the texts hold spaces, control characters and letters past ASCII.
void PrintTo(const TextCase& c, std::ostream* out)
{
    *out << ::testing::PrintToString(c.text);
}

class EmailRule : public ::testing::TestWithParam<TextCase> {};

// The text is also streamed on failure, so the output names the row and not only its parameter
// index.
TEST_P(EmailRule, TheWholeUntrimmedTextMustMatch)
{
    EXPECT_EQ(AuthSingUpCubit::isValidEmail(GetParam().text), GetParam().valid) << GetParam().text;
}

// The rows cover last-label length (two to four letters pass here, five fail), surrounding
// whitespace, a final line break, a missing dot, a doubled @, a letter outside ASCII and an empty
// local part. The last row shows that an underscore in the domain and a hyphen in the last label
// are accepted.
INSTANTIATE_TEST_SUITE_P(
    SignUp, EmailRule,
    ::testing::Values(TextCase{"jane.doe-x_1@mail.example.de", true}, // dots and hyphens, two labels, two letters
                      TextCase{"a@b.co", true}, TextCase{"a@b.info", true},
                      TextCase{"a@b.museum", false},          // last label of five or more
                      TextCase{"a@b.music", false},
                      TextCase{" jane@example.com", false},   // leading space
                      TextCase{"jane@example.com ", false},   // trailing space
                      TextCase{"jane@example.com\n", false},  // $ must not stop before a final line break
                      TextCase{"jane@example", false},        // no dot after the domain
                      TextCase{"jane@@example.com", false}, TextCase{"jäne@example.com", false},
                      TextCase{"@example.com", false}, TextCase{"", false}, TextCase{"jane@ex_ample.c-m", true}));

class PasswordRule : public ::testing::TestWithParam<TextCase> {};

// A password needs at least eight characters, an upper-case letter, a lower-case letter and a
// digit. Every character must be allowed: the long row shows that all the punctuation it lists
// passes, while a space, a tab or an accented letter fails even when the rest is valid.
TEST_P(PasswordRule, EightAllowedCharactersWithUpperLowerAndDigit)
{
    EXPECT_EQ(AuthSingUpCubit::isValidPassword(GetParam().text), GetParam().valid) << GetParam().text;
}

INSTANTIATE_TEST_SUITE_P(SignUp, PasswordRule,
                         ::testing::Values(TextCase{"Secret12", true}, TextCase{"Secretab", false}, // no digit
                                           TextCase{"secret12", false},                          // no upper case
                                           TextCase{"SECRET12", false},                          // no lower case
                                           TextCase{"Secr t12", false},                          // a space
                                           TextCase{"Secre12", false},                           // seven characters
                                           TextCase{"Sécret12", false},                          // not ASCII
                                           TextCase{R"(Aa1_!@#$%^&*()+-=[]{};:'",.<>?/\|`~)", true},
                                           TextCase{"Secret12\t", false}));

TEST(SignUp, TheEmailPatternCompilesInQtsEngine)
{
    // Checked on its own so that a pattern Qt's engine cannot compile fails under a clear name,
    // and not only through the rows above.
    EXPECT_TRUE(AuthSingUpCubit::emailPatternCompiles());
}

// ---- error lines ----

struct LoginLineCase {
    // nullopt stands for no error and must map to the empty key.
    std::optional<AuthError> error;
    const char* key;
};

// A wrong email and wrong credentials share one credentials text. Password and registration errors
// fall back to the unknown text. Network failure, throttling, an ended sign-in and a disabled user
// each get their own key.
TEST(ErrorLines, SignInShowsTheCredentialsTextForAWrongEmailOrCredentialsAndOneLineForTheService)
{
    const LoginLineCase cases[] = {
        {std::nullopt, ""},
        {AuthError::invalidEmail, "auth.errors.invalidCredentials"},
        {AuthError::invalidLoginCredentials, "auth.errors.invalidCredentials"},
        {AuthError::invalidPassword, "auth.errors.unknown"},
        {AuthError::emailAlreadyInUse, "auth.errors.unknown"},
        {AuthError::unknown, "auth.errors.unknown"},
        {AuthError::networkRequestFailed, "auth.errors.noService"},
        {AuthError::tooManyRequests, "auth.errors.tooManyRequests"},
        {AuthError::tokenExpired, "auth.errors.signInEnded"},
        {AuthError::userDisabled, "auth.errors.userDisabled"},
    };
    // The enum name is streamed so that a failing row names its error.
    for (const auto& c : cases)
        EXPECT_EQ(loginErrorKey(c.error), c.key) << (c.error ? enumName(*c.error) : "none");
}

struct EmailLineCase {
    std::optional<AuthError> error;
    // The client-side validation list, consulted only when no account error is set.
    std::vector<E> validation;
    const char* key;
};

// Any account error decides the key even when the list is not empty: invalidEmail from the account
// gives the unknown text, not the validation text. With no account error, invalidEmail anywhere in
// the list gives the invalid-email key, and a list without it gives the empty key.
TEST(ErrorLines, OnSignUpTheAccountErrorWinsOverTheValidationList)
{
    const EmailLineCase cases[] = {
        {AuthError::emailAlreadyInUse, {}, "auth.errors.userAlreadyExist"},
        {AuthError::invalidEmail, {E::invalidEmail}, "auth.errors.unknown"},
        {AuthError::tooManyRequests, {}, "auth.errors.tooManyRequests"},
        {AuthError::networkRequestFailed, {}, "auth.errors.noService"},
        {std::nullopt, {E::emptyName, E::invalidEmail}, "auth.errors.invalidEmail"},
        {std::nullopt, {E::emptyName, E::tooEasyPassword}, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(signUpEmailErrorKey(c.error, c.validation), c.key);
}

// ---- the holders over a fake account ----

template <class Cubit>
class AuthHolder : public ::testing::Test {
protected:
    // After onBind, processEvents delivers the status the replay stream already holds. That status
    // is unauthorized without an error, from the fake's initialiser, so every test starts from a
    // holder that has seen it.
    void SetUp() override
    {
        cubit = std::make_unique<Cubit>(repository);
        cubit->setUrlLauncher(launcher);
        cubit->setApplicationExit([this] { ++exits; });
        cubit->onBind();
        processEvents();
    }
    // release() first wakes any request a test left held, so its coroutine can end. close is
    // skipped when the test already closed the holder. The last processEvents lets the woken
    // coroutine and the close run to completion.
    void TearDown() override
    {
        repository->release();
        if (!cubit->isClosed())
            cubit->close();
        processEvents();
    }

    // Shared with the holder, so the test reads recorded requests and drives the status stream
    // through the same object.
    std::shared_ptr<FakeAuthRepository> repository = std::make_shared<FakeAuthRepository>();
    std::shared_ptr<FakeUrlLauncher> launcher = std::make_shared<FakeUrlLauncher>();
    std::unique_ptr<Cubit> cubit;
    // Counts calls to the application-exit hook, so a close tap increments a number instead of
    // ending the process.
    int exits = 0;
};

using LoginHolder = AuthHolder<AuthLoginCubit>;
using SignUpHolder = AuthHolder<AuthSingUpCubit>;

TEST_F(LoginHolder, AnErrorStatusSetsTheErrorAndTypingClearsIt)
{
    cubit->onEmailChanged("jane@example.com");
    repository->status.add(AuthStatusUnauthorized{AuthError::invalidLoginCredentials});
    // The status reaches the holder through the stream later, so the test waits instead of reading
    // the state at once.
    ASSERT_TRUE(waitUntil([&] { return cubit->state().error.has_value(); }));
    EXPECT_EQ(cubit->state().email, "jane@example.com");
    EXPECT_EQ(cubit->errorLineKey(), "auth.errors.invalidCredentials");

    // Editing the password clears the error too, not only editing the email.
    cubit->onPasswordChanged("S");
    EXPECT_FALSE(cubit->state().error);
    EXPECT_EQ(cubit->errorLineKey(), "");

    // A signed-out status without error changes nothing.
    repository->status.add(AuthStatusUnauthorized{AuthError::unknown});
    // Sets an error again with unknown, and the email edit then clears it. The check after the
    // errorless status therefore shows that such a status sets nothing and brings back no stale
    // error.
    ASSERT_TRUE(waitUntil([&] { return cubit->state().error.has_value(); }));
    cubit->onEmailChanged("jane@example.co");
    repository->status.add(AuthStatusUnauthorized{});
    processEvents();
    EXPECT_FALSE(cubit->state().error);
}

// The first holder gets a signed-in status pushed after binding. A second holder bound later still
// navigates, because the stream replays its latest status to new listeners.
TEST_F(LoginHolder, SignedInLeadsToTheTalkScreenAlsoWhenItWasSoBeforeBinding)
{
    int talk = 0;
    QObject::connect(cubit.get(), &AuthLoginCubit::goToTalkScreen, [&] { ++talk; });
    repository->status.add(AuthStatusAuthorized{});
    ASSERT_TRUE(waitUntil([&] { return talk == 1; }));

    // A holder bound while signed in gets the replayed status.
    AuthLoginCubit late(repository);
    int lateTalk = 0;
    QObject::connect(&late, &AuthLoginCubit::goToTalkScreen, [&] { ++lateTalk; });
    late.onBind();
    EXPECT_TRUE(waitUntil([&] { return lateTalk == 1; }));
    late.close();
}

// Blank means whitespace only. A field of spaces or of a space and a tab stops the request. Spaces
// around real text are sent unchanged, so neither field is trimmed before sending.
TEST_F(LoginHolder, BlankFieldsSendNothingAndTheTextsGoAsTyped)
{
    cubit->onEmailChanged("  ");
    cubit->onPasswordChanged("Secret12");
    cubit->onSignInWithCredentialsTap();
    cubit->onEmailChanged(" jane@example.com ");
    cubit->onPasswordChanged(" \t");
    cubit->onSignInWithCredentialsTap();
    // Each of the two taps above had one blank field, so the fake recorded nothing.
    EXPECT_TRUE(repository->signIns.empty());

    cubit->onPasswordChanged(" Secret12 ");
    cubit->onSignInWithCredentialsTap();
    // The fake records the request as its first step, but loading ends only when the coroutine
    // finishes, so the test waits before checking the fields.
    ASSERT_TRUE(waitUntil([&] { return !cubit->state().isLoading; }));
    ASSERT_EQ(repository->signIns.size(), 1u);
    EXPECT_EQ(repository->signIns[0].email, " jane@example.com ");
    EXPECT_EQ(repository->signIns[0].password, " Secret12 ");
}

TEST_F(LoginHolder, WhileARequestRunsFurtherTapsAreIgnored)
{
    cubit->onEmailChanged("jane@example.com");
    cubit->onPasswordChanged("Secret12");
    // From here on the fake's requests park on a Wakeup until release(). Loading therefore stays
    // true while the second credentials tap and the Google click arrive, and neither reaches the
    // repository.
    repository->hold();
    cubit->onSignInWithCredentialsTap();
    EXPECT_TRUE(cubit->state().isLoading);
    cubit->onSignInWithCredentialsTap();
    cubit->onSignInWithGoogleClick();
    EXPECT_EQ(repository->signIns.size(), 1u);
    EXPECT_EQ(repository->googleSignIns, 0);

    repository->release();
    // Once the held request ends and loading drops, the Google click is accepted again.
    ASSERT_TRUE(waitUntil([&] { return !cubit->state().isLoading; }));
    cubit->onSignInWithGoogleClick();
    ASSERT_TRUE(waitUntil([&] { return !cubit->state().isLoading; }));
    EXPECT_EQ(repository->googleSignIns, 1);
}

// The fake throws a StateError after the Google request. The test expects exactly one line with
// the error prefix, the exception text in the log and state().error still empty, so nothing shows
// on the screen.
TEST_F(LoginHolder, AFailedGoogleSignInIsLoggedAndShowsNothing)
{
    tandrel::test::LogCapture log;
    repository->failGoogle = true;
    cubit->onSignInWithGoogleClick();
    ASSERT_TRUE(waitUntil([&] { return !cubit->state().isLoading; }));
    EXPECT_EQ(log.countLinesStartingWith("Error during Sign-in with Google"), 1);
    EXPECT_TRUE(log.contains("Google sign-in was cancelled"));
    EXPECT_FALSE(cubit->state().error);
}

// The sign-up tap is checked on both channels: the Qt signal fires at once, while the effect
// arrives on effectsStream later, hence the wait. The terms tap hands the launcher an https URL
// with the terms path, and the close tap calls the exit hook once.
TEST_F(LoginHolder, TheSignUpLinkTheTermsAndTheCloseIcon)
{
    int signUp = 0;
    QObject::connect(cubit.get(), &AuthLoginCubit::goToSignUpScreen, [&] { ++signUp; });
    std::vector<AuthLoginEffect> effects;
    // Listening starts before the tap, so the effect the tap emits is captured.
    auto subscription = cubit->effectsStream().listen([&](const AuthLoginEffect& e) { effects.push_back(e); });
    cubit->onSignUpTap();
    EXPECT_EQ(signUp, 1);
    ASSERT_TRUE(waitUntil([&] { return effects.size() == 1; }));
    EXPECT_EQ(effects[0], AuthLoginEffect{AuthLoginEffect::GoToSignUpScreen{}});
    EXPECT_EQ(toString(effects[0]), "AuthLoginEffect.goToSignUpScreen()");

    cubit->onTermsAndConditionsTap();
    ASSERT_EQ(launcher->launched.size(), 1u);
    EXPECT_EQ(launcher->launched[0].path(), "/terms-of-use");
    EXPECT_EQ(launcher->launched[0].scheme(), "https");

    cubit->onCloseTap();
    EXPECT_EQ(exits, 1);
}

// The password appears as *** in toString and in the state map, and is absent from the QString
// state text. It also stays out of the log after a failed Google request and a credentials
// request, both made while it is in state.
TEST_F(LoginHolder, ThePasswordIsInNoTextForm)
{
    tandrel::test::LogCapture log;
    cubit->onEmailChanged("jane@example.com");
    cubit->onPasswordChanged("Hunter2Secret");
    EXPECT_EQ(toString(cubit->state()),
              "AuthLoginState(email: jane@example.com, password: ***, error: null, isLoading: false)");
    EXPECT_EQ(cubit->stateTextQ().toStdString().find("Hunter2Secret"), std::string::npos);
    EXPECT_EQ(cubit->stateMap().value("password").toString(), "***");
    repository->failGoogle = true;
    cubit->onSignInWithGoogleClick();
    ASSERT_TRUE(waitUntil([&] { return !cubit->state().isLoading; }));
    cubit->onSignInWithCredentialsTap();
    ASSERT_TRUE(waitUntil([&] { return !cubit->state().isLoading; }));
    EXPECT_FALSE(log.contains("Hunter2Secret"));
}

// After close, statuses, edits and taps neither throw nor change state, but emitting an effect
// directly throws StateError.
TEST_F(LoginHolder, AfterCloseNoStatusOrTapReachesIt)
{
    cubit->close();
    repository->status.add(AuthStatusUnauthorized{AuthError::unknown});
    repository->status.add(AuthStatusAuthorized{});
    processEvents();
    EXPECT_NO_THROW(cubit->onEmailChanged("x"));
    EXPECT_NO_THROW(cubit->onSignUpTap());
    EXPECT_FALSE(cubit->state().error);
    EXPECT_THROW(cubit->emitEffect(AuthLoginEffect{AuthLoginEffect::GoToTalkScreen{}}), StateError);
}

// A held request released after close leaves the state as it was at close, with loading still
// true.
TEST_F(LoginHolder, ARequestThatEndsAfterCloseLeavesTheHolderAlone)
{
    cubit->onEmailChanged("jane@example.com");
    cubit->onPasswordChanged("Secret12");
    repository->hold();
    cubit->onSignInWithCredentialsTap();
    cubit->close();
    repository->release();
    processEvents();
    EXPECT_TRUE(cubit->state().isLoading);
}

struct SignUpFields {
    const char* name;
    const char* lastName;
    const char* email;
    const char* password;
    // The ordered validation errors that onSignUpTap should set. Empty means the account request
    // is sent.
    std::vector<E> expected;
};

void PrintTo(const SignUpFields& c, std::ostream* out)
{
    *out << ::testing::PrintToString(c.name) << " " << ::testing::PrintToString(c.lastName) << " "
         << ::testing::PrintToString(c.email) << " " << ::testing::PrintToString(c.password);
}

class SignUpValidation : public ::testing::TestWithParam<SignUpFields> {};

// A holder of its own, never bound, since only validation and the account request matter. The
// validation list is read right after the tap. The wait then lets any sent request end before
// accounts are counted.
TEST_P(SignUpValidation, FindsTheErrorsInOrderAndSendsOnlyValidFields)
{
    auto repository = std::make_shared<FakeAuthRepository>();
    AuthSingUpCubit cubit(repository);
    const auto& c = GetParam();
    cubit.onNameChanged(c.name);
    cubit.onLastNameChanged(c.lastName);
    cubit.onEmailChanged(c.email);
    cubit.onPasswordChanged(c.password);
    cubit.onSignUpTap();
    EXPECT_EQ(cubit.state().validationErrors, c.expected);
    ASSERT_TRUE(waitUntil([&] { return !cubit.state().isLoading; }));
    EXPECT_EQ(repository->accounts.size(), c.expected.empty() ? 1u : 0u);
    cubit.close();
}

// Errors come in field order: name, last name, email, password. A name of spaces or a tab counts
// as empty. An email with a trailing space is rejected on its own when every other field passes.
INSTANTIATE_TEST_SUITE_P(
    SignUp, SignUpValidation,
    ::testing::Values(SignUpFields{"Jane", "Doe", "jane@example.com", "Secret12", {}},
                      SignUpFields{"   ", "Doe", "jane@example.com", "Secret12", {E::emptyName}},
                      SignUpFields{"", "", "", "", {E::emptyName, E::emptyLastName, E::invalidEmail, E::tooEasyPassword}},
                      SignUpFields{"Jane", "\t", "jane@example", "secret12", {E::emptyLastName, E::invalidEmail, E::tooEasyPassword}},
                      SignUpFields{"Jane", "Doe", "jane@example.com ", "Secret12", {E::invalidEmail}}));

// An error set by a status survives a tap that fails validation, which lists all four errors
// beside it. With valid fields, the name is sent with its surrounding spaces, so whitespace
// matters only to the emptiness check.
TEST_F(SignUpHolder, SendsTheFieldsAsTypedAndKeepsAnEarlierErrorThroughValidation)
{
    repository->status.add(AuthStatusUnauthorized{AuthError::tooManyRequests});
    ASSERT_TRUE(waitUntil([&] { return cubit->state().error.has_value(); }));
    cubit->onSignUpTap();
    EXPECT_EQ(cubit->state().error, AuthError::tooManyRequests);
    EXPECT_EQ(cubit->state().validationErrors.size(), 4u);

    cubit->onNameChanged(" Jane ");
    cubit->onLastNameChanged("Doe");
    cubit->onEmailChanged("jane@example.com");
    cubit->onPasswordChanged("Secret12");
    cubit->onSignUpTap();
    ASSERT_TRUE(waitUntil([&] { return !cubit->state().isLoading; }));
    ASSERT_EQ(repository->accounts.size(), 1u);
    EXPECT_EQ(repository->accounts[0].email, "jane@example.com");
    EXPECT_EQ(repository->accounts[0].name, " Jane ");
    EXPECT_EQ(repository->accounts[0].lastName, "Doe");
    EXPECT_EQ(repository->accounts[0].password, "Secret12");
}

struct StatusCase {
    AuthError error;
    std::vector<E> validation;
    const char* emailKey;
};

// The status replaces the validation list instead of adding to it. After four errors, invalidEmail
// leaves a one-entry list and the other errors empty it. The name line stays empty in every case,
// and the email key follows the account error.
TEST_F(SignUpHolder, AnErrorStatusReplacesTheValidationList)
{
    const StatusCase cases[] = {
        {AuthError::emailAlreadyInUse, {}, "auth.errors.userAlreadyExist"},
        {AuthError::invalidEmail, {E::invalidEmail}, "auth.errors.unknown"},
        {AuthError::weakPassword, {}, "auth.errors.unknown"},
    };
    for (const auto& c : cases) {
        cubit->onSignUpTap(); // four validation errors first
        ASSERT_EQ(cubit->state().validationErrors.size(), 4u);
        repository->status.add(AuthStatusUnauthorized{c.error});
        ASSERT_TRUE(waitUntil([&] { return cubit->state().error == c.error; }));
        EXPECT_EQ(cubit->state().validationErrors, c.validation);
        EXPECT_EQ(cubit->emailErrorKey(), c.emailKey);
        EXPECT_EQ(cubit->nameErrorKey(), "");
        cubit->onPasswordChanged("x"); // clears the error for the next case
    }
}

// Repeats one setup for each of the four edit methods through a member-function pointer. An empty
// name plus a tap fills the list, and an invalidEmail status sets the error. One edit must then
// clear both, along with every field's key.
TEST_F(SignUpHolder, TypingInAnyFieldRemovesEveryErrorLine)
{
    using Edit = void (AuthSingUpCubit::*)(const QString&);
    const Edit edits[] = {&AuthSingUpCubit::onNameChanged, &AuthSingUpCubit::onLastNameChanged,
                          &AuthSingUpCubit::onEmailChanged, &AuthSingUpCubit::onPasswordChanged};
    for (const auto edit : edits) {
        // The name is reset to empty each round, because the first round typed into it and the tap
        // must still produce validation errors.
        cubit->onNameChanged("");
        cubit->onSignUpTap();
        repository->status.add(AuthStatusUnauthorized{AuthError::invalidEmail});
        ASSERT_TRUE(waitUntil([&] { return cubit->state().error.has_value(); }));
        (cubit.get()->*edit)("a");
        EXPECT_FALSE(cubit->state().error);
        EXPECT_TRUE(cubit->state().validationErrors.empty());
        for (const auto& key : {cubit->nameErrorKey(), cubit->lastNameErrorKey(), cubit->emailErrorKey(),
                                cubit->passwordErrorKey()})
            EXPECT_EQ(key, "");
    }
}

// The fake records the account and then throws. The test expects one prefixed log line with the
// exception text and no password, and loading must end. A second tap with the failure switched off
// then goes through, giving two recorded accounts.
TEST_F(SignUpHolder, AThrowingAccountCreationEndsTheWaitAndIsLogged)
{
    tandrel::test::LogCapture log;
    repository->failAccountCreation = true;
    cubit->onNameChanged("Jane");
    cubit->onLastNameChanged("Doe");
    cubit->onEmailChanged("jane@example.com");
    cubit->onPasswordChanged("Hunter2Secret");
    cubit->onSignUpTap();
    ASSERT_TRUE(waitUntil([&] { return !cubit->state().isLoading; }));
    EXPECT_EQ(log.countLinesStartingWith("Error during account creation"), 1);
    EXPECT_TRUE(log.contains("Could not set the display name"));
    EXPECT_FALSE(log.contains("Hunter2Secret"));
    // The screen is usable again.
    repository->failAccountCreation = false;
    cubit->onSignUpTap();
    ASSERT_TRUE(waitUntil([&] { return !cubit->state().isLoading; }));
    EXPECT_EQ(repository->accounts.size(), 2u);
}

// With the request held, a second sign-up tap and a Google click during loading reach nothing. The
// release and final wait let the coroutine end before teardown.
TEST_F(SignUpHolder, ADoubleTapMakesOneAccountRequest)
{
    cubit->onNameChanged("Jane");
    cubit->onLastNameChanged("Doe");
    cubit->onEmailChanged("jane@example.com");
    cubit->onPasswordChanged("Secret12");
    repository->hold();
    cubit->onSignUpTap();
    cubit->onSignUpTap();
    cubit->onSignInWithGoogleClick();
    EXPECT_EQ(repository->accounts.size(), 1u);
    EXPECT_EQ(repository->googleSignIns, 0);
    repository->release();
    ASSERT_TRUE(waitUntil([&] { return !cubit->state().isLoading; }));
}

// Navigation is checked through both signals: the login tap fires at once and the signed-in status
// arrives later. Then the text forms are pinned. Empty fields show as nothing after their colon,
// and the two effect alternatives compare unequal.
TEST_F(SignUpHolder, TheLoginLinkSignedInStatusAndTextForms)
{
    int login = 0, talk = 0;
    QObject::connect(cubit.get(), &AuthSingUpCubit::goToLoginScreen, [&] { ++login; });
    QObject::connect(cubit.get(), &AuthSingUpCubit::goToTalkScreen, [&] { ++talk; });
    cubit->onSignInTap();
    EXPECT_EQ(login, 1);
    repository->status.add(AuthStatusAuthorized{});
    ASSERT_TRUE(waitUntil([&] { return talk == 1; }));

    cubit->onPasswordChanged("Hunter2Secret");
    cubit->onSignUpTap();
    // Only three errors: the typed password passes its rule.
    EXPECT_EQ(toString(cubit->state()),
              "AuthSingUpState(name: , lastName: , email: , password: ***, validationErrors: "
              "[SignUpValidationError.emptyName, SignUpValidationError.emptyLastName, "
              "SignUpValidationError.invalidEmail], isLoading: false, error: null)");
    EXPECT_EQ(cubit->stateMap().value("password").toString(), "***");
    EXPECT_EQ(toString(AuthSingUpEffect{AuthSingUpEffect::GoToTalkScreen{}}), "AuthSingUpEffect.goToTalkScreen()");
    EXPECT_EQ(toString(AuthSingUpEffect{AuthSingUpEffect::GoToLoginScreen{}}), "AuthSingUpEffect.goToLoginScreen()");
    EXPECT_NE(AuthSingUpEffect{AuthSingUpEffect::GoToTalkScreen{}}, AuthSingUpEffect{AuthSingUpEffect::GoToLoginScreen{}});

    cubit->onTermsAndConditionsTap();
    EXPECT_EQ(launcher->launched.size(), 1u);
    cubit->onCloseTap();
    EXPECT_EQ(exits, 1);
}

// Default states compare and hash equal. Validation lists compare element by element, so the same
// errors in another order make the states unequal. copyWith changes only the named member, so a
// later email change keeps the error, and passing an empty optional clears it.
TEST(AuthStates, EqualStatesHaveEqualHashesAndCopiesKeepOtherFields)
{
    AuthSingUpState a;
    AuthSingUpState b;
    EXPECT_EQ(a, b);
    EXPECT_EQ(std::hash<AuthSingUpState>{}(a), std::hash<AuthSingUpState>{}(b));
    b = copyWith(b, &AuthSingUpState::validationErrors, std::vector<E>{E::tooEasyPassword, E::emptyName});
    a = copyWith(a, &AuthSingUpState::validationErrors, std::vector<E>{E::emptyName, E::tooEasyPassword});
    EXPECT_NE(a, b); // element by element, in order
    AuthLoginState login;
    login = copyWith(login, &AuthLoginState::error, std::optional<AuthError>(AuthError::unknown));
    login = copyWith(login, &AuthLoginState::email, std::string("x"));
    EXPECT_EQ(login.error, AuthError::unknown);
    login = copyWith(login, &AuthLoginState::error, std::optional<AuthError>());
    EXPECT_FALSE(login.error);
    EXPECT_EQ(toString(E::tooEasyPassword), "SignUpValidationError.tooEasyPassword");
}

} // namespace
