/*
 * Checks the English text table through its three ways in: lookup by dotted key, typed group
 * accessors, and locale building. Key lookup gives an optional that is either plain text or a
 * rich-text builder, which takes a function that styles the one highlighted part. Parameterized
 * suites list exact keys with their expected text or spans; missing and wrongly cased keys return
 * nothing. Further tests check that groups are cached, that table keys are unique, that sign-up
 * placeholders are well formed, and that every device locale maps to English.
 */
#include "presentation/i18n/TextTable.h"
#include "presentation/i18n/Translations.h"

#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QLocale>

#include <set>

using namespace tandrel;

namespace {

// A key with no expected text means the lookup must return nothing.
struct LookupCase {
    const char* key;
    std::optional<std::string> text;
};

// Quoted: one key is empty.
void PrintTo(const LookupCase& c, std::ostream* out)
{
    *out << ::testing::PrintToString(c.key);
}

class FlatLookup : public ::testing::TestWithParam<LookupCase> {};

// Lookup is case-sensitive, so a key that differs only in case counts as missing, just like the
// empty key.
TEST_P(FlatLookup, GivesTheTextOrNothing)
{
    const Translations t;
    const auto entry = t[GetParam().key];
    if (!GetParam().text) {
        EXPECT_FALSE(entry.has_value());
        return;
    }
    ASSERT_TRUE(entry.has_value());
    // A rich entry under a key that should be plain fails here, before the text is compared.
    ASSERT_TRUE(std::holds_alternative<std::string>(*entry));
    EXPECT_EQ(std::get<std::string>(*entry), *GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, FlatLookup,
    ::testing::Values(LookupCase{"textToMe.messageInputPlaceholder", "Type a message..."},
                      LookupCase{"TextToMe.messageInputPlaceholder", std::nullopt},
                      LookupCase{"textToMe.MessageInputPlaceholder", std::nullopt},
                      LookupCase{"textToMe.nothingHere", std::nullopt}, LookupCase{"", std::nullopt},
                      LookupCase{"appName", "Tandrel"}, LookupCase{"settings.about", "about"},
                      LookupCase{"desktopDrawer.settings", "Settings"}, LookupCase{"settings.name", "Settings"},
                      LookupCase{"auth.defaultTitle", "Welcome to Tandrel!\nPlease sign up or log in"},
                      LookupCase{"debugMenu.serverSettings.apiKeyCopiedToClipboard", "API Key copied to clipboard"},
                      LookupCase{"debugMenu.agentTester.arguments", "Arguments:"},
                      LookupCase{"dawType.protools", "Pro Tools"}));

// `pieces` are the span texts in order, with the highlighted part among them.
struct RichCase {
    const char* key;
    const char* builder;
    std::vector<std::string> pieces;
};

// Prints the key alone so each case gets a readable name.
void PrintTo(const RichCase& c, std::ostream* out)
{
    *out << c.key;
}

class RichLookup : public ::testing::TestWithParam<RichCase> {};

TEST_P(RichLookup, GivesABuilderThatHighlightsOnePart)
{
    const Translations t;
    const auto entry = t[GetParam().key];
    ASSERT_TRUE(entry.has_value());
    ASSERT_TRUE(std::holds_alternative<RichTextFunction>(*entry));
    // The builder calls the given function only for its highlighted part; the other parts come
    // back as spans with a different style.
    const auto styled = std::get<RichTextFunction>(*entry)(
        [](const std::string& part) { return TextSpan{part, "highlight"}; });
    std::vector<std::string> pieces;
    int highlighted = 0;
    for (const auto& span : styled) {
        pieces.push_back(span.text);
        // The bool adds 1 for each highlighted span; exactly one is expected.
        highlighted += span.style == "highlight";
    }
    EXPECT_EQ(pieces, GetParam().pieces);
    EXPECT_EQ(highlighted, 1);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, RichLookup,
    ::testing::Values(
        RichCase{"auth.termsAndConditions", "termsAndConditions",
                 {"By creating an account or signing you agree to our ", "Terms and Conditions", "!"}},
        RichCase{"auth.login.signUp", "signUp", {"Dont have an account? ", "Sign Up", "!"}},
        RichCase{"auth.signUp.login", "login", {"Already have an account? ", "Log in", "!"}},
        RichCase{"settings.audio.audioSectionTitle", "bold", {"Tandrel ", "Audio device set up"}}));

// The typed accessors give the same strings as the key lookups, and a rich accessor takes the
// styler directly. Example: "Sign Up" is the middle one of three spans.
TEST(Translations, GroupMembersReadTheSameTable)
{
    const Translations t;
    EXPECT_EQ(t.textToMe().messageInputPlaceholder(), "Type a message...");
    EXPECT_EQ(t.settings().audio().audioInput(), "Audio input");
    EXPECT_EQ(t.settings().sessionLocation().selectSessionLocationDialogTitle(), "Save sessions to");
    EXPECT_EQ(t.auth().errors().userAlreadyExist(), "User already exist");
    EXPECT_EQ(t.auth().login().loginButton(), "Log in");
    EXPECT_EQ(t.desktop().profileSignOut(), "Sign Out");
    const auto signUp = t.auth().login().signUp([](const std::string& part) { return TextSpan{part, "link"}; });
    ASSERT_EQ(signUp.size(), 3u);
    EXPECT_EQ(signUp[1].text, "Sign Up");
}

TEST(Translations, AGroupIsMadeOnceAndKept)
{
    const Translations t;
    // Equal addresses show that each call returns a reference to one stored group rather than a
    // new copy.
    EXPECT_EQ(&t.settings(), &t.settings());
    EXPECT_EQ(&t.settings().audio(), &t.settings().audio());
    EXPECT_EQ(&t.auth().signUp(), &t.auth().signUp());
}

TEST(Translations, KeysAreUniqueAndPlaceholdersMeetTheirRules)
{
    std::set<std::string_view> keys;
    // `insert` returns false in `.second` for a key already present, which names the duplicate.
    for (const auto& row : textTable())
        EXPECT_TRUE(keys.insert(row.key).second) << row.key;
    const Translations t;
    const auto password = t.auth().signUp().passwordPlaceholder();
    // The placeholder must be 8 characters and include an uppercase letter, a lowercase letter and
    // a digit.
    EXPECT_EQ(password.size(), 8u);
    EXPECT_TRUE(std::any_of(password.begin(), password.end(), ::isupper));
    EXPECT_TRUE(std::any_of(password.begin(), password.end(), ::islower));
    EXPECT_TRUE(std::any_of(password.begin(), password.end(), ::isdigit));
    EXPECT_NE(t.auth().login().emailPlaceholder().find('@'), std::string::npos);
}

TEST(AppLocale, BuildingGivesANewEnglishTableEachTime)
{
    // The async builder is run to completion; the sync builder gives a separate table with the
    // same content.
    auto first = tandrel::test::run(buildTranslations(AppLocale::en));
    auto second = buildTranslationsSync(AppLocale::en);
    ASSERT_TRUE(first && second);
    EXPECT_NE(first.get(), second.get());
    EXPECT_EQ(first->locale(), AppLocale::en);
    EXPECT_EQ(first->appName(), second->appName());
}

TEST(AppLocale, AnyDeviceLocaleGetsEnglish)
{
    EXPECT_EQ(toString(AppLocale::en), "AppLocale.en");
    // Every locale tried, including English ones and "C", comes back as English.
    for (const char* device : {"de_DE", "ja_JP", "en_GB", "C"})
        EXPECT_EQ(AppLocaleUtils::instance().parseLocale(QLocale(device)), AppLocale::en) << device;
    auto& settings = LocaleSettings::instance();
    // The settings object is a shared instance, and even a French locale still leaves English in
    // use.
    settings.useLocale(QLocale("fr_FR"));
    EXPECT_EQ(settings.currentLocale(), AppLocale::en);
    EXPECT_EQ(settings.translations().desktopDrawer().talkToMe(), "Talk to me");
    // English is the only supported locale.
    ASSERT_EQ(AppLocaleUtils::instance().supportedLocales().size(), 1u);
    EXPECT_EQ(AppLocaleUtils::instance().supportedLocales()[0].language(), QLocale::English);
}

} // namespace
