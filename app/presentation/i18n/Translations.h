#pragma once

#include "core/json/EnumTable.h"

#include <QObject>
#include <QString>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <QCoro/QCoroTask>

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

class QLocale;

namespace tandrel {

enum class AppLocale { en };

constexpr auto enumTable(AppLocale)
{
    return std::array{EnumEntry<AppLocale>{AppLocale::en, "en"}};
}

class Translations;

// "AppLocale.en"
std::string toString(AppLocale locale);
// A locale's `build` and `buildSync`: a new table for that locale.
std::string languageCode(AppLocale locale);
QCoro::Task<std::unique_ptr<Translations>> buildTranslations(AppLocale locale);
std::unique_ptr<Translations> buildTranslationsSync(AppLocale locale);

// One piece of a rich text: plain pieces have an empty style; the highlighted part carries what
// the caller's builder gave it (a style name and, for links, the tap action).
struct TextSpan {
    std::string text;
    std::string style = {};
    std::function<void()> onTap = {};
};
using RichTextBuilder = std::function<TextSpan(const std::string& part)>;
using StyledText = std::vector<TextSpan>;
// What the flat lookup gives for a rich row: call it with the caller's builder.
using RichTextFunction = std::function<StyledText(const RichTextBuilder&)>;
using TextEntry = std::variant<std::string, RichTextFunction>;

// A group reads its members from the one table through the root.
class TranslationGroup {
public:
    explicit TranslationGroup(const Translations& root, std::string prefix) : _root(root), m_prefix(std::move(prefix)) {}

protected:
    std::string text(std::string_view member) const;
    StyledText rich(std::string_view member, const RichTextBuilder& builder) const;
    const Translations& _root;

private:
    std::string m_prefix;
};

#define TANDREL_TEXT(member) \
    std::string member() const { return text(#member); }
#define TANDREL_RICH(member, builderName) \
    StyledText member(const RichTextBuilder& builderName) const { return rich(#member, builderName); }

class TranslationsDesktopDrawerEn : public TranslationGroup {
public:
    using TranslationGroup::TranslationGroup;
    TANDREL_TEXT(search)
    TANDREL_TEXT(talkToMe)
    TANDREL_TEXT(textMe)
    TANDREL_TEXT(history)
    TANDREL_TEXT(news)
    TANDREL_TEXT(settings)
    TANDREL_TEXT(error)
};

class TranslationsDesktopEn : public TranslationGroup {
public:
    using TranslationGroup::TranslationGroup;
    TANDREL_TEXT(profileSignOut)
};

class TranslationsSettingsAudioEn : public TranslationGroup {
public:
    using TranslationGroup::TranslationGroup;
    TANDREL_RICH(audioSectionTitle, bold)
    TANDREL_TEXT(audioInput)
    TANDREL_TEXT(audioOutput)
    TANDREL_TEXT(noDevices)
    TANDREL_TEXT(dawSectionTitle)
    TANDREL_TEXT(daw)
    TANDREL_TEXT(dawSoundCard)
};

class TranslationsSettingsSessionLocationEn : public TranslationGroup {
public:
    using TranslationGroup::TranslationGroup;
    TANDREL_TEXT(saveSession)
    TANDREL_TEXT(selectSessionLocationDialogTitle)
};

class TranslationsSettingsEn : public TranslationGroup {
public:
    TranslationsSettingsEn(const Translations& root, std::string prefix);
    TANDREL_TEXT(name)
    TANDREL_TEXT(audioSettings)
    TANDREL_TEXT(deviceSettings)
    TANDREL_TEXT(voicePreference)
    TANDREL_TEXT(notificationSettings)
    TANDREL_TEXT(privacySettings)
    TANDREL_TEXT(accountManagement)
    TANDREL_TEXT(tutorialMode)
    TANDREL_TEXT(feedbackAndSupport)
    TANDREL_TEXT(about)
    const TranslationsSettingsAudioEn& audio() const;
    const TranslationsSettingsSessionLocationEn& sessionLocation() const;

private:
    mutable std::unique_ptr<TranslationsSettingsAudioEn> m_audio;
    mutable std::unique_ptr<TranslationsSettingsSessionLocationEn> m_sessionLocation;
};

class TranslationsDawTypeEn : public TranslationGroup {
public:
    using TranslationGroup::TranslationGroup;
    TANDREL_TEXT(protools)
    TANDREL_TEXT(ableton)
    TANDREL_TEXT(logic)
};

class TranslationsTextToMeEn : public TranslationGroup {
public:
    using TranslationGroup::TranslationGroup;
    TANDREL_TEXT(noSelectedConversationPlaceholder)
    TANDREL_TEXT(messageInputPlaceholder)
    TANDREL_TEXT(conversationsTitle)
    TANDREL_TEXT(userMessageTitle)
    TANDREL_TEXT(assistantMessageTitle)
};

class TranslationsAuthErrorsEn : public TranslationGroup {
public:
    using TranslationGroup::TranslationGroup;
    TANDREL_TEXT(invalidCredentials)
    TANDREL_TEXT(unknown)
    TANDREL_TEXT(nameIsEmpty)
    TANDREL_TEXT(lastNameIsEmpty)
    TANDREL_TEXT(invalidEmail)
    TANDREL_TEXT(passwordIsTooEasy)
    TANDREL_TEXT(userAlreadyExist)
    TANDREL_TEXT(alreadySignedInWithGoogle)
};

class TranslationsAuthLoginEn : public TranslationGroup {
public:
    using TranslationGroup::TranslationGroup;
    TANDREL_TEXT(emailPlaceholder)
    TANDREL_TEXT(passwordPlaceholder)
    TANDREL_TEXT(loginButton)
    TANDREL_TEXT(loginWithLabel)
    TANDREL_RICH(signUp, signUp)
};

class TranslationsAuthSignUpEn : public TranslationGroup {
public:
    using TranslationGroup::TranslationGroup;
    TANDREL_TEXT(namePlaceholder)
    TANDREL_TEXT(lastNamePlaceholder)
    TANDREL_TEXT(emailPlaceholder)
    TANDREL_TEXT(passwordPlaceholder)
    TANDREL_TEXT(signUpWithLabel)
    TANDREL_TEXT(signUpButton)
    TANDREL_RICH(login, login)
};

class TranslationsAuthEn : public TranslationGroup {
public:
    TranslationsAuthEn(const Translations& root, std::string prefix);
    TANDREL_TEXT(defaultTitle)
    TANDREL_RICH(termsAndConditions, termsAndConditions)
    TANDREL_TEXT(forgotPassword)
    const TranslationsAuthErrorsEn& errors() const;
    const TranslationsAuthLoginEn& login() const;
    const TranslationsAuthSignUpEn& signUp() const;

private:
    mutable std::unique_ptr<TranslationsAuthErrorsEn> m_errors;
    mutable std::unique_ptr<TranslationsAuthLoginEn> m_login;
    mutable std::unique_ptr<TranslationsAuthSignUpEn> m_signUp;
};

#undef TANDREL_TEXT
#undef TANDREL_RICH

// The root of the table for one locale. Groups are made on first read and kept.
class Translations {
public:
    explicit Translations(AppLocale locale = AppLocale::en) : m_locale(locale) {}

    AppLocale locale() const { return m_locale; }
    std::string appName() const;
    const TranslationsDesktopDrawerEn& desktopDrawer() const;
    const TranslationsDesktopEn& desktop() const;
    const TranslationsSettingsEn& settings() const;
    const TranslationsDawTypeEn& dawType() const;
    const TranslationsTextToMeEn& textToMe() const;
    const TranslationsAuthEn& auth() const;

    // The flat lookup: exact key, case included; nothing for an unknown key.
    std::optional<TextEntry> operator[](std::string_view key) const;
    // The plain text of a key; nothing for an unknown or rich key.
    std::optional<std::string> plain(std::string_view key) const;

private:
    AppLocale m_locale;
    mutable std::unique_ptr<TranslationsDesktopDrawerEn> m_desktopDrawer;
    mutable std::unique_ptr<TranslationsDesktopEn> m_desktop;
    mutable std::unique_ptr<TranslationsSettingsEn> m_settings;
    mutable std::unique_ptr<TranslationsDawTypeEn> m_dawType;
    mutable std::unique_ptr<TranslationsTextToMeEn> m_textToMe;
    mutable std::unique_ptr<TranslationsAuthEn> m_auth;
};

class AppLocaleUtils {
public:
    static AppLocaleUtils& instance();
    AppLocale baseLocale() const { return AppLocale::en; }
    std::vector<AppLocale> locales() const { return {AppLocale::en}; }
    std::vector<QLocale> supportedLocales() const;
    // The table locale for a device locale, the base locale when none matches.
    AppLocale parseLocale(const QLocale& device) const;

private:
    AppLocaleUtils() = default;
};

class LocaleSettings {
public:
    static LocaleSettings& instance();
    AppLocale currentLocale() const { return m_locale; }
    const Translations& translations() const { return *m_translations; }
    QCoro::Task<void> useDeviceLocale();
    // For tests and for the device reading above.
    void useLocale(const QLocale& device);

private:
    LocaleSettings();
    AppLocale m_locale = AppLocale::en;
    std::unique_ptr<Translations> m_translations;
};

// Gives QML the current table. Outside texts never pass through here, so the results are
// plain texts the views show with Text.PlainText like everything else.
class TranslationProvider : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(QString locale READ locale CONSTANT)

public:
    explicit TranslationProvider(QObject* parent = nullptr);
    QString locale() const;
    // The text of a key; an unknown or rich key logs and raises a QML error.
    Q_INVOKABLE QString text(const QString& key) const;
    // A rich key as {before, part, after, builder}; anything else raises a QML error.
    Q_INVOKABLE QVariantMap rich(const QString& key) const;
    Q_INVOKABLE bool has(const QString& key) const;

private:
    void fail(const QString& message) const;
};

} // namespace tandrel
