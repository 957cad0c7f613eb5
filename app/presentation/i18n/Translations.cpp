/*
 * Serves interface text from the single text table: every lookup, whether through a typed group,
 * the flat `operator[]` or the QML provider, ends in a linear scan of `textTable()` by exact key.
 * A typed group keeps its dotted prefix and joins it to a member name. Nested groups are built on
 * first access and cached in mutable slots, so they live exactly as long as the `Translations`
 * that made them. `LocaleSettings` owns the current `Translations` and rebuilds it only when the
 * device language maps to a different table locale.
 */
#include "presentation/i18n/Translations.h"

#include "core/log/LogService.h"
#include "presentation/i18n/TextTable.h"

#include <QJSEngine>
#include <QLocale>
#include <QQmlEngine>

namespace tandrel {

namespace {

// A linear scan where the first row with an equal key wins and comparison is exact. The returned
// pointer is captured by the functions `operator[]` hands out, so table rows must outlive every
// returned entry.
const TextRow* findRow(std::string_view key)
{
    for (const auto& row : textTable())
        if (row.key == key)
            return &row;
    return nullptr;
}

// Gives at most three spans. For example, text "a ", part "b" and an empty `after` give two spans:
// {"a "} and builder("b").
StyledText buildRich(const TextRow& row, const RichTextBuilder& builder)
{
    StyledText out;
    out.push_back(TextSpan{std::string(row.text)});
    out.push_back(builder(std::string(row.part)));
    if (!row.after.empty())
        out.push_back(TextSpan{std::string(row.after)});
    return out;
}

// The prefix passed in is the full dotted path, such as "settings.audio", not one relative to the
// parent group. Nested groups must therefore spell out their whole path.
template <class G>
const G& lazyGroup(std::unique_ptr<G>& slot, const Translations& root, const char* prefix)
{
    if (!slot)
        slot = std::make_unique<G>(root, prefix);
    return *slot;
}

} // namespace

std::string toString(AppLocale locale)
{
    return "AppLocale." + std::string(enumName(locale));
}

std::string languageCode(AppLocale locale)
{
    return std::string(enumName(locale));
}

QCoro::Task<std::unique_ptr<Translations>> buildTranslations(AppLocale locale)
{
    co_return buildTranslationsSync(locale);
}

std::unique_ptr<Translations> buildTranslationsSync(AppLocale locale)
{
    return std::make_unique<Translations>(locale);
}

// Prefix "auth.errors" and member "unknown" look up "auth.errors.unknown". An unknown or rich key
// gives an empty string, not an error.
std::string TranslationGroup::text(std::string_view member) const
{
    auto value = _root.plain(m_prefix + "." + std::string(member));
    return value ? *value : std::string();
}

StyledText TranslationGroup::rich(std::string_view member, const RichTextBuilder& builder) const
{
    // Goes to the table directly because `plain()` refuses rich rows. A missing or plain row gives
    // an empty `StyledText`.
    const auto* row = findRow(m_prefix + "." + std::string(member));
    return row && row->rich() ? buildRich(*row, builder) : StyledText{};
}

TranslationsSettingsEn::TranslationsSettingsEn(const Translations& root, std::string prefix)
    : TranslationGroup(root, std::move(prefix))
{
}

const TranslationsSettingsAudioEn& TranslationsSettingsEn::audio() const
{
    return lazyGroup(m_audio, _root, "settings.audio");
}

const TranslationsSettingsSessionLocationEn& TranslationsSettingsEn::sessionLocation() const
{
    return lazyGroup(m_sessionLocation, _root, "settings.sessionLocation");
}

TranslationsAuthEn::TranslationsAuthEn(const Translations& root, std::string prefix)
    : TranslationGroup(root, std::move(prefix))
{
}

const TranslationsAuthErrorsEn& TranslationsAuthEn::errors() const
{
    return lazyGroup(m_errors, _root, "auth.errors");
}

const TranslationsAuthLoginEn& TranslationsAuthEn::login() const
{
    return lazyGroup(m_login, _root, "auth.login");
}

const TranslationsAuthSignUpEn& TranslationsAuthEn::signUp() const
{
    return lazyGroup(m_signUp, _root, "auth.signUp");
}

std::string Translations::appName() const
{
    return plain("appName").value_or("");
}

const TranslationsDesktopDrawerEn& Translations::desktopDrawer() const
{
    return lazyGroup(m_desktopDrawer, *this, "desktopDrawer");
}

const TranslationsDesktopEn& Translations::desktop() const
{
    return lazyGroup(m_desktop, *this, "desktop");
}

const TranslationsSettingsEn& Translations::settings() const
{
    return lazyGroup(m_settings, *this, "settings");
}

const TranslationsDawTypeEn& Translations::dawType() const
{
    return lazyGroup(m_dawType, *this, "dawType");
}

const TranslationsTextToMeEn& Translations::textToMe() const
{
    return lazyGroup(m_textToMe, *this, "textToMe");
}

const TranslationsAuthEn& Translations::auth() const
{
    return lazyGroup(m_auth, *this, "auth");
}

std::optional<TextEntry> Translations::operator[](std::string_view key) const
{
    const auto* row = findRow(key);
    if (!row)
        return std::nullopt;
    if (!row->rich())
        return TextEntry{std::string(row->text)};
    // Rows are not styled here: the returned function runs `buildRich` only when the caller
    // supplies its builder.
    return TextEntry{RichTextFunction([row](const RichTextBuilder& builder) { return buildRich(*row, builder); })};
}

std::optional<std::string> Translations::plain(std::string_view key) const
{
    const auto* row = findRow(key);
    if (!row || row->rich())
        return std::nullopt;
    return std::string(row->text);
}

AppLocaleUtils& AppLocaleUtils::instance()
{
    static AppLocaleUtils utils;
    return utils;
}

std::vector<QLocale> AppLocaleUtils::supportedLocales() const
{
    std::vector<QLocale> out;
    for (auto locale : locales())
        out.emplace_back(QString::fromStdString(languageCode(locale)));
    return out;
}

AppLocale AppLocaleUtils::parseLocale(const QLocale& device) const
{
    // Only the language is compared, so every region variant of a supported language maps to it,
    // and any other language falls back to the base locale.
    const auto code = QLocale::languageToCode(device.language()).toStdString();
    for (auto locale : locales())
        if (languageCode(locale) == code)
            return locale;
    return baseLocale();
}

LocaleSettings& LocaleSettings::instance()
{
    static LocaleSettings settings;
    return settings;
}

// Starts with the base table so that `translations()` can be dereferenced before `useDeviceLocale`
// ever runs.
LocaleSettings::LocaleSettings() : m_translations(buildTranslationsSync(AppLocaleUtils::instance().baseLocale())) {}

QCoro::Task<void> LocaleSettings::useDeviceLocale()
{
    useLocale(QLocale::system());
    co_return;
}

void LocaleSettings::useLocale(const QLocale& device)
{
    const auto locale = AppLocaleUtils::instance().parseLocale(device);
    // An unchanged locale keeps the current table. A rebuild destroys the old `Translations`
    // together with every group reference taken from it.
    if (locale == m_locale && m_translations)
        return;
    m_locale = locale;
    m_translations = buildTranslationsSync(locale);
}

TranslationProvider::TranslationProvider(QObject* parent) : QObject(parent) {}

QString TranslationProvider::locale() const
{
    return QString::fromStdString(languageCode(LocaleSettings::instance().currentLocale()));
}

QString TranslationProvider::text(const QString& key) const
{
    // Goes through `plain()`, so asking for a rich key fails here as an unknown one does.
    auto value = LocaleSettings::instance().translations().plain(key.toStdString());
    if (!value) {
        fail(QStringLiteral("No plain text for key ") + key);
        return {};
    }
    return QString::fromStdString(*value);
}

QVariantMap TranslationProvider::rich(const QString& key) const
{
    // Reads the table itself rather than the current `Translations`, and hands QML the raw pieces
    // plus the builder name so that QML does the styling.
    const auto* row = findRow(key.toStdString());
    if (!row || !row->rich()) {
        fail(QStringLiteral("No rich text for key ") + key);
        return {};
    }
    // A `string_view` need not be null-terminated, so the size is passed explicitly.
    auto q = [](std::string_view s) { return QString::fromUtf8(s.data(), qsizetype(s.size())); };
    return {{"before", q(row->text)}, {"part", q(row->part)}, {"after", q(row->after)}, {"builder", q(row->builder)}};
}

bool TranslationProvider::has(const QString& key) const
{
    return findRow(key.toStdString()) != nullptr;
}

void TranslationProvider::fail(const QString& message) const
{
    // Always logs. The JS error is raised only when the provider belongs to a QML engine; without
    // one the callers simply return an empty value.
    LogService::w(message.toStdString());
    if (auto* engine = qjsEngine(this))
        engine->throwError(message);
}

} // namespace tandrel
