/*
 * Turns the orchestrator state and the mute flags into what the voice rings draw: a morph state,
 * the two ring colours, where the two groups sit, the ring diameters and whether the pulse is on.
 * The free functions hold the rules, and VoiceRings wraps each one for QML. It passes states as
 * value names and parses them back, so a name it does not know falls back to a default rather than
 * failing.
 */
#include "presentation/talk/MorphState.h"

#include <cmath>

namespace tandrel {

namespace {

MorphState parseMorphState(const QString& name)
{
    // An unknown or empty name reads as pending.
    return enumFromName<MorphState>(name.toStdString()).value_or(MorphState::pending);
}

} // namespace

std::string toString(MorphState state)
{
    return "MorphState." + std::string(enumName(state));
}

MorphState morphStateFor(agents::OrchestratorAgentState orchestratorState, bool microphoneMuted)
{
    // A running sub-agent wins over the mute: the state is processing even while the microphone is
    // muted.
    if (orchestratorState == agents::OrchestratorAgentState::runningSubAgent)
        return MorphState::processing;
    return microphoneMuted ? MorphState::pending : MorphState::conversation;
}

RingColours ringColoursFor(MorphState state, bool speakerMuted, bool microphoneMuted, const YoxColorThemeExtension& colors)
{
    // While processing, both groups take the primary colour whatever the mute flags say.
    if (state == MorphState::processing)
        return {colors.voicePrimary, colors.voicePrimary};
    return {speakerMuted ? colors.voiceSecondary : colors.voicePrimary,
            microphoneMuted ? colors.voiceSecondary : colors.voicePrimary};
}

MorphTargets morphTargetsFor(MorphState state, QSizeF container)
{
    const double w = container.width();
    const double h = container.height();
    // Pending keeps the box at height h with the groups side by side, e.g. w=255, h=100 puts the
    // user at (100, 0) and the assistant at (-100, 0). Otherwise the box doubles to 200 and the
    // groups stack at (0, 39.2) and (0, -39.2).
    if (state == MorphState::pending)
        return {h, {w / 2.55, 0}, {-w / 2.55, 0}};
    return {2 * h, {0, h / 2.55}, {0, -h / 2.55}};
}

std::array<double, 5> ringDiameters(double largest, double smallest)
{
    // Five equal steps down from largest, so the last entry sits one step above smallest: largest
    // 100 and smallest 50 give a step of 10 and 100, 90, 80, 70, 60.
    const double step = (largest - smallest) / 5;
    std::array<double, 5> diameters{};
    for (std::size_t i = 0; i < diameters.size(); ++i)
        diameters[i] = largest - double(i) * step;
    return diameters;
}

bool ringsActiveAfter(bool active, double level)
{
    if (std::isnan(level))
        return active;
    return level > 0.2;
}

QString VoiceRings::morphState(const QString& orchestratorState, bool microphoneMuted) const
{
    // An unknown orchestrator name counts as idle, so only an exact runningSubAgent gives
    // processing.
    const auto orchestrator = enumFromName<agents::OrchestratorAgentState>(orchestratorState.toStdString())
                                  .value_or(agents::OrchestratorAgentState::idle);
    const auto name = enumName(morphStateFor(orchestrator, microphoneMuted));
    return QString::fromUtf8(name.data(), qsizetype(name.size()));
}

QColor VoiceRings::assistantColor(const QString& morphState, bool speakerMuted) const
{
    // Each colour depends only on its own mute flag, so the other flag is passed as false.
    return ringColoursFor(parseMorphState(morphState), speakerMuted, false, appTheme().colors).assistant;
}

QColor VoiceRings::userColor(const QString& morphState, bool microphoneMuted) const
{
    return ringColoursFor(parseMorphState(morphState), false, microphoneMuted, appTheme().colors).user;
}

QVariantMap VoiceRings::targets(const QString& morphState, double width, double height) const
{
    const auto t = morphTargetsFor(parseMorphState(morphState), {width, height});
    return {{QStringLiteral("boxHeight"), t.boxHeight},   {QStringLiteral("userX"), t.user.x()},
            {QStringLiteral("userY"), t.user.y()},        {QStringLiteral("assistantX"), t.assistant.x()},
            {QStringLiteral("assistantY"), t.assistant.y()}};
}

QVariantList VoiceRings::diameters(double largest, double smallest) const
{
    QVariantList list;
    for (double d : ringDiameters(largest, smallest))
        list << d;
    return list;
}

} // namespace tandrel
