/*
 * Implements the theme helpers the QML Theme singleton exposes: palette interpolation, the one
 * shared AppTheme, chat time stamps, name initials, the connection indicator's look, colour and
 * tooltip, and text styles looked up by name. Most are pure functions of their arguments. The
 * colour getters and indicatorColor read the single static AppTheme from appTheme().
 * formatMessageTime builds a default formatter on each call, so it uses the current time and the
 * system zone.
 */
#include "presentation/theme/AppTheme.h"

#include <QJSEngine>
#include <QLocale>
#include <QRegularExpression>
#include <QTextBoundaryFinder>

namespace tandrel {

namespace {

QColor lerpColor(const QColor& a, const QColor& b, double t)
{
    // Linear in each float channel, alpha included: halfway (t = 0.5) between black and white
    // gives 0.5 in red, green and blue.
    auto mix = [t](double x, double y) { return x + (y - x) * t; };
    return QColor::fromRgbF(float(mix(a.redF(), b.redF())), float(mix(a.greenF(), b.greenF())),
                            float(mix(a.blueF(), b.blueF())), float(mix(a.alphaF(), b.alphaF())));
}

// The first user-perceived character of a text.
QString firstGrapheme(const QString& text)
{
    if (text.isEmpty())
        return {};
    // Grapheme boundaries keep a letter with its combining marks, or a multi-code-point emoji,
    // whole instead of cutting it.
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    const qsizetype end = finder.toNextBoundary();
    // If the finder reports no boundary past the start, the whole text is taken.
    return text.left(end > 0 ? end : text.size());
}

} // namespace

YoxColorThemeExtension YoxColorThemeExtension::lerp(const YoxColorThemeExtension* other, double t) const
{
    if (!other)
        return *this;
    YoxColorThemeExtension out;
    // Every colour field must be listed here; a field left out stays at its default colour in out
    // and is not interpolated.
    QColor YoxColorThemeExtension::*members[] = {
        &YoxColorThemeExtension::backgroundStart,  &YoxColorThemeExtension::backgroundEnd,
        &YoxColorThemeExtension::navigationBottom, &YoxColorThemeExtension::navigationTop,
        &YoxColorThemeExtension::accentDark,       &YoxColorThemeExtension::iconNormal,
        &YoxColorThemeExtension::iconSelected,     &YoxColorThemeExtension::iconHovered,
        &YoxColorThemeExtension::drawerText,       &YoxColorThemeExtension::drawerSelected,
        &YoxColorThemeExtension::fieldBackground,  &YoxColorThemeExtension::drawerHover,
        &YoxColorThemeExtension::searchBackground, &YoxColorThemeExtension::searchText,
        &YoxColorThemeExtension::stateConnected,   &YoxColorThemeExtension::stateConnecting,
        &YoxColorThemeExtension::stateDisconnected, &YoxColorThemeExtension::fieldHighlight,
        &YoxColorThemeExtension::voicePrimary,     &YoxColorThemeExtension::voiceSecondary,
    };
    for (auto member : members)
        out.*member = lerpColor(this->*member, other->*member, t);
    return out;
}

const AppTheme& appTheme()
{
    // A function-local static, built on first use and shared by every caller afterwards.
    static const AppTheme theme;
    return theme;
}

MessageDateFormatter::MessageDateFormatter(Clock now, QTimeZone zone) : m_now(std::move(now)), m_zone(std::move(zone)) {}

QString MessageDateFormatter::format(const QDateTime& time) const
{
    // The time stamps are English like the rest of the interface.
    const QLocale english(QLocale::English, QLocale::UnitedStates);
    // Both the message time and now are put in m_zone before their dates are compared.
    const QDateTime local = time.toTimeZone(m_zone);
    const QDate today = m_now().toTimeZone(m_zone).date();
    const QDate day = local.date();
    const QString timePart = english.toString(local, QStringLiteral("h:mm AP"));
    if (day == today.addDays(-1))
        return QStringLiteral("Yesterday ") + timePart;
    if (day == today)
        return timePart;
    // Yesterday is already caught, so this covers two to six days back. With today a Wednesday,
    // last Thursday shows as "Thursday 3:05 PM", while last Wednesday and any future date fall
    // through to the full date.
    if (day > today.addDays(-7) && day < today)
        return english.toString(local, QStringLiteral("dddd")) + QLatin1Char(' ') + timePart;
    return english.toString(local, QStringLiteral("d MMMM, h:mm AP"));
}

QString profileInitials(const QString& name)
{
    // Splits on runs of whitespace, skipping empty parts: "  ada  lovelace " gives "AL", "ada"
    // gives "A", a third word is ignored, and a blank name gives an empty string.
    const QStringList parts = name.trimmed().split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
    if (parts.isEmpty())
        return {};
    if (parts.size() == 1)
        return firstGrapheme(parts[0]).toUpper();
    return (firstGrapheme(parts[0]) + firstGrapheme(parts[1])).toUpper();
}

IndicatorLook connectionIndicatorLook(const QString& dawState, const QString& realtimeState)
{
    const auto connecting = QStringLiteral("connecting");
    const auto connected = QStringLiteral("connected");
    // Connecting on either side wins, even when the other side is disconnected; connected needs
    // both sides; anything else is disconnected.
    if (dawState == connecting || realtimeState == connecting)
        return IndicatorLook::connecting;
    if (dawState == connected && realtimeState == connected)
        return IndicatorLook::connected;
    return IndicatorLook::disconnected;
}

QString connectionIndicatorTooltip(const QString& dawState, const QString& realtimeState)
{
    // Values other than connected or connecting read as Disconnected: ("connected", "connecting")
    // gives "OpenAI: Initializing\nDAW: Connected".
    auto realtime = realtimeState == QStringLiteral("connected")    ? QStringLiteral("Ready")
                    : realtimeState == QStringLiteral("connecting") ? QStringLiteral("Initializing")
                                                                    : QStringLiteral("Disconnected");
    auto daw = dawState == QStringLiteral("connected")    ? QStringLiteral("Connected")
               : dawState == QStringLiteral("connecting") ? QStringLiteral("Connecting")
                                                          : QStringLiteral("Disconnected");
    return QStringLiteral("OpenAI: ") + realtime + QStringLiteral("\nDAW: ") + daw;
}

QColor Theme::indicatorColor(const QString& dawState, const QString& realtimeState) const
{
    switch (connectionIndicatorLook(dawState, realtimeState)) {
    case IndicatorLook::connected:
        return appTheme().colors.stateConnected;
    case IndicatorLook::connecting:
        return appTheme().colors.stateConnecting;
    case IndicatorLook::disconnected:
        // Disconnected breaks out to the return after the switch, which also covers any value
        // outside the enum.
        break;
    }
    return appTheme().colors.stateDisconnected;
}

std::optional<TextStyle> TextTheming::named(std::string_view name)
{
    // Seven entries, searched in order; names are matched exactly, case included.
    static constexpr std::pair<std::string_view, TextStyle> kStyles[]{
        {"headline", headline}, {"body", body},   {"bodyBold", bodyBold}, {"caption", caption},
        {"captionBold", captionBold}, {"hint", hint}, {"label", label}};
    for (const auto& [styleName, style] : kStyles)
        if (styleName == name)
            return style;
    return std::nullopt;
}

QVariantMap Theme::textStyle(const QString& name) const
{
    const auto style = TextTheming::named(name.toStdString());
    if (!style) {
        // An unknown name throws a JavaScript error into the calling engine; when called without
        // an engine it only returns an empty map.
        if (auto* engine = qjsEngine(this))
            engine->throwError(QStringLiteral("No text style named ") + name);
        return {};
    }
    // The size is the unscaled one; the view scales it by the sp factor.
    return {{QStringLiteral("weight"), style->weight},
            {QStringLiteral("size"), style->size},
            {QStringLiteral("opacity"), style->opacity}};
}

} // namespace tandrel
